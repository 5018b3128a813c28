#pragma once

#include <functional>
#include <memory>

namespace sonvale {

// A window timer the logic switches on and off; its handler runs on the UI thread. Tests
// fire it by hand instead of waiting.
class WindowTimer {
public:
    virtual ~WindowTimer() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    // A new interval takes effect from now.
    virtual void setInterval(int intervalMs) = 0;
    std::function<void()> onTimeout;
};

class Timers {
public:
    virtual ~Timers() = default;
    virtual std::unique_ptr<WindowTimer> create(int intervalMs) = 0;
};

} // namespace sonvale
