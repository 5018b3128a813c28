/*
 * Moves the main window between the screen and the tray, with InTray telling which side it is on.
 * SysIcon makes both moves and the other entry points pick the direction. Passing InTray itself
 * toggles: a window in the tray comes back, a visible one is hidden.
 */
#include "SysTray.h"

namespace sonvale {

SysTray::SysTray(RecorderState& state, TrayIcon& icon, TrayWindow& window)
    : m_state(state), m_icon(icon), m_window(window) {}

void SysTray::SysIcon(bool restore) {
    if (restore) {
        // Shown before the icon goes, so the user is not left without both.
        m_window.showFromTray();
        RemoveTrayIcon();
        m_icon.setControlCaption(QStringLiteral("Minimize to System Tray"));
    } else {
        m_window.hideToTray();
        ShowProgramInTray();
        m_icon.setControlCaption(QStringLiteral("Show Recorder"));
    }
}

void SysTray::ShowProgramInTray() {
    m_state.InTray = true;
    m_icon.add(QString::fromLatin1(kTip));
}

void SysTray::RemoveTrayIcon() {
    m_state.InTray = false;
    m_icon.remove();
}

void SysTray::imgMin_Click() {
    // Both the setting and a tray host are needed; if either is missing, the window is minimised
    // to the task bar.
    if (m_state.MinToSysTray && m_icon.hostAvailable())
        SysIcon(m_state.InTray);
    else
        m_window.minimizeToTaskBar();
}

void SysTray::TrayIcon_MouseMove(TrayMouse mouse) {
    // The menu is the desktop's to open; a single click on an XEmbed tray does nothing.
    if (mouse == TrayMouse::DoubleClick || mouse == TrayMouse::Activate)
        SysIcon(true);
}

void SysTray::mnuCTRL_Click() {
    SysIcon(m_state.InTray);
}

void SysTray::startInTray() {
    if (m_icon.hostAvailable())
        SysIcon(false);
    else
        m_window.minimizeToTaskBar();
}

void SysTray::bringForward() {
    if (m_state.InTray)
        SysIcon(true);
    else
        m_window.showFromTray();
}

void SysTray::TrayHostLost() {
    if (m_state.InTray)
        SysIcon(true);
}

} // namespace sonvale
