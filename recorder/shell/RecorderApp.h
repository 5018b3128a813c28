#pragma once

#include "HelpScreens.h"
#include "Shell.h"
#include "options/RecordSettings.h"
#include "playback/Player.h"
#include "ports/RecorderContext.h"
#include "recording/LengthCheck.h"
#include "recording/RecordMonitor.h"
#include "recording/Recorder.h"
#include "ui/FormMain.h"
#include "ui/FormRecordSettings.h"

#include <memory>

namespace sonvale {

// The composition root: the state, the logic and the windows, wired together.
class RecorderApp {
public:
    RecorderApp(Platform platform, SettingsBackend& store, EngineFactory engineFactory);
    ~RecorderApp();

    // Hides the main window and shows the tray icon (the minimise button with
    // MinToSysTray on); without it the window goes to the task bar.
    std::function<void(bool inTray)> SysIcon;

    // Runs on the UI thread when the server's recording devices or outputs changed; the
    // options dialog refills its lists from it.
    std::function<void()> devicesChanged;

    // Start-up: connects the window, runs the load and shows the window.
    void start();

    RecorderContext& context() { return m_ctx; }
    RecorderState& state() { return m_ctx.state; }
    Shell& shell() { return m_shell; }
    Recorder& recorder() { return m_recorder; }
    RecordMonitor& monitor() { return m_monitor; }
    LengthCheck& lengthCheck() { return m_lengthCheck; }
    Player& player() { return m_player; }
    HelpScreens& help() { return m_help; }
    FormMain& window() { return *m_window; }
    FormRecordSettings& options() { return *m_options; }

private:
    void connectWindow();
    void connectEngine();
    void connectDeviceEvents();
    void connectPositionSlider();
    void connectHelp();
    void connectKeepOnTop();
    void connectToolTips();
    // Every tip of both windows, or none, as ShowToolTips says.
    void applyToolTips();

    RecorderContext m_ctx;
    Recorder m_recorder;
    LengthCheck m_lengthCheck;
    RecordMonitor m_monitor;
    RecordSettings m_settings;
    Shell m_shell;
    std::unique_ptr<FormMain> m_window;
    std::unique_ptr<FormRecordSettings> m_options;
    Player m_player;
    HelpScreens m_help;
};

} // namespace sonvale
