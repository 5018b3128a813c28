// The recorder as a user runs it: the real program on a private X server (Xvfb) and the
// private sound server, its Record button clicked with xdotool, and then ended the hard
// ways — a signal, kill -9, the display going away.

#include "EventWait.h"
#include "LiveAudio.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

using namespace sonvale;
using test::runUntil;
using test::waitMs;

namespace {

bool finished(QProcess& process, int ms) {
    return runUntil([&] { return process.state() == QProcess::NotRunning; }, ms);
}

// A private X server on a display number of its own (support/private-display.sh), waited
// for as long as a loaded machine needs to start it.
class PrivateDisplay {
public:
    PrivateDisplay() {
        const QString file = m_folder.filePath(QStringLiteral("display"));
        m_server.start(
            "sh", {QStringLiteral(SONVALE_DISPLAY_SCRIPT), file, "-screen", "0", "1024x768x24"});
        if (m_server.waitForStarted() && runUntil(
                                             [&] {
                                                 return QFileInfo(file).size() > 0 ||
                                                        m_server.state() == QProcess::NotRunning;
                                             },
                                             60000)) {
            QFile name(file);
            if (name.open(QIODevice::ReadOnly))
                m_name = QString::fromLatin1(name.readAll()).trimmed();
        }
    }
    ~PrivateDisplay() { stop(); }
    // Ends the server as a crash or a log-out would; it cleans up after itself.
    void stop() {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(15000))
                m_server.kill();
            m_server.waitForFinished();
        }
    }
    const QString& name() const { return m_name; }
    // What the X server said, for a test that could not use it.
    QString log() const {
        QFile file(m_folder.filePath(QStringLiteral("display.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

private:
    QTemporaryDir m_folder;
    QProcess m_server;
    QString m_name;
};

// The recorder program with a home of its own, on the private display and sound server.
class RecorderProcess {
public:
    RecorderProcess(const QString& home, const QString& display) : m_display(display) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        environment.insert("XDG_CONFIG_HOME", home + "/.config");
        environment.insert("DISPLAY", display);
        environment.remove("QT_QPA_PLATFORM");
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(SONVALE_BINARY), {});
        EXPECT_TRUE(m_process.waitForStarted());
    }
    ~RecorderProcess() {
        m_process.kill();
        m_process.waitForFinished();
    }
    // The window's id, once it is mapped.
    QString window() {
        QString id;
        runUntil(
            [&] {
                id = xdotool({"search", "--all", "--onlyvisible", "--pid",
                              QString::number(m_process.processId()), "--name",
                              "FREE Tirel Recorder"})
                         .split('\n', Qt::SkipEmptyParts)
                         .value(0);
                return !id.isEmpty();
            },
            20000);
        return id;
    }
    void moveTo(int x, int y) {
        xdotool({"windowmove", window(), QString::number(x), QString::number(y)});
    }
    // Clicks the Record button where the window shows it, once the window is ready for it.
    void clickRecord() {
        const QString id = window();
        waitMs(500); // a window just mapped may not take clicks yet
        xdotool({"mousemove", "--window", id, "35", "314", "click", "1"});
    }
    // Only to the program itself: a program that has already ended has no id, and kill(0)
    // would signal this test's whole process group.
    void signal(int number) {
        if (const auto pid = static_cast<pid_t>(m_process.processId()); pid > 0)
            ::kill(pid, number);
    }
    QProcess& process() { return m_process; }

private:
    QString xdotool(const QStringList& arguments) {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", m_display);
        tool.setProcessEnvironment(environment);
        tool.start("xdotool", arguments);
        tool.waitForFinished(10000);
        return QString::fromLocal8Bit(tool.readAllStandardOutput());
    }

    QString m_display;
    QProcess m_process;
};

struct ProcessRig {
    QTemporaryDir home;
    PrivateDisplay display;
    QProcess player;

    ProcessRig() { EXPECT_FALSE(display.name().isEmpty()) << "no private X server"; }
    ~ProcessRig() {
        player.kill();
        player.waitForFinished();
    }
    QString recordings() const { return home.path() + QStringLiteral("/My Recordings/"); }
    QString pattern = QStringLiteral("*.mp3"); // the recordings' files
    QStringList files() const {
        return QDir(recordings()).entryList({pattern}, QDir::Files, QDir::Name);
    }
    // Plays noise into the speakers; the output settles before anyone listens.
    void playNoise() {
        const QString wav = home.filePath(QStringLiteral("noise.wav"));
        ASSERT_EQ(QProcess::execute("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav,
                                            "synth", "60", "whitenoise", "vol", "0.4"}),
                  0);
        player.start("paplay", {"--latency-msec=20", "-d", "speakers", wav});
        ASSERT_TRUE(player.waitForStarted());
        waitMs(2000);
    }
    // Clicks Record on each recorder until each has made its file. A click on a window
    // that has only just appeared, on a busy machine, may be lost; Record on a recorder
    // that already records does nothing, so clicking again is safe.
    bool startRecording(const std::vector<RecorderProcess*>& recorders) {
        const auto expected = static_cast<qsizetype>(recorders.size());
        for (int attempt = 0; attempt < 5; ++attempt) {
            for (RecorderProcess* recorder : recorders)
                recorder->clickRecord();
            if (runUntil([&] { return files().size() >= expected; }, 3000))
                return true;
        }
        return false;
    }
    bool recordingGrows() {
        return runUntil(
            [&] {
                const QStringList now = files();
                return !now.isEmpty() && QFileInfo(recordings() + now[0]).size() > 2000;
            },
            10000);
    }
    QSettings settings() const {
        return QSettings(home.path() + QStringLiteral("/.config/sonvale/sonvale.ini"),
                         QSettings::IniFormat);
    }
};

// How long before the kill the file's last tenth of a second was heard, found in the
// second capture of the same output.
double secondsLostBeforeKill(const SampleBlock& file, int rate,
                             const test::ReferenceCapture& reference, std::int64_t killed) {
    const auto frames = static_cast<std::int64_t>(file.size()) / 2;
    const std::int64_t piece = rate / 10;
    const std::int64_t at = test::locate(file, 2, frames - piece, piece, reference.samples(), 2,
                                         killed - 2 * rate, killed);
    return static_cast<double>(killed - (at + piece)) / rate;
}

} // namespace

TEST(EndingTheProgram, SignalsAndALostDisplayFinishTheRecordingAndSaveTheSettings) {
    for (const char* how : {"SIGTERM", "SIGHUP", "display gone"}) {
        SCOPED_TRACE(how);
        ProcessRig rig;
        rig.playNoise();
        RecorderProcess recorder(rig.home.path(), rig.display.name());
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
        RecorderProcess recorder(rig.home.path(), rig.display.name());
        ASSERT_TRUE(rig.startRecording({&recorder}))
            << "the X server said: " << qPrintable(rig.display.log());
        ASSERT_TRUE(rig.recordingGrows());
        waitMs(10000);
        recorder.signal(SIGKILL);
        const std::int64_t killed = reference.mark();
        ASSERT_TRUE(finished(recorder.process(), 20000));

        int rate = 0;
        const SampleBlock file = test::decodeAll(rig.recordings() + rig.files()[0], &rate);
        ASSERT_EQ(rate, 32000);
        const auto frames = static_cast<std::int64_t>(file.size()) / 2;
        ASSERT_GT(frames, 5 * rate);
        const double lost = secondsLostBeforeKill(file, rate, reference, killed);
        EXPECT_GE(lost, -test::kTimingSlackSeconds);
        // Most of it is the encoder's look-ahead (about 60 to 100 ms at 32 kHz), which no
        // MP3 stream can carry until the sound after it has come.
        EXPECT_LE(lost, 0.1 + test::kTimingSlackSeconds);
        std::fprintf(stderr, "run %d: the file ends %.3f s before the kill\n", run, lost);
    }
}

TEST(EndingTheProgram, KillNineLeavesAWavThatOpensWithWhatWasHeardUntilTheKill) {
    ProcessRig rig;
    rig.pattern = QStringLiteral("*.wav");
    ASSERT_TRUE(QDir().mkpath(rig.home.path() + "/.config/sonvale"));
    QFile ini(rig.home.path() + "/.config/sonvale/sonvale.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Settings]\nRecMode=WAV\nWavRate=22050\nWavChan=2\nWavBits=16\n");
    ini.close();
    rig.playNoise();
    test::ReferenceCapture reference(22050);
    RecorderProcess recorder(rig.home.path(), rig.display.name());
    ASSERT_TRUE(rig.startRecording({&recorder}))
        << "the X server said: " << qPrintable(rig.display.log());
    ASSERT_TRUE(rig.recordingGrows());
    waitMs(4000);
    recorder.signal(SIGKILL);
    const std::int64_t killed = reference.mark();
    ASSERT_TRUE(finished(recorder.process(), 20000));

    // Its header tells the length written, so every program opens it as it is.
    const QString path = rig.recordings() + rig.files()[0];
    QProcess probe;
    probe.start("ffprobe", {"-v", "warning", "-hide_banner", path});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(probe.readAllStandardError()).trimmed(), QString());
    int rate = 0;
    const SampleBlock file = test::decodeAll(path, &rate);
    ASSERT_EQ(rate, 22050);
    const auto frames = static_cast<std::int64_t>(file.size()) / 2;
    ASSERT_GT(frames, 3 * rate);
    EXPECT_EQ(QFileInfo(path).size(), 44 + frames * 4); // the header counts every byte
    const double lost = secondsLostBeforeKill(file, rate, reference, killed);
    EXPECT_GE(lost, -test::kTimingSlackSeconds);
    EXPECT_LE(lost, 0.1 + test::kTimingSlackSeconds);
    std::fprintf(stderr, "the WAV ends %.3f s before the kill\n", lost);
}

TEST(EndingTheProgram, TwoRecordersStartedTogetherEachKeepTheirOwnFile) {
    ProcessRig rig;
    rig.playNoise();
    RecorderProcess first(rig.home.path(), rig.display.name());
    RecorderProcess second(rig.home.path(), rig.display.name());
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
