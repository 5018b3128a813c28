#pragma once

// A stand-in StatusNotifier watcher with a host registered, on the test's private session
// bus, as KDE Plasma or GNOME's AppIndicator extension provide: programs put their tray icons
// on it as StatusNotifier items, and the test activates an item as a click on such a host
// does.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>

namespace sonvale::test {

class StatusNotifierHost final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    explicit StatusNotifierHost(QDBusConnection bus) : m_bus(bus) {
        m_bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                 QDBusConnection::ExportAllProperties);
        m_registered = m_bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }
    bool registered() const { return m_registered; }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_items; }

    // A click on the item, as the host tells it.
    bool activate(const QString& item) {
        const QString service = item.section(QLatin1Char('/'), 0, 0);
        QString path = item.mid(service.size());
        if (path.isEmpty())
            path = QStringLiteral("/StatusNotifierItem");
        QDBusMessage call = QDBusMessage::createMethodCall(
            service, path, QStringLiteral("org.kde.StatusNotifierItem"),
            QStringLiteral("Activate"));
        call << 10 << 10;
        return m_bus.call(call, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
    }

public slots:
    void RegisterStatusNotifierItem(const QString& item) {
        // Qt names its item by the service alone; the message's sender is the program.
        m_items << item;
        emit StatusNotifierItemRegistered(item);
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();

private:
    QDBusConnection m_bus;
    bool m_registered = false;
    QStringList m_items;
};

} // namespace sonvale::test
