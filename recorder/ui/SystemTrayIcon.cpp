#include "SystemTrayIcon.h"

#include "Guarded.h"
#include "SvgArt.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace sonvale {

namespace {

constexpr std::uint32_t kWmHintsWords = 9;

// Under X11 the window manager maps a window in the state its WM_HINTS ask for. Qt asks for
// iconic when the window is minimised, and does not ask again when the window manager
// restores it from the task bar; hidden to the tray and shown after that, the window would
// come back iconic, seen only in the task bar. Set before the window is mapped.
void startNormal(QWindow* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kWmHintsWords);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 12)
        return;
    std::array<std::uint32_t, kWmHintsWords> hints{};
    const auto words = std::min<std::size_t>(
        kWmHintsWords, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4);
    std::memcpy(hints.data(), xcb_get_property_value(reply.get()), words * 4);
    constexpr std::uint32_t kStateHint = 1u << 1;
    constexpr std::uint32_t kNormalState = 1;
    if ((hints[0] & kStateHint) && hints[2] == kNormalState)
        return;
    hints[0] |= kStateHint;
    hints[2] = kNormalState;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS,
                        32, static_cast<std::uint32_t>(words), hints.data());
    xcb_flush(connection);
}

} // namespace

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
    startNormal(m_window.windowHandle());
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

void WidgetTrayWindow::minimizeToTaskBar() {
    m_window.showMinimized();
}

} // namespace sonvale
