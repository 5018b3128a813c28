#pragma once

#include "ports/TrayIcon.h"
#include "state/RecorderState.h"

namespace sonvale {

// Switches the main window between the screen and the tray icon.
class SysTray {
public:
    static constexpr const char* kTip = " FREE Tirel Recorder ";

    SysTray(RecorderState& state, TrayIcon& icon, TrayWindow& window);

    // The restore flag: true brings the window back, false sends it to the tray.
    void SysIcon(bool restore);
    void ShowProgramInTray();
    void RemoveTrayIcon();

    // The minimise button (and Alt+M). Where the desktop shows no tray icons the window goes
    // to the task bar: hidden without an icon, the user would have no way back to it.
    void imgMin_Click();
    void TrayIcon_MouseMove(TrayMouse mouse);
    void mnuCTRL_Click();
    // A hidden window whose icon has lost its notification area comes back.
    void TrayHostLost();
    // A start that asked for the tray: the icon without the window; where the desktop shows
    // no tray icons, the window waits on the task bar instead.
    void startInTray();
    // Another start of the program, or a caller on the bus, wants the window: it comes back
    // from the tray or the task bar, in front.
    void bringForward();

private:
    RecorderState& m_state;
    TrayIcon& m_icon;
    TrayWindow& m_window;
};

} // namespace sonvale
