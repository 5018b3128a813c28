#pragma once

#include <QString>

#include <functional>

namespace sonvale {

// What the desktop reports of the mouse on the tray icon.
// Activate: a StatusNotifier host (KDE Plasma, GNOME's AppIndicator extension, LXQt, most
// panels of today) activated the icon; such hosts send no double click.
enum class TrayMouse { SingleClick, DoubleClick, MenuRequest, MiddleClick, Activate };

// The program's icon in the desktop's notification area, with its menu mnuOP: mnuCTRL (bold,
// the default item) and mnuExit "Exit". The desktop opens the menu on a right click.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;

    // Whether the desktop shows such icons at all right now.
    virtual bool hostAvailable() const = 0;
    virtual void add(const QString& tip) = 0;
    // Removing an icon that is not shown does no harm.
    virtual void remove() = 0;
    virtual void setControlCaption(const QString& caption) = 0;

    std::function<void(TrayMouse)> mouse;
    std::function<void()> mnuCTRL_Click;
    std::function<void()> mnuExit_Click;
    // The notification area went away while the icon was shown.
    std::function<void()> hostLost;
};

// The main window as the tray moves it.
class TrayWindow {
public:
    virtual ~TrayWindow() = default;
    // Hidden and shown again where it was; its state (normal) is not touched.
    virtual void hideToTray() = 0;
    virtual void showFromTray() = 0;
    virtual void minimizeToTaskBar() = 0;
};

} // namespace sonvale
