#pragma once

// Players on the private sound server that name themselves as applications, and the modules
// a recorder left there.

#include "engine/pulse/DeviceMap.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace sonvale::test {

// A tone file in `folder`, played into the speakers by paplay as the application named.
class NamedPlayer {
public:
    NamedPlayer(const QString& folder, const QString& application, int frequency, double seconds)
        : m_path(QStringLiteral("%1/%2-%3.wav").arg(folder, application).arg(frequency)),
          m_application(application) {
        EXPECT_EQ(QProcess::execute("sox", {"-n", "-r", "44100", "-c", "2", m_path, "synth",
                                            QString::number(seconds), "sine",
                                            QString::number(frequency), "vol", "0.4"}),
                  0);
    }
    ~NamedPlayer() { stop(); }
    NamedPlayer(const NamedPlayer&) = delete;
    NamedPlayer& operator=(const NamedPlayer&) = delete;

    // Plays the tone (again, once an earlier play has ended).
    void play() {
        if (m_process)
            m_process->waitForFinished();
        m_process = std::make_unique<QProcess>();
        // paplay names itself after its file unless told (PULSE_PROP does not override
        // that). A short latency as desktop players ask: with paplay's usual two seconds the
        // server mixes that far ahead, and a stream joined late hears only what it mixes next.
        m_process->start("paplay", {"--device=speakers", "--latency-msec=30",
                                    "--property=application.name=" + m_application, m_path});
        EXPECT_TRUE(m_process->waitForStarted());
    }
    bool finished() const { return !m_process || m_process->state() == QProcess::NotRunning; }
    void stop() {
        if (m_process) {
            m_process->kill();
            m_process->waitForFinished();
        }
    }

private:
    QString m_path;
    QString m_application;
    std::unique_ptr<QProcess> m_process;
};

// The server's modules a recorder made for recording a microphone with an output, a line each.
inline QStringList recordersModulesOnServer() {
    QProcess pactl;
    pactl.start("pactl", {"list", "short", "modules"});
    pactl.waitForFinished();
    QStringList ours;
    for (const QString& line : QString::fromUtf8(pactl.readAllStandardOutput()).split('\n')) {
        if (line.contains(QLatin1String(pulse::kOwnSinkPrefix)))
            ours << line;
    }
    return ours;
}

} // namespace sonvale::test
