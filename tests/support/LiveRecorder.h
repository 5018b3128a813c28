#pragma once

// The whole recorder on the real engine and the private sound server, with a home of its own
// and the given stored settings; the desktop's other seams are stand-ins.

#include "EventWait.h"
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

// A sound made by sox played into the private server's speakers by paplay (its own process,
// so nothing in the test can starve it), stopped when it goes.
struct LivePlayer {
    QTemporaryDir dir;
    QProcess process;

    ~LivePlayer() { stop(); }
    // Plays sox's synth arguments as 44.1 kHz stereo, then gives the output time to settle: a
    // monitor sends nothing new clients can use for a moment after a player starts. False
    // when the sound could not be made or played.
    bool play(const QStringList& synth) {
        const QString wav = dir.filePath(QStringLiteral("played.wav"));
        if (QProcess::execute(
                "sox",
                QStringList{"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth"} + synth) != 0)
            return false;
        process.start("paplay", {"--latency-msec=20", "-d", "speakers", wav});
        if (!process.waitForStarted())
            return false;
        LiveRecorder::wait(2000);
        return true;
    }
    void stop() {
        process.kill();
        process.waitForFinished();
    }
};

} // namespace sonvale::test
