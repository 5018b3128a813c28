#pragma once

#include "ports/PlaybackControl.h"
#include "ports/RecorderContext.h"
#include "ports/WindowTimer.h"

#include <memory>

namespace sonvale {

class Recorder;

// The main window's life: start-up, close requests, the exit commands and shutdown.
class Shell {
public:
    Shell(RecorderContext& context, Recorder& recorder, EngineFactory engineFactory);

    // Start-up; runs before any other handler. In two steps, so the window can be on the
    // screen while the sound server is asked for its devices: LoadFace reads the settings and
    // fills the window, LoadDevices sets up the recording device and loads the options
    // dialog — once, and never after shutdown; it says whether it ran.
    void LoadFace();
    bool LoadDevices();
    bool devicesLoaded() const { return m_devicesLoaded; }
    // The player that closing and the session's end stop.
    void usePlayback(PlaybackControl& playback) { m_playback = &playback; }
    // Every request to close the main window: a running recording is stopped and its file
    // finished, and the close goes on.
    bool QueryUnload();
    // Shutdown; runs once, after a close request was granted.
    void Unload();
    // The session ends (log-out, shutdown, the display gone): nobody can answer a message
    // now, so a running recording is finished without one, then the normal shutdown runs.
    void EndSession();
    // The desktop saves its session (a checkpoint, or a log-out that may still be cancelled):
    // the settings are written as at exit and made whole on the disk; nothing stops.
    void SaveCheckpoint();

    void imgCloseX_Click();
    void mnuExit_Click();

    // Sets m_mixSourceHit from m_sourceNameUnderTest.
    void FindMixSource();

    // Parts of start-up and shutdown that belong to windows and features built elsewhere.
    std::function<void()> engineCreated;
    std::function<void()> loadOptionsDialog;
    std::function<void()> updateSettingsCaption;
    std::function<void()> unloadOtherWindows;
    std::function<void()> removeTrayIcon;
    // The sound server's devices came after a start (or a server restart) that found none.
    std::function<void()> devicesArrived;
    // Asks the server again every few seconds until it offers devices.
    void waitForDevices();
    // How often a start that found no devices asks the server again.
    static constexpr int kDeviceWaitMs = 2000;

    bool unloaded() const { return m_unloaded; }

private:
    void setUpRecordingDevice();
    void setUpRememberedDevice(int devices);
    void saveExitSettings();
    void lookForDevices();
    void setUpSelectedDeviceSource();
    void selectRecordedSource(int index);
    void showStatusLabels();

    RecorderContext& m_ctx;
    Recorder& m_recorder;
    QString m_sourceNameUnderTest;
    int m_mixSourceHit = 0;
    PlaybackControl* m_playback = nullptr;
    EngineFactory m_engineFactory;
    bool m_unloaded = false;
    bool m_devicesLoaded = false;
    std::unique_ptr<WindowTimer> m_deviceWait;
};

} // namespace sonvale
