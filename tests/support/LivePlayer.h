#pragma once

#include "EventWait.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/prctl.h>

#include <csignal>

namespace sonvale::test {

// A sound made by sox played into the private server's speakers by paplay (its own process,
// so nothing in the test can starve it), stopped when it goes.
struct LivePlayer {
    QTemporaryDir dir;
    QProcess process;

    ~LivePlayer() { stop(); }
    // Plays sox's synth arguments as 44.1 kHz stereo, then gives the output time to settle: a
    // monitor sends nothing new clients can use for a moment after a player starts. False
    // when the sound could not be made or played. Players of the desktop ask for 20 ms; a
    // test that must not hear the player starved on a busy machine asks for more.
    bool play(const QStringList& synth, int latencyMs = 20) {
        const QString wav = dir.filePath(QStringLiteral("played.wav"));
        if (QProcess::execute(
                "sox",
                QStringList{"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth"} + synth) != 0)
            return false;
        // A test process that dies (a sanitizer's halt, a crash) takes its player with it,
        // instead of leaving it playing into the tests that follow.
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process.start("paplay",
                      {QStringLiteral("--latency-msec=%1").arg(latencyMs), "-d", "speakers", wav});
        if (!process.waitForStarted())
            return false;
        waitMs(2000);
        return true;
    }
    void stop() {
        process.kill();
        process.waitForFinished();
    }
};

} // namespace sonvale::test
