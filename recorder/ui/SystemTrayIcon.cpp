#include "SystemTrayIcon.h"

#include "Guarded.h"
#include "SvgArt.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QWidget>

namespace sonvale {

namespace {

TrayMouse decoded(QSystemTrayIcon::ActivationReason reason, bool statusNotifier) {
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        return TrayMouse::DoubleClick;
    case QSystemTrayIcon::Context:
        return TrayMouse::MenuRequest;
    case QSystemTrayIcon::MiddleClick:
        return TrayMouse::MiddleClick;
    default:
        // A StatusNotifier host's Activate reaches Qt's icon as Trigger.
        return statusNotifier ? TrayMouse::Activate : TrayMouse::SingleClick;
    }
}

// Whether Qt puts the icon on a StatusNotifier host: it does when the session bus has a
// watcher with a host registered, as it checks itself.
bool onStatusNotifierHost() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << QStringLiteral("org.kde.StatusNotifierWatcher")
        << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(ask, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

} // namespace

SystemTrayIcon::SystemTrayIcon() {
    m_menu.setObjectName(QStringLiteral("mnuOP"));
    m_control = m_menu.addAction(QStringLiteral("mnuCTRL"));
    m_control->setObjectName(QStringLiteral("mnuCTRL"));
    QAction* exit = m_menu.addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    // The default item is the one the menu shows in bold.
    m_menu.setDefaultAction(m_control);
    connect(m_control, &QAction::triggered, this, guarded("mnuCTRL Click", [this] {
                if (mnuCTRL_Click)
                    mnuCTRL_Click();
            }));
    connect(exit, &QAction::triggered, this, guarded("mnuExit Click", [this] {
                if (mnuExit_Click)
                    mnuExit_Click();
            }));

    m_hostCheck.setInterval(kHostCheckMs);
    connect(&m_hostCheck, &QTimer::timeout, this, guarded("Tray host check", [this] {
        if (hostAvailable())
            return;
        m_hostCheck.stop();
        if (hostLost)
            hostLost();
    }));
}

SystemTrayIcon::~SystemTrayIcon() {
    m_hostCheck.stop();
    if (m_icon)
        m_icon->hide();
}

QSystemTrayIcon& SystemTrayIcon::icon() {
    if (m_icon)
        return *m_icon;
    m_icon = std::make_unique<QSystemTrayIcon>();
    m_icon->setIcon(svgart::programIcon());
    m_icon->setContextMenu(&m_menu);
    const bool statusNotifier = onStatusNotifierHost();
    connect(m_icon.get(), &QSystemTrayIcon::activated, this,
            guarded("TrayIcon MouseMove",
                    [this, statusNotifier](QSystemTrayIcon::ActivationReason reason) {
                        if (mouse)
                            mouse(decoded(reason, statusNotifier));
                    }));
    return *m_icon;
}

bool SystemTrayIcon::hostAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayIcon::add(const QString& tip) {
    icon().setToolTip(tip);
    icon().show();
    m_hostCheck.start();
}

void SystemTrayIcon::remove() {
    m_hostCheck.stop();
    if (m_icon)
        m_icon->hide();
}

void SystemTrayIcon::setControlCaption(const QString& caption) {
    m_control->setText(caption);
}

void WidgetTrayWindow::hideToTray() {
    m_window.hide();
}

void WidgetTrayWindow::showFromTray() {
    // A window minimised to the task bar before stays iconic through show() alone.
    m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

void WidgetTrayWindow::minimizeToTaskBar() {
    m_window.showMinimized();
}

} // namespace sonvale
