#pragma once

#include <functional>

namespace sonvale {

// Keeps the computer awake while a recording runs. A sleep the user asks for is not refused,
// only delayed briefly, so the recording can be finished first: aboutToSleep runs then.
class SleepGuard {
public:
    virtual ~SleepGuard() = default;
    // Idle sleep is held off, and a sleep on request waits for aboutToSleep. Where the system
    // offers no such lock the recording goes on without it.
    virtual void hold() = 0;
    // Lets the computer sleep again; harmless when nothing is held.
    virtual void release() = 0;

    // The computer is about to sleep; what runs here still delays it.
    std::function<void()> aboutToSleep;
};

} // namespace sonvale
