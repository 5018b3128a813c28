#pragma once

// A private message bus (dbus-daemon) and, on it, a stand-in for logind that answers Inhibit
// with a pipe's writing end, as logind does: the lock is held while any copy of that end is
// open, and logind sees the reading end hang up once the last one is closed.

#include "EventWait.h"
#include "PrivateBus.h"
#include "ui/LogindSleepGuard.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace sonvale::test {

struct InhibitCall {
    QString what;
    QString who;
    QString why;
    QString mode;
    bool operator==(const InhibitCall&) const = default;
};

// Whether every writing end of the pipe is closed.
inline bool hungUp(int readEnd) {
    pollfd watch{readEnd, POLLIN, 0};
    return ::poll(&watch, 1, 0) == 1 && (watch.revents & POLLHUP) != 0;
}

class FakeLogind : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // Later: the calls wait for answerWaiting(), as from a logind that is slow or hung.
    enum class Answer { Lock, Refuse, NotALock, Later };

    // What the calls get; set before any call arrives.
    Answer answer = Answer::Lock;

    std::vector<InhibitCall> calls() const {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    // The reading end of the pipe given out by each call, in order.
    bool released(std::size_t call) const {
        QMutexLocker lock(&m_mutex);
        return call < m_readEnds.size() && hungUp(m_readEnds[call]);
    }
    // Answers the calls that wait with a lock each.
    void answerWaiting() {
        QMutexLocker lock(&m_mutex);
        for (const QDBusMessage& call : std::exchange(m_waiting, {}))
            m_connection->send(call.createReply(QVariant::fromValue(newLock())));
    }
    ~FakeLogind() override {
        for (int fd : m_readEnds)
            ::close(fd);
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        QMutexLocker lock(&m_mutex);
        m_calls.push_back({what, who, why, mode});
        if (answer == Answer::Refuse) {
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                           QStringLiteral("Permission denied"));
            return {};
        }
        if (answer == Answer::NotALock) {
            setDelayedReply(true);
            connection().send(message().createReply(QStringLiteral("no lock for you")));
            return {};
        }
        if (answer == Answer::Later) {
            setDelayedReply(true);
            m_connection.emplace(connection());
            m_waiting.push_back(message());
            return {};
        }
        return newLock();
    }

private:
    // A pipe's writing end as the lock; its reading end tells when the lock is let go.
    QDBusUnixFileDescriptor newLock() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        m_readEnds.push_back(ends[0]);
        QDBusUnixFileDescriptor given(ends[1]); // a copy of the writing end
        ::close(ends[1]);
        return given;
    }

    mutable QMutex m_mutex;
    std::optional<QDBusConnection> m_connection;
    std::vector<QDBusMessage> m_waiting;
    std::vector<InhibitCall> m_calls;
    std::vector<int> m_readEnds;
};

// logind on the private bus, answering on a thread of its own, since the recorder waits for
// its answers.
class LogindOnBus {
public:
    explicit LogindOnBus(PrivateBus& bus, bool registered = true)
        : m_connection(bus.connect(QStringLiteral("fake-logind"))) {
        m_fake->moveToThread(&m_thread);
        m_thread.start();
        if (registered) {
            m_connection.registerObject(QStringLiteral("/org/freedesktop/login1"), m_fake.get(),
                                        QDBusConnection::ExportAllSlots);
            m_connection.registerService(QStringLiteral("org.freedesktop.login1"));
        }
    }
    ~LogindOnBus() {
        m_connection.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        m_thread.quit();
        m_thread.wait();
    }
    FakeLogind& fake() { return *m_fake; }
    QDBusConnection& connection() { return m_connection; }
    void prepareForSleep(bool starting) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        signal << starting;
        m_connection.send(signal);
    }

private:
    QDBusConnection m_connection;
    QThread m_thread;
    std::unique_ptr<FakeLogind> m_fake = std::make_unique<FakeLogind>();
};

} // namespace sonvale::test
