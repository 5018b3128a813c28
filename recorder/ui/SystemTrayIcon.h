#pragma once

#include "ports/TrayIcon.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>

class QAction;
class QWidget;

namespace sonvale {

// The tray icon on the desktop's notification area (XEmbed or StatusNotifierItem, as Qt finds).
class SystemTrayIcon final : public QObject, public TrayIcon {
    Q_OBJECT
public:
    // How often a shown icon checks that its notification area is still there.
    static constexpr int kHostCheckMs = 1000;

    SystemTrayIcon();
    ~SystemTrayIcon() override;

    bool hostAvailable() const override;
    void add(const QString& tip) override;
    void remove() override;
    void setControlCaption(const QString& caption) override;

    // Made on first use: making it asks the session bus for a StatusNotifier host and draws
    // the icon, which a start-up that never goes to the tray need not wait for.
    QSystemTrayIcon& icon();
    QMenu& menu() { return m_menu; }

private:
    QMenu m_menu;
    QAction* m_control = nullptr;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QTimer m_hostCheck;
};

// The main window as the tray hides and shows it.
class WidgetTrayWindow final : public TrayWindow {
public:
    explicit WidgetTrayWindow(QWidget& window) : m_window(window) {}
    void hideToTray() override;
    void showFromTray() override;
    void minimizeToTaskBar() override;

private:
    QWidget& m_window;
};

} // namespace sonvale
