#pragma once

#include "ports/SleepGuard.h"

#include <QDBusConnection>
#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>

namespace sonvale {

// A file descriptor this object alone closes.
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : m_fd(fd) {}
    OwnedFd(OwnedFd&& other) noexcept : m_fd(other.take()) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept;
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() { reset(); }

    bool valid() const { return m_fd >= 0; }
    void reset();

private:
    int take() noexcept;
    int m_fd = -1;
};

// logind's inhibitor locks: a "block" lock on idle and sleep, and a "delay" lock on sleep
// that gives the recording time to be finished when the computer goes to sleep. logind keeps
// a lock while its file descriptor is open. They are asked for without waiting: a logind
// slow to answer never holds up the window or the start of a recording.
class LogindSleepGuard final : public QObject, public SleepGuard {
    Q_OBJECT
public:
    // Opens the bus where logind answers: the system bus, or a private one in tests. It is
    // opened at the first hold, so the program's start never waits on the system bus.
    using BusOpener = std::function<QDBusConnection()>;
    explicit LogindSleepGuard(BusOpener openBus = &QDBusConnection::systemBus);

    void hold() override;
    void release() override;
    // Both locks are held (logind has answered the latest hold).
    bool locked() const { return m_block.valid() && m_delay.valid(); }

private slots:
    void onPrepareForSleep(bool starting);

private:
    // Asks logind for a lock; its answer is kept in `slot` if it comes while this hold lasts.
    void inhibit(const QString& what, const QString& mode, OwnedFd LogindSleepGuard::*slot);
    // The lock's descriptor in logind's answer; an invalid one when it refused or is not there.
    OwnedFd lockFrom(const QDBusMessage& reply);
    void warnOnce(const QString& failure);
    // The bus, opened and watched for the coming sleep on first use.
    QDBusConnection& bus();

    BusOpener m_openBus;
    std::optional<QDBusConnection> m_bus;
    OwnedFd m_block;
    OwnedFd m_delay;
    // Counts the holds: an answer to an earlier one is let go at once.
    std::uint64_t m_hold = 0;
    bool m_holding = false;
    bool m_warned = false;
};

} // namespace sonvale
