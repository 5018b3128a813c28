#pragma once

#include "Autostart.h"
#include "DeviceOptions.h"
#include "LengthOptions.h"
#include "NamingOptions.h"
#include "OptionsControls.h"
#include "QualityOptions.h"
#include "ports/RecorderContext.h"

#include <functional>

namespace sonvale {

// The options dialog's behaviour: its load, OK, the window options, and the frames' parts.
// The dialog's window forwards every user change of a control to changed(); every control
// it holds is reached through the view.
class RecordSettings {
public:
    static constexpr int kUnlimitedSeconds = LengthOptions::kUnlimitedSeconds;
    // What the seconds list shows while the sound before Record is not kept.
    static constexpr int kPreRecordDefaultSec = 5;

    explicit RecordSettings(RecorderContext& context);

    // Fills every control from the settings; run once, when start-up loads the dialog.
    void Load(OptionsView& dialog);
    // The user changed the control.
    void changed(OptionsControl control) { m_controls.changed(control); }
    // Like a user's change of the control, when the value really changes.
    OptionsControls& controls() { return m_controls; }

    void cmdOKrecSettings_Click();
    // The main window's length label, then the 37 options settings to the store.
    void SaveOptions();
    void UpdateSettingsCaption();
    // The server's devices changed: both lists again, keeping what is chosen where possible.
    void devicesChanged() { m_devices.devicesChanged(); }

    DeviceOptions& devices() { return m_devices; }
    LengthOptions& length() { return m_length; }
    NamingOptions& naming() { return m_naming; }
    Autostart& autostart() { return m_autostart; }

    bool OptionsLoading() const { return m_devices.loading; }

    // Provided by whoever composes the program: the tips of both windows as ShowToolTips
    // says; the main window's topmost state as RecOnTop says; the schedule frame's load.
    std::function<void()> applyToolTips;
    std::function<void()> setTopMost;
    std::function<void()> loadSchedule;

private:
    void connectWindowOptions();

    RecorderContext& m_ctx;
    OptionsControls m_controls;
    DeviceOptions m_devices;
    QualityOptions m_quality;
    NamingOptions m_naming;
    LengthOptions m_length;
    Autostart m_autostart;
};

} // namespace sonvale
