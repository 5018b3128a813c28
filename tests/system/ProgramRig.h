#pragma once

// The recorder program as a user runs it: a private X server (Xvfb), a private session bus
// and the private sound server, the program started with a home of its own and its window
// found and clicked with xdotool.

#include "EventWait.h"
#include "LiveAudio.h"
#include "PrivateBus.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <memory>
#include <vector>

namespace sonvale::test {

inline bool finished(QProcess& process, int ms) {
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
    // On the session bus at `bus` (the rig's private one), with the program's arguments.
    RecorderProcess(const QString& home, const QString& display, const QString& bus,
                    const QStringList& arguments = {},
                    const QMap<QString, QString>& moreEnvironment = {})
        : m_display(display) {
        QProcessEnvironment environment = environmentFor(home, display, bus);
        for (auto it = moreEnvironment.begin(); it != moreEnvironment.end(); ++it)
            environment.insert(it.key(), it.value());
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(SONVALE_BINARY), arguments);
        EXPECT_TRUE(m_process.waitForStarted());
    }
    static QProcessEnvironment environmentFor(const QString& home, const QString& display,
                                              const QString& bus) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        environment.insert("XDG_CONFIG_HOME", home + "/.config");
        environment.insert("DISPLAY", display);
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus);
        environment.remove("QT_QPA_PLATFORM");
        return environment;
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
    // Where the window is on the screen: "x,y".
    QString place() {
        const QString out = xdotool({"getwindowgeometry", window()});
        const int at = static_cast<int>(out.indexOf(QStringLiteral("Position: ")));
        return at < 0 ? QString() : out.mid(at + 10).section(QLatin1Char(' '), 0, 0);
    }
    QString xdotool(const QStringList& arguments) {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", m_display);
        tool.setProcessEnvironment(environment);
        tool.start("xdotool", arguments);
        tool.waitForFinished(10000);
        return QString::fromLocal8Bit(tool.readAllStandardOutput());
    }

private:
    QString m_display;
    QProcess m_process;
};

struct ProcessRig {
    QTemporaryDir home;
    PrivateDisplay display;
    // The session bus of this rig's programs alone: a recorder never finds another test's.
    PrivateBus bus;
    QProcess player;

    ProcessRig() {
        EXPECT_FALSE(display.name().isEmpty()) << "no private X server";
        EXPECT_TRUE(bus.running()) << "no private session bus";
    }
    std::unique_ptr<RecorderProcess> recorder(const QStringList& arguments = {}) {
        return std::make_unique<RecorderProcess>(home.path(), display.name(), bus.address(),
                                                 arguments);
    }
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
    // The settings file the program will start with.
    void writeSettings(const QByteArray& text) const {
        ASSERT_TRUE(QDir().mkpath(home.path() + "/.config/sonvale"));
        QFile file(home.path() + "/.config/sonvale/sonvale.ini");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QSettings settings() const {
        return QSettings(home.path() + QStringLiteral("/.config/sonvale/sonvale.ini"),
                         QSettings::IniFormat);
    }
};

// How long the kernel kept the program's threads waiting for a CPU (the longest wait of any
// one thread) since this was made: what a program held off the CPU could not take from the
// sound server meanwhile is lost with a kill -9, however it is built, so a bound on that loss
// excuses exactly this time and no more. From /proc/<pid>/task/<tid>/schedstat (time on the
// CPU, time waiting for it, in ns).
class CpuWait {
public:
    explicit CpuWait(qint64 pid) : m_pid(pid), m_start(read(pid)) {}
    double seconds() const {
        const std::map<QString, quint64> now = read(m_pid);
        quint64 longest = 0;
        for (const auto& [thread, waited] : now) {
            const auto before = m_start.find(thread);
            const quint64 from = before == m_start.end() ? 0 : before->second;
            longest = std::max(longest, waited >= from ? waited - from : 0);
        }
        return static_cast<double>(longest) / 1e9;
    }

private:
    static std::map<QString, quint64> read(qint64 pid) {
        std::map<QString, quint64> waits;
        const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
        for (const QString& thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile file(tasks + QLatin1Char('/') + thread + QStringLiteral("/schedstat"));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> fields = file.readAll().simplified().split(' ');
            if (fields.size() >= 2)
                waits[thread] = fields[1].toULongLong();
        }
        return waits;
    }

    qint64 m_pid;
    std::map<QString, quint64> m_start;
};

// The recording program killed with SIGKILL after recording `ms` more: when the reference
// heard the kill, and how long the program was kept off the CPU in the second before it.
struct Killed {
    std::int64_t at = 0;
    double heldOff = 0;
};
inline Killed killAfter(RecorderProcess& recorder, test::ReferenceCapture& reference, int ms) {
    waitMs(std::max(ms - 1000, 0));
    const CpuWait waited(recorder.process().processId());
    waitMs(std::min(ms, 1000));
    Killed killed;
    killed.heldOff = waited.seconds();
    recorder.signal(SIGKILL);
    killed.at = reference.mark();
    EXPECT_TRUE(finished(recorder.process(), 20000));
    return killed;
}

// Every program opens what is on disk as it is: ffprobe says nothing against it.
inline void expectOpensCleanly(const QString& path) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "warning", "-hide_banner", path});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(probe.readAllStandardError()).trimmed(), QString());
}

// How long before the kill the file's last tenth of a second was heard, found in the
// second capture of the same output.
inline double secondsLostBeforeKill(const SampleBlock& file, int rate,
                                    const test::ReferenceCapture& reference, std::int64_t killed) {
    const auto frames = static_cast<std::int64_t>(file.size()) / 2;
    const std::int64_t piece = rate / 10;
    const std::int64_t at = test::locate(file, 2, frames - piece, piece, reference.samples(), 2,
                                         killed - 2 * rate, killed);
    return static_cast<double>(killed - (at + piece)) / rate;
}

} // namespace sonvale::test
