#pragma once

#include "MemoryStore.h"
#include "engine/sim/SimEngine.h"
#include "ports/ControlIds.h"
#include "ports/Platform.h"
#include "shell/RecorderApp.h"
#include "state/SettingsBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace sonvale::test {

// The id of a window's control from its object name, as tests write them; a name the window
// does not know stops the test with it.
template <typename Id> Id idNamed(const char* name) {
    const std::optional<Id> id = controlNamed<Id>(QString::fromLatin1(name));
    if (!id)
        qFatal("No control named \"%s\" in this window's list", name);
    return *id;
}

struct FakeClock final : Clock {
    QDateTime current{QDate(2023, 12, 13), QTime(14, 44, 13)};
    QLocale usedLocale{QLocale::English, QLocale::UnitedStates};
    QDateTime now() const override { return current; }
    QLocale locale() const override { return usedLocale; }
};

struct ShownMessage {
    QString title;
    QString text;
    MessageIcon icon;
};

struct CollectingMessages final : MessageBoxes {
    std::vector<ShownMessage> shown;
    // Runs while the message is up, as the user reads it.
    std::function<void()> whileShown;
    void show(const QString& title, const QString& text, MessageIcon icon) override {
        shown.push_back({title, text, icon});
        if (whileShown)
            whileShown();
    }
};

// The real file system below a test folder, with a free-space figure the test chooses.
struct FakeDisk final : Disk {
    QString home;
    std::optional<qint64> free = qint64(5) * 1024 * 1024 * 1024;
    bool exists(const QString& path) const override { return QFileInfo::exists(path); }
    mutable int freeQueries = 0;
    std::optional<qint64> freeBytes(const QString&) const override {
        ++freeQueries;
        return free;
    }
    // Runs just before a folder is made, so a test can change what the disk then allows.
    std::function<void(const QString&)> beforeMakePath;
    bool makePath(const QString& path) override {
        if (beforeMakePath)
            beforeMakePath(path);
        return QDir().mkpath(path);
    }
    bool removeFile(const QString& path) override { return QFile::remove(path); }
    QString systemDriveRoot() const override { return home; }
};

struct FakeDesktop final : Desktop {
    QStringList opened;
    QStringList started;
    bool opens = true; // false: the desktop has no program for the file
    bool openFile(const QString& path) override {
        opened << path;
        return opens;
    }
    bool starts = true; // false: none of the programs is there
    bool startFirstProgram(const QStringList& programs) override {
        started << programs.value(0);
        return starts;
    }
};

// A file-open dialog that answers what the test set, remembering how it was asked.
struct FakeFileDialogs final : FileDialogs {
    struct Request {
        QString title;
        QString folder;
        QStringList filters;
        QString selectedFilter;
    };
    std::vector<Request> requests;
    std::optional<QString> answer; // nullopt: the user cancels
    // Runs while the dialog is open, as events do under a modal dialog.
    std::function<void()> whileOpen;
    std::optional<QString> openFile(const QString& title, const QString& folder,
                                    const QStringList& filters,
                                    const QString& selectedFilter) override {
        requests.push_back({title, folder, filters, selectedFilter});
        if (whileOpen)
            whileOpen();
        return answer;
    }
};

// Timers that fire only when the test says so.
struct ManualTimer final : WindowTimer {
    int intervalMs = 0;
    bool enabled = false;
    // How often a new interval started the wait afresh, as the window timer's does.
    int restarts = 0;
    void setEnabled(bool on) override { enabled = on; }
    bool isEnabled() const override { return enabled; }
    void setInterval(int ms) override {
        if (ms != intervalMs)
            ++restarts;
        intervalMs = ms;
    }
    // Fires once if enabled, as the window timer would after its interval.
    void fire() {
        if (enabled && onTimeout)
            onTimeout();
    }
};

struct ManualTimers final : Timers {
    std::vector<ManualTimer*> made;
    std::unique_ptr<WindowTimer> create(int intervalMs) override {
        auto timer = std::make_unique<ManualTimer>();
        timer->intervalMs = intervalMs;
        made.push_back(timer.get());
        return timer;
    }
};

// Remembers every change of the guard, so a test sees it let go even where it took it
// again at once.
struct FakeSleepGuard final : SleepGuard {
    std::vector<bool> changes; // true: taken, false: let go
    std::function<void(bool held)> changed;
    bool held() const { return !changes.empty() && changes.back(); }
    void hold() override { change(true); }
    void release() override { change(false); }
    void change(bool on) {
        if (held() == on)
            return;
        changes.push_back(on);
        if (changed)
            changed(on);
    }
};

// A recorder on the simulated sound card, with every seam faked.
struct Harness {
    QTemporaryDir folder;
    FakeClock clock;
    CollectingMessages messages;
    FakeDisk disk;
    FakeDesktop desktop;
    ManualTimers timers;
    FakeFileDialogs files;
    MemoryStore memoryStore;
    SettingsBackend* store = &memoryStore;
    FakeSleepGuard fakeSleep;
    SleepGuard* sleep = &fakeSleep;
    sim::SimEngine sim;
    std::vector<sim::SimDevice> devices =
        sim::oneCard({QStringLiteral("Microphone"), QStringLiteral("Line In")});
    // Lets a test swap engine objects (a real file reader on the simulated card, say).
    std::function<void(EngineObjects&)> adjustEngine;
    std::unique_ptr<RecorderApp> app;

    Harness() { disk.home = folder.path() + QLatin1Char('/'); }

    void start() {
        create();
        app->start();
    }
    void create() {
        app = std::make_unique<RecorderApp>(
            Platform{clock, messages, disk, desktop, timers, files, *sleep}, *store, [this] {
                EngineObjects objects = sim.create();
                sim.record->devices = devices;
                if (adjustEngine)
                    adjustEngine(objects);
                return objects;
            });
    }
    RecorderState& state() { return app->state(); }
    ManualTimer& lengthCheckTimer() {
        return static_cast<ManualTimer&>(app->recorder().lengthCheckTimer());
    }
    FormMain& window() { return app->window(); }
    // The caption of a control: through the window's view for the controls the logic
    // addresses, straight from the widget for the fixed captions and the accelerators.
    QString text(const char* control) {
        if (const auto id = controlNamed<MainControl>(QString::fromLatin1(control)))
            return window().text(*id);
        QObject* widget = window().findChild<QObject*>(QString::fromLatin1(control));
        return widget ? widget->property("text").toString() : QString();
    }
};

} // namespace sonvale::test
