#pragma once

#include "ports/SleepGuard.h"

#include <QDBusConnection>
#include <QObject>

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
// a lock while its file descriptor is open.
class LogindSleepGuard final : public QObject, public SleepGuard {
    Q_OBJECT
public:
    // Opens the bus where logind answers: the system bus, or a private one in tests. It is
    // opened at the first hold, so the program's start never waits on the system bus.
    using BusOpener = std::function<QDBusConnection()>;
    explicit LogindSleepGuard(BusOpener openBus = &QDBusConnection::systemBus);

    void hold() override;
    void release() override;

private slots:
    void onPrepareForSleep(bool starting);

private:
    // The lock's descriptor; an invalid one when logind is not there or refused.
    OwnedFd inhibit(const QString& what, const QString& mode);
    // The bus, opened and watched for the coming sleep on first use.
    QDBusConnection& bus();

    BusOpener m_openBus;
    std::optional<QDBusConnection> m_bus;
    OwnedFd m_block;
    OwnedFd m_delay;
    bool m_warned = false;
};

} // namespace sonvale
