#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace sonvale::test {

// Lets events run (the real engine's, which follow the sound server's pace) until the
// condition holds; false after the time-out. It sleeps nowhere: it waits for events.
inline bool runUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

} // namespace sonvale::test
