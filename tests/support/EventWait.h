#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace sonvale::test {

// Lets events run (the real engine's, which follow the sound server's pace) until the
// condition holds; false after the time-out. It sleeps nowhere: it waits for events.
inline bool runUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    // Wakes the wait now and then, so the time-out is seen when nothing else happens.
    QTimer heartbeat;
    heartbeat.start(50);
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Without a time limit this sleeps until an event comes; with one it would spin, and
        // take the sound server's share of a small machine.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Lets events run for this long of real time (for the real engine and real programs only;
// the logic's tests advance the fake clock instead).
inline void waitMs(int ms) {
    QElapsedTimer timer;
    timer.start();
    runUntil([&] { return timer.elapsed() >= ms; }, ms + 1000);
}

} // namespace sonvale::test
