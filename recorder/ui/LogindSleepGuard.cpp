/*
 * Keeps the computer awake by holding file descriptors that logind hands out over D-Bus. hold()
 * sends two requests and returns; the answers arrive later through the event loop and are stored
 * only if the same hold still lasts. release() closes whatever has arrived and makes outstanding
 * answers stale. When sleep is announced, the owner's callback runs first and the delay lock is
 * closed after it.
 */
#include "LogindSleepGuard.h"

#include "Guarded.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>

#include <unistd.h>

#include <utility>

namespace sonvale {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kWho = QStringLiteral("sonvale");
const QString kWhy = QStringLiteral("Recording sound");
// A logind that has not answered by then is taken as not there.
constexpr int kCallTimeoutMs = 25000;

} // namespace

// Closes the descriptor held so far before taking the other's. Without the self check, reset()
// would close the very descriptor that is being assigned.
OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
    if (this != &other) {
        reset();
        m_fd = other.take();
    }
    return *this;
}

// Setting -1 afterwards keeps a second reset() or the destructor from closing a number the system
// may have reused.
void OwnedFd::reset() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int OwnedFd::take() noexcept {
    return std::exchange(m_fd, -1);
}

LogindSleepGuard::LogindSleepGuard(BusOpener openBus) : m_openBus(std::move(openBus)) {}

// Opens the connection once and keeps it even if it failed, so later holds do not try again.
QDBusConnection& LogindSleepGuard::bus() {
    if (!m_bus) {
        m_bus = m_openBus();
        if (m_bus->isConnected()) {
            // The slot is bound by its text: renaming onPrepareForSleep or changing its parameter
            // breaks this without a compile error.
            m_bus->connect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"), this,
                           SLOT(onPrepareForSleep(bool)));
        }
    }
    return *m_bus;
}

void LogindSleepGuard::warnOnce(const QString& failure) {
    if (!std::exchange(m_warned, true)) {
        qWarning("Recording without keeping the computer awake: logind's inhibitor is not "
                 "available (%s)",
                 qPrintable(failure));
    }
}

OwnedFd LogindSleepGuard::lockFrom(const QDBusMessage& reply) {
    // The answer comes from outside: only a single, valid descriptor is a lock.
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
        reply.arguments()[0].canConvert<QDBusUnixFileDescriptor>()) {
        QDBusUnixFileDescriptor answer =
            qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments()[0]);
        // The descriptor's ownership passes to OwnedFd here, so Qt no longer closes it.
        if (answer.isValid())
            return OwnedFd(answer.takeFileDescriptor());
    }
    warnOnce(reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage()
                                                        : QStringLiteral("no lock returned"));
    return {};
}

void LogindSleepGuard::inhibit(const QString& what, const QString& mode,
                               OwnedFd LogindSleepGuard::*slot) {
    if (!bus().isConnected()) {
        warnOnce(QStringLiteral("no system bus"));
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("Inhibit"));
    call << what << kWho << kWhy << mode;
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call, kCallTimeoutMs), this);
    // The hold number is copied at the time of asking. After hold (1), release (2) and hold (3), a
    // late answer to the first request carries 1 and is dropped, although a hold is in force.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            guarded("logind Inhibit answer", [this, watcher, slot, hold = m_hold] {
                watcher->deleteLater();
                OwnedFd lock = lockFrom(watcher->reply());
                // Released (or held anew) since it was asked for: the lock closes here.
                if (hold == m_hold && m_holding)
                    this->*slot = std::move(lock);
            }));
}

void LogindSleepGuard::hold() {
    if (m_holding)
        return;
    m_holding = true;
    // Must come before the requests, which copy the number.
    ++m_hold;
    inhibit(QStringLiteral("sleep:idle"), QStringLiteral("block"), &LogindSleepGuard::m_block);
    inhibit(QStringLiteral("sleep"), QStringLiteral("delay"), &LogindSleepGuard::m_delay);
}

void LogindSleepGuard::release() {
    m_holding = false;
    ++m_hold;
    m_block.reset();
    m_delay.reset();
}

void LogindSleepGuard::onPrepareForSleep(bool starting) {
    if (!starting)
        return;
    // Runs while the delay lock is still open, so the callback's work is done before the computer
    // may sleep.
    if (aboutToSleep)
        runGuarded("PrepareForSleep", aboutToSleep);
    // Whatever happened above, the sleep must not wait on us any longer.
    m_delay.reset();
}

} // namespace sonvale
