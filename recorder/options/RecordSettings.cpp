/*
 * Runs the options dialog as a whole: it builds the parts for devices, quality, naming and length
 * around one shared set of controls, and handles the window options itself. Load() attaches the
 * view and brings the controls into line with the state. After that the actions put changes into
 * the state as they are made, and OK updates the main window's labels, writes the settings to the
 * store and hides the dialog.
 */
#include "RecordSettings.h"

#include "QualityTables.h"
#include "ports/MainView.h"
#include "state/SettingsStore.h"
#include "text/TextForms.h"

#include <algorithm>

namespace sonvale {

// The parts keep a reference to m_controls, so that member has to stay declared before them in the
// class. No view exists yet, so actions are only registered here.
RecordSettings::RecordSettings(RecorderContext& context)
    : m_ctx(context), m_devices(context, m_controls), m_quality(context, m_controls),
      m_naming(context, m_controls), m_length(context, m_controls) {
    connectWindowOptions();
    m_controls.on(OptionsControl::cmdOKrecSettings, [this] { cmdOKrecSettings_Click(); });
    m_controls.on(OptionsControl::imgMin, [this] { m_controls.view().minimise(); });
    m_controls.on(OptionsControl::cmdRestoreDefaults, [this] { m_quality.restoreDefaults(); });
}

// The actions outlive this call, so the small helpers are copied into them; s refers to the
// context's state, not to a local.
void RecordSettings::connectWindowOptions() {
    RecorderState& s = m_ctx.state;
    const auto ticked = [this](OptionsControl box) { return m_controls.view().isChecked(box); };
    const auto tips = [this] {
        if (applyToolTips)
            applyToolTips();
    };
    m_controls.on(OptionsControl::chkShowToolTips, [&s, ticked, tips] {
        s.ShowToolTips = ticked(OptionsControl::chkShowToolTips);
        tips();
    });
    // The main window's minimise button names where it leads, in its tip.
    m_controls.on(OptionsControl::chkMinToSysTray, [&s, ticked, tips] {
        s.MinToSysTray = ticked(OptionsControl::chkMinToSysTray);
        tips();
    });
    m_controls.on(OptionsControl::chkKeepOnTop, [this, &s, ticked] {
        s.RecOnTop = ticked(OptionsControl::chkKeepOnTop) ? 1 : 0;
        if (setTopMost)
            setTopMost();
    });
    // Kept as soon as chosen: the next start listens (or not) as this one does now.
    const auto storePreRecord = [this, &s, ticked] {
        const bool on = ticked(OptionsControl::chkPreRecord);
        const int seconds = m_controls.view().listIndex(OptionsControl::cmbPreRecordSec) + 1;
        // The list starts at 1 second, so index 4 means 5 seconds, and no selection (-1) is raised
        // to 1. Zero stands for off, so the length is not remembered once the box is cleared.
        s.PreRecordSec = on ? std::clamp(seconds, 1, 60) : 0;
        m_controls.view().setEnabled(OptionsControl::cmbPreRecordSec, on);
        writeSettings(s, m_ctx.store, {QStringLiteral("PreRecordSec")});
    };
    m_controls.on(OptionsControl::chkPreRecord, storePreRecord);
    m_controls.on(OptionsControl::cmbPreRecordSec, storePreRecord);
    m_controls.on(OptionsControl::chkWinStartup, [this, ticked] {
        const bool wanted = ticked(OptionsControl::chkWinStartup);
        const Outcome set = m_autostart.set(wanted);
        if (set.ok())
            return;
        // The box goes back to what the system really has. It is set through the view because
        // check() would run this action again.
        m_controls.view().setChecked(OptionsControl::chkWinStartup, m_autostart.isOn());
        m_ctx.platform.messages.show(QStringLiteral("Open Recorder at System Startup"), set.why(),
                                     MessageIcon::Warning);
    });
}

void RecordSettings::Load(OptionsView& dialog) {
    RecorderState& s = m_ctx.state;
    // Comes first: before a view is attached, the controls' select, check and set functions return
    // without doing anything.
    m_controls.attach(dialog);
    dialog.minimise();
    m_naming.load();
    // The box is ticked by code: its action sets the tips.
    m_controls.check(OptionsControl::chkShowToolTips, s.ShowToolTips);
    // Needed when ShowToolTips is off and the box is already clear: check() then sees no change
    // and runs no action, and the tips would not be set.
    if (applyToolTips)
        applyToolTips();
    m_controls.check(OptionsControl::chkMinToSysTray, s.MinToSysTray);
    m_controls.check(OptionsControl::chkKeepOnTop, s.RecOnTop == 1);
    // Set directly, so that showing the present state does not register or remove the autostart
    // entry.
    dialog.setChecked(OptionsControl::chkWinStartup, m_autostart.isOn());
    QStringList seconds;
    for (int i = 1; i <= 60; ++i)
        seconds << QString::number(i);
    dialog.fillList(OptionsControl::cmbPreRecordSec, seconds);
    // Seconds to index: a stored 0 shows the default 5 at index 4. These controls bypass their
    // action, which would write to the store during the load.
    dialog.setListIndex(OptionsControl::cmbPreRecordSec,
                        (s.PreRecordSec > 0 ? s.PreRecordSec : kPreRecordDefaultSec) - 1);
    dialog.setChecked(OptionsControl::chkPreRecord, s.PreRecordSec > 0);
    dialog.setEnabled(OptionsControl::cmbPreRecordSec, s.PreRecordSec > 0);

    m_quality.load();
    // Stays true until the last step is done; OptionsLoading() reports it to callers outside.
    m_devices.loading = true;
    if (loadSchedule)
        loadSchedule(); // the schedule frame's own load
    m_length.loadManualLength();
    m_devices.fillDevices();

    // From here on a step that fails is passed over and the load goes on.
    const auto step = [](const char* name, auto action) {
        // One failed step is logged by name and the next still runs, so the loading flag is
        // cleared at the end.
        try {
            action();
        } catch (const std::exception& error) {
            qWarning("Options load: %s skipped: %s", name, error.what());
        }
    };
    step("split and sound activation", [this] { m_length.loadSplitAndActivation(); });
    step("level check", [this, &s] {
        m_controls.setOption(
            s.PreviewLvl ? OptionsControl::optPreviewLvl : OptionsControl::optAutoSetLvl, true);
    });
    m_devices.loading = false;
}

void RecordSettings::UpdateSettingsCaption() {
    if (m_ctx.view)
        quality::UpdateSettingsCaption(m_ctx.state, *m_ctx.view);
}

// Only reads the state, which the actions have already changed. An empty text clears a label whose
// option is off.
void RecordSettings::cmdOKrecSettings_Click() {
    const RecorderState& s = m_ctx.state;
    if (m_ctx.view) {
        m_ctx.view->setText(MainControl::lblAutoSplit,
                            s.LimitLenSize == 1 ? QStringLiteral("A-Split") : QString());
        m_ctx.view->setText(MainControl::lblSilDetect,
                            s.UseSoundActiv == 1 ? QStringLiteral("S-Activ") : QString());
    }
    UpdateSettingsCaption();
    SaveOptions();
    m_controls.view().hideDialog();
}

void RecordSettings::SaveOptions() {
    const RecorderState& s = m_ctx.state;
    if (m_ctx.view)
        m_ctx.view->setText(MainControl::lblMlength,
                            s.mSpecify
                                ? hoursMinutesSeconds(s.mRecordHrs, s.mRecordMin, s.mRecordSec)
                                : QStringLiteral("Unlimited"));
    // The qualified name is required: inside the class, the member of the same name hides the free
    // function. The store is written even when there is no main window.
    sonvale::SaveOptions(s, m_ctx.store);
}

} // namespace sonvale
