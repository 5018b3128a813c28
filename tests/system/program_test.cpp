// The recorder as a user runs it: the real program on a private X server (Xvfb) and the
// private sound server, its Record button clicked with xdotool, and then ended the hard
// ways — a signal, kill -9, the display going away.

#include "ProgramRig.h"
#include "StatusNotifierHost.h"

using namespace sonvale;
using namespace sonvale::test;

TEST(EndingTheProgram, SignalsAndALostDisplayFinishTheRecordingAndSaveTheSettings) {
    for (const char* how : {"SIGTERM", "SIGHUP", "display gone"}) {
        SCOPED_TRACE(how);
        ProcessRig rig;
        rig.playNoise();
        RecorderProcess recorder(rig.home.path(), rig.display.name(), rig.bus.address());
        ASSERT_TRUE(rig.startRecording({&recorder}))
            << "the X server said: " << qPrintable(rig.display.log());
        ASSERT_TRUE(rig.recordingGrows());
        waitMs(1000);
        if (QByteArray(how) == "SIGTERM")
            recorder.signal(SIGTERM);
        else if (QByteArray(how) == "SIGHUP")
            recorder.signal(SIGHUP);
        else
            rig.display.stop();
        ASSERT_TRUE(finished(recorder.process(), 15000));
        // Killed by a signal, it would have finished nothing.
        EXPECT_EQ(recorder.process().exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(rig.files().size(), 1);
        test::expectFinished(rig.recordings() + rig.files()[0]);
        QSettings saved = rig.settings();
        saved.beginGroup("Settings");
        for (const char* key : {"RecVol", "SaveTop", "SaveLeft", "FirstRun", "RecMode"})
            EXPECT_TRUE(saved.contains(key)) << key;
        EXPECT_EQ(saved.value("FirstRun").toString(), "False");
    }
}

TEST(EndingTheProgram, KillNineLosesAtMostATenthOfASecondOfWhatWasHeard) {
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        ProcessRig rig;
        rig.playNoise();
        test::ReferenceCapture reference(32000);
        RecorderProcess recorder(rig.home.path(), rig.display.name(), rig.bus.address());
        ASSERT_TRUE(rig.startRecording({&recorder}))
            << "the X server said: " << qPrintable(rig.display.log());
        ASSERT_TRUE(rig.recordingGrows());
        const Killed killed = killAfter(recorder, reference, 10000);

        int rate = 0;
        const SampleBlock file = test::decodeAll(rig.recordings() + rig.files()[0], &rate);
        ASSERT_EQ(rate, 32000);
        const auto frames = static_cast<std::int64_t>(file.size()) / 2;
        ASSERT_GT(frames, 5 * rate);
        const double lost = secondsLostBeforeKill(file, rate, reference, killed.at);
        EXPECT_GE(lost, -test::kTimingSlackSeconds);
        // Most of it is the encoder's look-ahead (about 60 to 100 ms at 32 kHz), which no
        // MP3 stream can carry until the sound after it has come; on a loaded machine also
        // the time the recorder was kept off the CPU just before the kill.
        EXPECT_LE(lost, 0.1 + test::kTimingSlackSeconds + killed.heldOff);
        std::fprintf(stderr, "run %d: the file ends %.3f s before the kill (%.3f s off the CPU)\n",
                     run, lost, killed.heldOff);
    }
}

TEST(EndingTheProgram, KillNineLeavesAWavThatOpensWithWhatWasHeardUntilTheKill) {
    ProcessRig rig;
    rig.pattern = QStringLiteral("*.wav");
    rig.writeSettings("[Settings]\nRecMode=WAV\nWavRate=22050\nWavChan=2\nWavBits=16\n");
    rig.playNoise();
    test::ReferenceCapture reference(22050);
    RecorderProcess recorder(rig.home.path(), rig.display.name(), rig.bus.address());
    ASSERT_TRUE(rig.startRecording({&recorder}))
        << "the X server said: " << qPrintable(rig.display.log());
    ASSERT_TRUE(rig.recordingGrows());
    const Killed killed = killAfter(recorder, reference, 4000);

    // Its header tells the length written, so every program opens it as it is.
    const QString path = rig.recordings() + rig.files()[0];
    expectOpensCleanly(path);
    int rate = 0;
    const SampleBlock file = test::decodeAll(path, &rate);
    ASSERT_EQ(rate, 22050);
    const auto frames = static_cast<std::int64_t>(file.size()) / 2;
    ASSERT_GT(frames, 3 * rate);
    // The header counts every byte.
    EXPECT_EQ(QFileInfo(path).size(), test::wavDataStart(path) + frames * 4);
    const double lost = secondsLostBeforeKill(file, rate, reference, killed.at);
    EXPECT_GE(lost, -test::kTimingSlackSeconds);
    EXPECT_LE(lost, 0.1 + test::kTimingSlackSeconds + killed.heldOff);
    std::fprintf(stderr, "the WAV ends %.3f s before the kill\n", lost);
}

TEST(EndingTheProgram, KillNineLeavesAFlacAndAnOpusFileThatDecodeUpToTheKill) {
    struct Row {
        const char* name;
        const char* settings;
        const char* pattern;
        int rate;
        // What the format holds back at most besides what capture had not yet handed over: a
        // FLAC frame of 4096 samples is written once it is full (93 ms at 44.1 kHz), an Ogg
        // page once it holds its 100 ms (after Opus's look-ahead of 6.5 ms).
        double heldBackSeconds;
    };
    const Row rows[] = {
        {"FLAC 16 bit", "RecMode=FLAC\nFLACrate=44100\nFLACchan=2\nFLACbits=16\n", "*.flac", 44100,
         0.15},
        {"FLAC 24 bit", "RecMode=FLAC\nFLACrate=48000\nFLACchan=2\nFLACbits=24\n", "*.flac", 48000,
         0.15},
        {"Opus", "RecMode=OPUS\nOPUSrate=128000\nOPUSchan=2\n", "*.opus", 48000, 0.2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProcessRig rig;
        rig.pattern = QString::fromLatin1(row.pattern);
        rig.writeSettings(QByteArray("[Settings]\n") + row.settings);
        rig.playNoise();
        test::ReferenceCapture reference(row.rate);
        RecorderProcess recorder(rig.home.path(), rig.display.name(), rig.bus.address());
        ASSERT_TRUE(rig.startRecording({&recorder}))
            << "the X server said: " << qPrintable(rig.display.log());
        ASSERT_TRUE(rig.recordingGrows());
        const Killed killed = killAfter(recorder, reference, 4000);

        // Every program opens what is on disk, though its end was never written.
        const QString path = rig.recordings() + rig.files()[0];
        expectOpensCleanly(path);
        int rate = 0;
        const SampleBlock file = test::decodeAll(path, &rate);
        ASSERT_EQ(rate, row.rate);
        ASSERT_GT(static_cast<std::int64_t>(file.size()) / 2, 2 * rate);
        const double lost = secondsLostBeforeKill(file, rate, reference, killed.at);
        EXPECT_GE(lost, -test::kTimingSlackSeconds);
        EXPECT_LE(lost, row.heldBackSeconds + test::kTimingSlackSeconds + killed.heldOff);
        std::fprintf(stderr, "the %s file ends %.3f s before the kill\n", row.name, lost);
    }
}

TEST(EndingTheProgram, TwoRecordersStartedTogetherEachKeepTheirOwnFile) {
    ProcessRig rig;
    rig.playNoise();
    // A second recorder on the same settings is asked for by name; without it, the second
    // start brings the first one forward.
    RecorderProcess first(rig.home.path(), rig.display.name(), rig.bus.address(),
                          {"--new-instance"});
    RecorderProcess second(rig.home.path(), rig.display.name(), rig.bus.address(),
                           {"--new-instance"});
    second.moveTo(400, 100);
    first.window();
    waitMs(500);
    // Both within the same second: the same date-time name for both.
    ASSERT_TRUE(rig.startRecording({&first, &second}))
        << "the X server said: " << qPrintable(rig.display.log());
    ASSERT_TRUE(runUntil([&] { return rig.files().size() == 2; }, 30000))
        << qPrintable(rig.files().join(", "));
    waitMs(2000);
    first.signal(SIGTERM);
    second.signal(SIGTERM);
    ASSERT_TRUE(finished(first.process(), 15000));
    ASSERT_TRUE(finished(second.process(), 15000));
    const QStringList files = rig.files();
    ASSERT_EQ(files.size(), 2);
    for (const QString& name : files)
        test::expectFinished(rig.recordings() + name);
}

TEST(TheWindow, WithoutAWindowManagerToMoveItTheWindowFollowsTheMouseByItsTitle) {
    ProcessRig rig;
    RecorderProcess recorder(rig.home.path(), rig.display.name(), rig.bus.address());
    recorder.moveTo(100, 100);
    ASSERT_TRUE(runUntil([&] { return recorder.place() == QStringLiteral("100,100"); }, 10000))
        << qPrintable(recorder.place());
    waitMs(500); // a window just mapped may not take clicks yet
    // Taken by the title's bare panel, moved by 120, 60 in steps, let go.
    const QString id = recorder.window();
    recorder.xdotool({"mousemove", "--window", id, "60", "11", "mousedown", "1"});
    for (int step = 1; step <= 4; ++step)
        recorder.xdotool(
            {"mousemove", QString::number(160 + 30 * step), QString::number(111 + 15 * step)});
    recorder.xdotool({"mouseup", "1"});
    EXPECT_TRUE(runUntil([&] { return recorder.place() == QStringLiteral("220,160"); }, 10000))
        << qPrintable(recorder.place());
}

TEST(EndingTheProgram, ASessionCheckpointLeavesTheRecordingRunningAndALogOutFinishesIt) {
    ProcessRig rig;
    rig.playNoise();
    // A stand-in session manager the program registers with, as on a desktop.
    QProcess manager;
    manager.start(QStringLiteral(SONVALE_XSMP_MANAGER), {});
    ASSERT_TRUE(manager.waitForStarted());
    QStringList said;
    const auto hears = [&](const QString& line) {
        return runUntil(
            [&] {
                while (manager.canReadLine())
                    said << QString::fromLatin1(manager.readLine()).trimmed();
                return said.count(line) > 0;
            },
            30000);
    };
    ASSERT_TRUE(runUntil([&] { return manager.canReadLine(); }, 30000));
    const QString address = QString::fromLatin1(manager.readLine()).trimmed();
    ASSERT_TRUE(address.startsWith("SESSION_MANAGER=")) << qPrintable(address);
    RecorderProcess recorder(rig.home.path(), rig.display.name(), rig.bus.address(), {},
                             {{"SESSION_MANAGER", address.mid(16)}});
    ASSERT_TRUE(hears("registered")) << qPrintable(said.join('|'));
    ASSERT_TRUE(rig.startRecording({&recorder}));
    ASSERT_TRUE(rig.recordingGrows());
    const QString file = rig.recordings() + rig.files()[0];

    // The desktop saves its session: the settings reach the disk, the recording goes on.
    manager.write("checkpoint\n");
    ASSERT_TRUE(hears("done")) << qPrintable(said.join('|'));
    const qint64 atCheckpoint = QFileInfo(file).size();
    EXPECT_TRUE(runUntil([&] { return QFileInfo(file).size() > atCheckpoint + 4000; }, 10000));
    EXPECT_EQ(recorder.process().state(), QProcess::Running);
    EXPECT_EQ(rig.settings().value("Settings/FirstRun").toString(), QStringLiteral("False"));

    // A log-out: the recorder finishes the file and ends.
    said.clear();
    manager.write("logout\n");
    ASSERT_TRUE(hears("done")) << qPrintable(said.join('|'));
    ASSERT_TRUE(finished(recorder.process(), 20000));
    EXPECT_EQ(recorder.process().exitCode(), 0);
    ASSERT_EQ(rig.files().size(), 1);
    test::expectFinished(file);
    manager.kill();
    manager.waitForFinished();
}

TEST(TheWindow, ActivatedOnAStatusNotifierHostTheIconBringsTheWindowBack) {
    ProcessRig rig;
    test::StatusNotifierHost host(rig.bus.connect(QStringLiteral("status-notifier-host")));
    ASSERT_TRUE(host.registered());
    rig.writeSettings("[Settings]\nMinToSysTray=True\n");
    RecorderProcess recorder(rig.home.path(), rig.display.name(), rig.bus.address());
    const QString id = recorder.window();
    ASSERT_FALSE(id.isEmpty());
    waitMs(500); // a window just mapped may not take clicks yet
    const auto shown = [&] {
        return !recorder
                    .xdotool({"search", "--onlyvisible", "--pid",
                              QString::number(recorder.process().processId()), "--name",
                              "^FREE Tirel Recorder$"})
                    .trimmed()
                    .isEmpty();
    };
    recorder.xdotool({"mousemove", "--window", id, "222", "11", "click", "1"}); // minimise
    ASSERT_TRUE(runUntil([&] { return !host.items().isEmpty(); }, 20000))
        << "no item came to the host";
    EXPECT_TRUE(runUntil([&] { return !shown(); }, 10000)) << "the window went to the tray";
    ASSERT_TRUE(host.activate(host.items().constFirst()));
    EXPECT_TRUE(runUntil(shown, 10000)) << "the window came back";
}
