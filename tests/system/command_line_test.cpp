// The recorder driven from outside as a script or a shortcut does it: the program's own
// command line, on a private session bus, against a real recording on the private sound
// server; and a second start of the program bringing the first one's window forward.

#include "AudioCheck.h"
#include "NamedPlayer.h"
#include "ProgramRig.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <sys/types.h>
#include <unistd.h>

using namespace sonvale;
using namespace sonvale::test;

namespace {

// A status of -1 marks a command that did not exit normally. No test expects it, so a crash cannot
// pass for one of the program's own exit statuses.
struct Answer {
    int status = -1;
    QString out;
    QString error;
    double startedAt = 0; // seconds on the rig's clock: the call lies between the two
    double endedAt = 0;
};

// The rig's programs and the commands, each started as a user's shell starts it.
struct CommandRig : ProcessRig {
    // One clock serves all runs of a rig, so times taken from different answers can be subtracted
    // from each other.
    QElapsedTimer clock;
    // A bus connection of the test's own, so it can ask who owns the recorder's name without going
    // through the program under test.
    QDBusConnection observer;

    CommandRig() : observer(bus.connect(QStringLiteral("observer"))) { clock.start(); }
    // Runs before the base rig's members are destroyed, so the bus still answers while the
    // recorder is being ended. It also covers a test that returns early from a failed ASSERT.
    ~CommandRig() { endRecorder(); }

    double now() const { return static_cast<double>(clock.nsecsElapsed()) / 1e9; }
    // Blocks until the command exits. An empty busAddress means the rig's own bus; another address
    // lets a test take the bus away from this one command. The two times are read outside start
    // and finish, so whatever the command did lies between them.
    Answer run(const QStringList& arguments, const QString& busAddress = {}) {
        QProcess command;
        command.setProcessEnvironment(RecorderProcess::environmentFor(
            home.path(), display.name(), busAddress.isEmpty() ? bus.address() : busAddress));
        Answer answer;
        answer.startedAt = now();
        command.start(QStringLiteral(SONVALE_BINARY), arguments);
        // A recorder started by the command takes its time on a loaded machine.
        EXPECT_TRUE(command.waitForFinished(120000)) << qPrintable(arguments.join(' '));
        answer.endedAt = now();
        // The exit code has a meaning only after a normal exit, so a crash is turned into -1 here.
        answer.status = command.exitStatus() == QProcess::NormalExit ? command.exitCode() : -1;
        answer.out = QString::fromLocal8Bit(command.readAllStandardOutput());
        answer.error = QString::fromLocal8Bit(command.readAllStandardError());
        return answer;
    }
    // Skipping empty parts drops the piece after the final newline: "a.ogg\n" gives one line, not
    // two, and an empty answer gives none.
    QStringList lines(const Answer& answer) const {
        return answer.out.split('\n', Qt::SkipEmptyParts);
    }
    // The recorder a command started runs on its own; it is ended as the session would.
    pid_t recorderPid() {
        // If nobody owns the name, the bus replies with an error and value() gives 0. Callers
        // therefore test for a pid above zero and need no separate error check.
        return static_cast<pid_t>(
            observer.interface()->servicePid(QStringLiteral("org.sonvale.Sonvale")).value());
    }
    void endRecorder() {
        const pid_t pid = recorderPid();
        // This guard must stay ahead of the kill: a pid of 0 would signal the test's own process
        // group, and -1 every process the user may signal.
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        // Signal 0 delivers nothing and only asks whether the process exists. A process that has
        // exited but has not been reaped still counts as existing.
        EXPECT_TRUE(runUntil([&] { return ::kill(pid, 0) != 0; }, 20000));
    }
};

// Uses EXPECT throughout, so a wrong answer is reported and the test goes on. A refused command
// must explain itself on the error stream and leave standard output empty, so that a script
// reading a path never picks up a message instead.
void expectAnswer(const Answer& answer, int status, const char* what) {
    EXPECT_EQ(answer.status, status) << what << "; said: " << qPrintable(answer.error);
    if (status != 0) {
        EXPECT_TRUE(answer.error.startsWith("sonvale: ")) << what << qPrintable(answer.error);
        EXPECT_TRUE(answer.out.isEmpty()) << what;
    }
}

} // namespace

// Every step is a separate process, so the state must live in the recorder that the first --record
// leaves running. Refused commands are mixed in with accepted ones: the status and path checked
// after them show that a refusal changed nothing.
TEST(CommandLine, RecordsPausesResumesAndStopsARealRecordingThatHoldsWhatCameBetween) {
    CommandRig rig;
    rig.playNoise();
    expectAnswer(rig.run({"--status"}), 0, "status without a recorder");
    EXPECT_EQ(rig.run({"--status"}).out, "state: idle\nelapsed: 0.0\nfile: \n");
    expectAnswer(rig.run({"--stop"}), 5, "stop without a recorder");

    // No recorder runs: the command starts one and records.
    const Answer recording = rig.run({"--record"});
    expectAnswer(recording, 0, "record");
    // Must be an ASSERT, because the next line indexes the list.
    ASSERT_EQ(rig.lines(recording).size(), 1) << qPrintable(recording.out);
    const QString path = rig.lines(recording)[0];
    EXPECT_TRUE(QFileInfo::exists(path)) << qPrintable(path);
    EXPECT_TRUE(path.startsWith(rig.recordings())) << qPrintable(path);
    expectAnswer(rig.run({"--record"}), 4, "record while recording");
    expectAnswer(rig.run({"--resume"}), 8, "resume while recording");
    const Answer status = rig.run({"--status"});
    EXPECT_TRUE(status.out.startsWith("state: recording\n")) << qPrintable(status.out);
    EXPECT_TRUE(status.out.endsWith("file: " + path + "\n")) << qPrintable(status.out);

    waitMs(1500);
    const Answer paused = rig.run({"--pause"});
    expectAnswer(paused, 0, "pause");
    EXPECT_TRUE(rig.run({"--status"}).out.startsWith("state: paused\n"));
    expectAnswer(rig.run({"--pause"}), 7, "pause while paused");
    // This second must be missing from the file. With 1.5 s before the pause and 1 s after the
    // resume, about 2.5 s plus the commands' own time is expected.
    waitMs(1000);
    const Answer resumed = rig.run({"--resume"});
    expectAnswer(resumed, 0, "resume");
    waitMs(1000);
    const Answer stopped = rig.run({"--stop"});
    expectAnswer(stopped, 0, "stop");
    // The path equals the one --record printed, so pausing and resuming stayed within one file.
    EXPECT_EQ(rig.lines(stopped), QStringList{path});
    EXPECT_EQ(rig.run({"--status"}).out, "state: idle\nelapsed: 0.0\nfile: \n");
    expectAnswer(rig.run({"--stop"}), 5, "stop when idle");
    expectAnswer(rig.run({"--pause"}), 5, "pause when idle");
    expectAnswer(rig.run({"--resume"}), 5, "resume when idle");

    // Each cut lies within its command's run: the file holds the sound from the record's to
    // the pause's, and from the resume's to the stop's.
    int rate = 0;
    const double seconds = static_cast<double>(expectFinished(path, &rate)) / rate;
    // The shortest length possible: sound starts as late as the command's end and stops as early
    // as the next command's start. If record ends at 2.0, pause starts at 3.5, resume ends at 5.0
    // and stop starts at 6.0, the least is 1.5 + 1.0 = 2.5 s.
    const double least =
        (paused.startedAt - recording.endedAt) + (stopped.startedAt - resumed.endedAt);
    // The longest length possible, with each cut at the far end of its command. The status and the
    // refused pause run between pause and resume count in neither bound.
    const double most =
        (paused.endedAt - recording.startedAt) + (stopped.endedAt - resumed.startedAt);
    EXPECT_GE(seconds, least - kTimingSlackSeconds);
    EXPECT_LE(seconds, most + kTimingSlackSeconds);
}

TEST(CommandLine, EachFailureSaysWhyWithAStatusOfItsOwnAndStartsNothing) {
    CommandRig rig;
    struct Row {
        QStringList arguments;
        int status;
    };
    // In order: an unknown option, two commands at once, an input without a command to use it, an
    // input option without its value, and a stray word.
    const Row wrong[] = {
        {{"--bogus"}, 2},
        {{"--record", "--stop"}, 2},
        {{"--input", "Microphone"}, 2},
        {{"--record", "--input"}, 2},
        {{"stray"}, 2},
    };
    for (const Row& row : wrong)
        expectAnswer(rig.run(row.arguments), row.status, qPrintable(row.arguments.join(' ')));
    // The address names a socket path in the rig's own home where nothing listens, so this run
    // cannot fall back on the rig's bus.
    const Answer noBus = rig.run({"--record"}, "unix:path=" + rig.home.filePath("no-bus"));
    expectAnswer(noBus, 3, "no session bus");
    EXPECT_TRUE(noBus.error.contains("session bus")) << qPrintable(noBus.error);
    // Asked on the rig's working bus, after the wrong command lines and the failed connection
    // alike.
    EXPECT_LE(rig.recorderPid(), 0);
    EXPECT_TRUE(rig.files().isEmpty());

    // An input nobody offers: no recorder is started for it, and a running one stays idle.
    const Answer unknown = rig.run({"--record", "--input", "No such input"});
    expectAnswer(unknown, 6, "unknown input, no recorder running");
    EXPECT_TRUE(unknown.error.contains("No such input")) << qPrintable(unknown.error);
    EXPECT_LE(rig.recorderPid(), 0);
    const auto recorder = rig.recorder();
    // The recorder must own its name before the next command runs. Otherwise that command would
    // take the path without a recorder, give the same status 6, and the running case would go
    // untested.
    ASSERT_TRUE(runUntil([&] { return rig.recorderPid() > 0; }, 60000));
    expectAnswer(rig.run({"--record", "--input", "No such input"}), 6, "unknown input");
    EXPECT_TRUE(rig.files().isEmpty());
    EXPECT_TRUE(rig.run({"--status"}).out.startsWith("state: idle\n"));

    // What the bus offers other programs, as they find it.
    const QDBusMessage introspection = rig.observer.call(
        QDBusMessage::createMethodCall("org.sonvale.Sonvale", "/org/sonvale/Sonvale",
                                       "org.freedesktop.DBus.Introspectable", "Introspect"));
    // value(0) gives an empty variant for a reply without arguments, so a failed call shows up as
    // missing parts below and not as an index out of range.
    const QString xml = introspection.arguments().value(0).toString();
    for (const char* part :
         {"<interface name=\"org.sonvale.Sonvale\">", "<method name=\"Record\">",
          "<method name=\"Stop\">", "<method name=\"Pause\">", "<method name=\"Resume\">",
          "<method name=\"Toggle\">", "<method name=\"Status\">", "<method name=\"Inputs\">",
          "<signal name=\"StateChanged\">"})
        EXPECT_TRUE(xml.contains(part)) << part << "\n" << qPrintable(xml);

    const Answer help = rig.run({"--help"});
    expectAnswer(help, 0, "help");
    for (const char* option : {"--record", "--input", "--stop", "--pause", "--resume", "--toggle",
                               "--status", "--list-inputs", "--minimized", "--new-instance"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    EXPECT_TRUE(rig.run({"--version"}).out.startsWith("sonvale "));
}

// Takes the lines of --list-inputs as they are printed and hands them back to --input. The pitch
// of each recording then proves which source was really used.
TEST(CommandLine, EachListedInputGivenBackRecordsFromThatInput) {
    CommandRig rig;
    // The speakers play 1 kHz; the private server's other input is its 440 Hz sine source.
    const QString wav = rig.home.filePath(QStringLiteral("tone.wav"));
    // The tone lasts 60 s to outlive the recordings below. execute() returns a negative number
    // when sox cannot be started, so a missing tool fails here and not later as silence.
    ASSERT_EQ(QProcess::execute("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth",
                                        "60", "sine", "1000", "vol", "0.4"}),
              0);
    rig.player.start("paplay", {"--latency-msec=20", "-d", "speakers", wav});
    ASSERT_TRUE(rig.player.waitForStarted());
    waitMs(2000); // the output settles before anyone listens

    // With no recorder running the command lists them itself; the recorder lists the same.
    const QStringList listed = rig.lines(rig.run({"--list-inputs"}));
    ASSERT_TRUE(listed.contains("What you hear: Speakers")) << qPrintable(listed.join('|'));
    const auto recorder = rig.recorder(); // running, its window shown
    ASSERT_TRUE(runUntil([&] { return rig.recorderPid() > 0; }, 60000));
    // The comparison covers order as well as content.
    EXPECT_EQ(rig.lines(rig.run({"--list-inputs"})), listed);

    QString sine;
    for (const QString& line : listed) {
        // Finds the sine source by elimination, since its listed name is not fixed here. Ignoring
        // case also drops lines such as "Microphone and what you hear: Speakers". If several lines
        // are left, the last one wins.
        if (!line.contains("what you hear", Qt::CaseInsensitive) &&
            !line.startsWith("Application: ") && !line.contains('('))
            sine = line;
    }
    ASSERT_FALSE(sine.isEmpty()) << qPrintable(listed.join('|'));
    const std::pair<QString, double> inputs[] = {{"What you hear: Speakers", 1000.0},
                                                 {sine, 440.0}};
    for (const auto& [input, frequency] : inputs) {
        SCOPED_TRACE(qPrintable(input));
        const Answer recording = rig.run({"--record", "--input", input});
        expectAnswer(recording, 0, "record from a listed input");
        waitMs(1500);
        // The stop is also needed for the next pass, as a second --record during a recording is
        // refused with status 4.
        const Answer stopped = rig.run({"--stop"});
        expectAnswer(stopped, 0, "stop");
        ASSERT_EQ(rig.lines(stopped).size(), 1);
        int rate = 0;
        int channels = 0;
        const SampleBlock sound = decodeAll(rig.lines(stopped)[0], &rate, &channels);
        // The size counts samples of all channels together, so for stereo this asks for more than
        // half a second of sound.
        ASSERT_GT(sound.size(), static_cast<std::size_t>(rate));
        // Two percent allows 980 to 1020 Hz for the speakers and about 431 to 449 Hz for the sine
        // source, so swapped inputs cannot pass.
        EXPECT_NEAR(dominantFrequency(sound, rate, channels), frequency, frequency * 0.02);
    }
}

TEST(CommandLine, ASecondStartBringsTheFirstRecordersWindowBackFromTheTray) {
    CommandRig rig;
    // A notification area to start into: tint2 wants a window manager's desktops first.
    const QProcessEnvironment environment =
        RecorderProcess::environmentFor(rig.home.path(), rig.display.name(), rig.bus.address());
    // Runs an X tool on the rig's display and returns what it printed. A tool that fails or finds
    // nothing gives empty text, which the polling below reads as "not yet".
    const auto x = [&](const QString& program, const QStringList& arguments) {
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start(program, arguments);
        tool.waitForFinished(10000);
        return QString::fromLocal8Bit(tool.readAllStandardOutput());
    };
    x("xprop",
      {"-root", "-f", "_NET_NUMBER_OF_DESKTOPS", "32c", "-set", "_NET_NUMBER_OF_DESKTOPS", "1"});
    x("xprop", {"-root", "-f", "_NET_CURRENT_DESKTOP", "32c", "-set", "_NET_CURRENT_DESKTOP", "0"});
    const QString config = rig.home.filePath(QStringLiteral("tint2rc"));
    QFile rc(config);
    ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
    rc.write("panel_items = S\npanel_size = 100% 30\npanel_position = bottom center horizontal\n"
             "systray_icon_size = 24\n");
    // Closed before the panel starts, since QFile buffers its writes and tint2 could otherwise
    // read an incomplete file.
    rc.close();
    QProcess panel;
    panel.setProcessEnvironment(environment);
    panel.start("tint2", {"-c", config});
    ASSERT_TRUE(panel.waitForStarted());
    // The panel's window must exist before the recorder is started minimized, so that there is a
    // tray for it to go to.
    ASSERT_TRUE(runUntil(
        [&] {
            return !x("xdotool", {"search", "--name", "^tint2$"}).isEmpty();
        },
        30000));

    // Counts only mapped windows with exactly this title; a window hidden in the tray is not
    // counted.
    const auto shown = [&] {
        return x("xdotool", {"search", "--onlyvisible", "--name", "^FREE Tirel Recorder$"})
            .split('\n', Qt::SkipEmptyParts)
            .size();
    };
    auto first = rig.recorder({"--minimized"});
    ASSERT_TRUE(runUntil([&] { return rig.recorderPid() > 0; }, 60000));
    // Waits for the recorder's window to exist, visible or not. Without this, the count of zero
    // below would also hold for a program that had not made its window yet. With --all, xdotool
    // wants both the pid and the class name to match.
    ASSERT_TRUE(runUntil(
        [&] {
            return !x("xdotool",
                      {"search", "--all", "--pid", QString::number(first->process().processId()),
                       "--classname", "sonvale"})
                        .isEmpty();
        },
        30000));
    // A window that stays away cannot be waited for, so a wrongly shown one gets a second to
    // appear.
    waitMs(1000);
    EXPECT_EQ(shown(), 0) << "started in the tray, the window stays hidden";

    // Started without --minimized. It must exit by itself with status 0 while the first process
    // keeps running, so the window counted afterwards is the first one's.
    auto second = rig.recorder();
    EXPECT_TRUE(finished(second->process(), 30000));
    EXPECT_EQ(second->process().exitCode(), 0);
    EXPECT_TRUE(runUntil([&] { return shown() == 1; }, 20000)) << "the first window came back";
    EXPECT_EQ(first->process().state(), QProcess::Running);
    panel.kill();
    panel.waitForFinished();
}

TEST(CommandLine, WithPreRecordTheFileBeginsWithTheFiveSecondsBeforeRecordAndNothingBefore) {
    CommandRig rig;
    // Written before the recorder starts, so that it finds the setting at its start.
    rig.writeSettings("[Settings]\nPreRecordSec=5\n");
    rig.playNoise();
    // An independent capture of the same sound at the rate the file is expected to have. Positions
    // in the two can then be compared frame by frame without conversion.
    ReferenceCapture reference(32000);
    const auto recorder = rig.recorder();
    ASSERT_TRUE(runUntil([&] { return rig.recorderPid() > 0; }, 60000));
    // Longer than the five seconds to be kept, so a recorder that kept everything it heard would
    // give a file that begins too early.
    waitMs(8000);
    // Heard for eight seconds, and nothing on the disk.
    EXPECT_TRUE(rig.files().isEmpty());

    // Runs a command and returns its bracket as positions in the reference capture, the
    // counterpart of startedAt and endedAt in frames.
    const auto call = [&](const QStringList& arguments, Answer& answer) {
        return reference.around([&] { answer = rig.run(arguments); });
    };
    Answer recording;
    const Moment started = call({"--record"}, recording);
    expectAnswer(recording, 0, "record");
    waitMs(3000);
    Answer stopped;
    const Moment ended = call({"--stop"}, stopped);
    expectAnswer(stopped, 0, "stop");
    ASSERT_EQ(rig.lines(stopped).size(), 1);

    int rate = 0;
    const SampleBlock file = decodeAll(rig.lines(stopped)[0], &rate);
    ASSERT_EQ(rate, 32000);
    const SampleBlock& heard = reference.samples();
    // At 32000 Hz this is 160000 frames, and a piece of a quarter second is 8000.
    const std::int64_t kept = 5 * static_cast<std::int64_t>(rate);
    const std::int64_t piece = rate / 4;
    // Looks for the file's first quarter second in the reference, up to one second either side of
    // where it should be. With Record between frames 256000 and 272000, the search runs from 64000
    // to 144000.
    const double head = locatePrecisely(file, 2, 0, piece, heard, 2, started.before - kept - rate,
                                        started.after - kept + rate);
    const auto frames = static_cast<std::int64_t>(file.size()) / 2;
    // Looks for the last quarter second where the head and the file's length predict it, then adds
    // the piece to get the end of the file. For a head at 100000 and 256000 frames, the piece is
    // expected at 348000 and the tail at 356000.
    const double tail = locatePrecisely(file, 2, frames - piece, piece, heard, 2,
                                        static_cast<std::int64_t>(head) + frames - piece - rate,
                                        static_cast<std::int64_t>(head) + frames - piece + rate) +
                        static_cast<double>(piece);
    // The first sample was heard five seconds before Record, the last at Stop, none between
    // missing or doubled.
    expectWithin(head + static_cast<double>(kept), started, kTimingSlackSeconds * rate,
                 "the first sample, five seconds on");
    expectWithin(tail, ended, kTimingSlackSeconds * rate, "the last sample");
    // Head and tail were located separately, so a single frame lost or doubled between them would
    // move their distance by one and break the half-frame limit.
    EXPECT_NEAR(tail - head, static_cast<double>(frames), 0.5);
}

namespace {

double levelOf(const SampleBlock& sound, int rate, int channels, double frequency) {
    return meanOf(toneLevels(sound, rate, channels, frequency));
}

} // namespace

TEST(CommandLine, RecordsOneApplicationOrTheMicrophoneWithWhatYouHearAndLeavesNoModuleBehind) {
    CommandRig rig;
    // The two players differ in pitch, so the level at each frequency tells how much of each
    // application a recording holds.
    NamedPlayer chosen(rig.home.path(), "ToneA", 660, 60);
    NamedPlayer other(rig.home.path(), "ToneB", 1500, 60);
    chosen.play();
    other.play();
    waitMs(1000); // the output settles before anyone listens

    // The microphone with the speakers; the recorder killed while it records.
    const Answer both = rig.run({"--record", "--input", "Microphone and what you hear: Speakers"});
    expectAnswer(both, 0, "record the microphone with what you hear");
    EXPECT_EQ(recordersModulesOnServer().size(), 3); // a null sink and two loopbacks
    waitMs(1000);
    const pid_t killed = rig.recorderPid();
    // Must stop the test here: SIGKILL sent to pid 0 would hit the test's own process group.
    ASSERT_GT(killed, 0);
    ::kill(killed, SIGKILL);
    ASSERT_TRUE(runUntil([&] { return ::kill(killed, 0) != 0; }, 20000));
    // SIGKILL leaves the recorder no chance to unload anything, and the modules belong to the
    // sound server, so they outlive it.
    EXPECT_EQ(recordersModulesOnServer().size(), 3)
        << "the server kept nothing of the killed recorder";
    // The next start finds and removes them; it lists the applications playing.
    const QStringList listed = rig.lines(rig.run({"--list-inputs"}));
    // No recorder was alive during that listing, so the command itself did the removing.
    EXPECT_EQ(recordersModulesOnServer().size(), 0) << "the killed recorder's modules stay";
    EXPECT_TRUE(listed.contains("Application: ToneA")) << qPrintable(listed.join('|'));
    EXPECT_TRUE(listed.contains("Application: ToneB")) << qPrintable(listed.join('|'));

    // One application: its tone, the other's not.
    expectAnswer(rig.run({"--record", "--input", "Application: ToneA"}), 0, "record ToneA");
    waitMs(1500);
    Answer stopped = rig.run({"--stop"});
    expectAnswer(stopped, 0, "stop");
    ASSERT_EQ(rig.lines(stopped).size(), 1);
    int rate = 0, channels = 0;
    SampleBlock sound = decodeAll(rig.lines(stopped)[0], &rate, &channels);
    ASSERT_GT(sound.size(), static_cast<std::size_t>(rate));
    EXPECT_GT(levelOf(sound, rate, channels, 660), 0.25);
    // Measured against the chosen tone and not a fixed level: if ToneA reads 0.3, ToneB must stay
    // below 0.003.
    EXPECT_LT(levelOf(sound, rate, channels, 1500), levelOf(sound, rate, channels, 660) / 100)
        << "the other application is heard";

    // Chosen by name, it is the input of the next run too, though it plays nothing then: the
    // recording is silent until it plays again.
    rig.endRecorder();
    // The recorder has already ended here, so the next --record, given no input, can only know the
    // choice from what was stored.
    chosen.stop();
    expectAnswer(rig.run({"--record"}), 0, "record the remembered input");
    waitMs(1000);
    chosen.play();
    waitMs(1500);
    stopped = rig.run({"--stop"});
    expectAnswer(stopped, 0, "stop");
    ASSERT_EQ(rig.lines(stopped).size(), 1);
    sound = decodeAll(rig.lines(stopped)[0], &rate, &channels);
    const std::vector<double> levels = toneLevels(sound, rate, channels, 660);
    // Twenty pieces keep the first eight and the last eight apart, and keep the unsigned size() -
    // 8 below from wrapping around.
    ASSERT_GE(levels.size(), 20u);
    // The player starts about a second into the recording, so the first pieces must be silent and
    // the last ones must carry the tone.
    EXPECT_LT(meanOf(levels, 0, 8), 0.01) << "sound before the application played";
    EXPECT_GT(meanOf(levels, levels.size() - 8), 0.25) << "the application is not recorded";
    // A fixed limit this time, because the silent beginning lowers the chosen tone's average and
    // would distort a ratio.
    EXPECT_LT(levelOf(sound, rate, channels, 1500), 0.004) << "the other application is heard";
    // Counted before the rig ends the recorder, so anything loaded for the recording must be gone
    // after Stop and not merely at exit.
    EXPECT_EQ(recordersModulesOnServer().size(), 0);
}
