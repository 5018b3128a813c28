#pragma once

#include "HelpScreens.h"
#include "Shell.h"
#include "SysTray.h"
#include "options/RecordSettings.h"
#include "playback/Player.h"
#include "ports/RecorderContext.h"
#include "recording/LengthCheck.h"
#include "recording/PreRecord.h"
#include "recording/RecordMonitor.h"
#include "recording/Recorder.h"
#include "remote/RemoteControl.h"
#include "schedule/Schedule.h"
#include "schedule/ScheduleTimers.h"
#include "ui/FormMain.h"
#include "ui/FormRecordSettings.h"
#include "ui/WatchedWindows.h"

#include <functional>
#include <memory>

namespace sonvale {

// The composition root: the state, the logic and the windows, wired together.
class RecorderApp {
public:
    RecorderApp(Platform platform, SettingsBackend& store, EngineFactory engineFactory);
    ~RecorderApp();

    // Start-up all at once: the load, the window shown, the devices listed.
    void start();
    // Start-up as the program does it: the window is on the screen first, filled from the
    // settings; the sound server's devices and the options dialog follow once its face is
    // painted. Anything the user does before that finishes the start first. `whenStarted`
    // runs once all of it is done.
    void startWindowFirst(std::function<void()> whenStarted = {});
    // The same with the window in the tray (or on the task bar where no tray shows icons):
    // the start completes as soon as the event loop runs.
    void startInTray(std::function<void()> whenStarted = {});
    // The window back from the tray or the task bar, in front.
    void bringForward();
    bool started() const { return m_shell.devicesLoaded(); }

    RecorderContext& context() { return m_ctx; }
    RecorderState& state() { return m_ctx.state; }
    Shell& shell() { return m_shell; }
    Recorder& recorder() { return m_recorder; }
    RecordMonitor& monitor() { return m_monitor; }
    LengthCheck& lengthCheck() { return m_lengthCheck; }
    Player& player() { return m_player; }
    HelpScreens& help() { return m_help; }
    Schedule& schedule() { return m_schedule; }
    ScheduleTimers& scheduleTimers() { return m_scheduleTimers; }
    FormMain& window() { return *m_window; }
    // The options dialog, made on first use.
    FormRecordSettings& options();
    RecordSettings& settings() { return m_settings; }
    SysTray& tray() { return *m_tray; }
    RemoteControl& remote() { return m_remote; }
    PreRecord& preRecord() { return m_preRecord; }
    // Puts another tray icon in place of the desktop's (tests).
    void useTrayIcon(std::unique_ptr<TrayIcon> icon);

private:
    void connectWindow();
    void connectEngine();
    void connectDeviceEvents();
    void connectPositionSlider();
    void connectHelp();
    void connectKeepOnTop();
    void connectToolTips();
    void connectOptions();
    void connectTray();
    // Every tip of both windows, or none, as ShowToolTips says.
    void applyToolTips();
    // The schedule's timers and cancel action, and its frame in the options dialog.
    void connectSchedule();
    void showWindow();
    void completeStart();
    // At the end of start-up: a schedule stored as armed listens again.
    void resumeSchedule();

    // Before the context, which shows every message through it.
    HeldMessages m_heldMessages;
    RecorderContext m_ctx;
    PreRecord m_preRecord;
    Recorder m_recorder;
    LengthCheck m_lengthCheck;
    RecordMonitor m_monitor;
    RecordSettings m_settings;
    Shell m_shell;
    std::unique_ptr<FormMain> m_window;
    std::unique_ptr<FormRecordSettings> m_options;
    // The windows whose figures the ticks of a recording refresh.
    WatchedWindows m_watched;
    Player m_player;
    HelpScreens m_help;
    std::unique_ptr<TrayIcon> m_trayIcon;
    std::unique_ptr<TrayWindow> m_trayWindow;
    std::unique_ptr<SysTray> m_tray;
    // What the main window's buttons do.
    ControlActions<MainControl> m_mainActions;
    Schedule m_schedule;
    ScheduleTimers m_scheduleTimers;
    RemoteControl m_remote;
    std::function<void()> m_whenStarted;
};

} // namespace sonvale
