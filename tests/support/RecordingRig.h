#pragma once

#include <algorithm>

#include "TestHarness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <vector>

namespace sonvale::test {

// A recorder on the simulated card whose clock, sound card and timers all move together.
struct Rig : Harness {
    int elapsedMs = 0;
    int sinceLengthCheckMs = 0;
    int lengthCheckRestarts = 0;

    QString out() const { return folder.path() + QStringLiteral("/My Recordings/"); }

    // Moves time forward in steps of up to 50 ms; the sound card's Timer comes once its
    // period is full, the length check once the interval it chose has passed since it last
    // fired or was given a new one (as the window timer's does).
    void run(int ms) {
        for (int t = 0; t < ms;) {
            const int step = std::min(50, ms - t);
            clock.current = clock.current.addMSecs(step);
            sim.record->advance(step);
            t += step;
            elapsedMs += step;
            ManualTimer& check = lengthCheckTimer();
            if (check.restarts != lengthCheckRestarts) {
                lengthCheckRestarts = check.restarts;
                sinceLengthCheckMs = 0;
            }
            sinceLengthCheckMs += step;
            if (sinceLengthCheckMs >= check.intervalMs) {
                sinceLengthCheckMs = 0;
                check.fire();
                lengthCheckRestarts = check.restarts; // a new interval chosen by the check
            }
        }
    }
    // Time passes for the sound card while the window is too busy to run its checks.
    void runStalled(int ms) {
        for (int t = 0; t < ms; t += 50) {
            clock.current = clock.current.addMSecs(50);
            sim.record->advance(50);
            elapsedMs += 50;
        }
    }
    void record() { app->recorder().cmdRecMan_Click(); }
    void pause() { app->recorder().cmdPause_Click(); }
    void stop() { app->recorder().cmdStopMan_Click(); }
    QStringList files() const { return QDir(out()).entryList(QDir::Files, QDir::Name); }
    qint64 sizeOf(const QString& name) const { return QFileInfo(out() + name).size(); }
    // Seconds of sound in a file written by the simulated card (raw stereo 16-bit).
    double secondsIn(const QString& name) const {
        return static_cast<double>(sizeOf(name)) / 4.0 / sim.file->rate;
    }
    // The left channel of a file written by the simulated card.
    std::vector<std::int16_t> framesOf(const QString& name) const {
        const QByteArray raw = bytesOf(name);
        const auto* samples = reinterpret_cast<const std::int16_t*>(raw.constData());
        std::vector<std::int16_t> left;
        for (qsizetype i = 0; i + 1 < raw.size() / 2; i += 2)
            left.push_back(samples[i]);
        return left;
    }
    QByteArray bytesOf(const QString& name) const {
        QFile file(out() + name);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    bool enabled(const char* control) {
        return window().findChild<QWidget*>(QString::fromLatin1(control))->isEnabled();
    }
    bool visible(const char* control) {
        return window().findChild<QWidget*>(QString::fromLatin1(control))->isVisibleTo(&window());
    }
};

// The loudest sample of a raw file, as a meter level.
inline int loudestLevel(const QByteArray& raw) {
    int peak = 0;
    const auto* samples = reinterpret_cast<const std::int16_t*>(raw.constData());
    for (qsizetype i = 0; i < raw.size() / 2; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak == 0 ? 0 : static_cast<int>(std::lround(20 * std::log10(peak / 32767.0) + 91));
}

} // namespace sonvale::test
