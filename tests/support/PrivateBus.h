#pragma once

// A private message bus (dbus-daemon --session) for a test's programs alone.

#include "EventWait.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>

namespace sonvale::test {

class PrivateBus {
public:
    PrivateBus() {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        // Up to a minute: a loaded machine is slow to start it.
        if (m_daemon.waitForStarted() && runUntil([&] { return m_daemon.canReadLine(); }, 60000))
            m_address = QString::fromLatin1(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const QString& name : m_connections)
            QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        m_daemon.waitForFinished();
    }
    bool running() const { return !m_address.isEmpty(); }
    const QString& address() const { return m_address; }
    // A connection of its own, as another process would have.
    QDBusConnection connect(const QString& name) {
        m_connections << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

} // namespace sonvale::test
