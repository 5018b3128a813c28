#pragma once

// The whole recorder on the real engine and the private sound server, with a home of its own
// and the given stored settings; the desktop's other seams are stand-ins.

#include "EventWait.h"
#include "LivePlayer.h"
#include "TestHarness.h"
#include "engine/RealEngine.h"
#include "ui/RealPlatform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace sonvale::test {

struct LiveRecorder {
    QTemporaryDir home;
    FakeClock clock;
    CollectingMessages messages;
    FakeDisk disk;
    FakeDesktop desktop;
    FakeFileDialogs fileDialogs;
    QtTimers timers;
    MemoryStore store;
    FakeSleepGuard sleep;
    std::unique_ptr<RecorderApp> app;

    explicit LiveRecorder(const QMap<QString, QString>& settings = {}) {
        disk.home = home.path() + QLatin1Char('/');
        store.values = settings;
        app = std::make_unique<RecorderApp>(
            Platform{clock, messages, disk, desktop, timers, fileDialogs, sleep}, store,
            createRealEngine);
        app->start();
    }
    // Real time passes with the event loop running: the engine's timers are real.
    static void wait(int ms) { waitMs(ms); }
    QString path(const QString& name) const {
        return disk.home + QStringLiteral("My Recordings/") + name;
    }
    // Oldest first: the files of a split in the order they were made.
    QStringList files() const {
        return QDir(path(QString())).entryList(QDir::Files, QDir::Time | QDir::Reversed);
    }
};

} // namespace sonvale::test
