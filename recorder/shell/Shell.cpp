/*
 * Brings the recorder up and takes it down again. LoadFace creates the engine, loads the settings
 * into the shared state and fills the window; LoadDevices relies on both to choose a device and an
 * input. If there is no device, a timer keeps asking until one appears. On the way out QueryUnload
 * only stops what is running and leaves the shutdown to Unload, while EndSession does both. Unload
 * saves the settings and then destroys the engine, and m_unloaded keeps it from running twice.
 */
#include "Shell.h"

#include "ports/MainView.h"
#include "recording/Recorder.h"
#include "schedule/ScheduleModel.h"
#include "schedule/ScheduleText.h"
#include "state/SettingsStore.h"
#include "text/TextForms.h"

#include <QStringList>

#include <algorithm>

namespace sonvale {

namespace {

const QString kNoSoundCardTitle = QStringLiteral("Sound-card not detected!");
const QString kNoSoundCardText = QStringLiteral(
    "No sound-card recording devices were able to be detected on your system.\n\n"
    "Please open Help and read ''Troubleshooting''.\n\n"
    "The recorder finds its devices through the sound server, PulseAudio or PipeWire (with its "
    "PulseAudio service): check that it runs for you, with ''pactl info'' in a terminal.\n\n"
    "As soon as the sound server offers a device, the recorder takes it, without a restart.");

const QString kNoSourcesTitle =
    QStringLiteral("Select different Recording Device or Enable Input Sources");
const QString kNoSourcesText = QStringLiteral(
    "No input sources available from the selected sound-card.\n"
    "\n"
    "The problem might be that the device was unplugged or switched off in the sound settings\n"
    "or that the sound server (PulseAudio or PipeWire) stopped.\n"
    "\n"
    "Please open Options and select your sound-card as the Recording Device.\n"
    "\n"
    "If the input sources are still missing, open Help and read Troubleshooting. Check that the "
    "device's profile is not Off in your desktop's sound settings.");

} // namespace

Shell::Shell(RecorderContext& context, Recorder& recorder, EngineFactory engineFactory)
    : m_ctx(context), m_recorder(recorder), m_engineFactory(std::move(engineFactory)) {}

// Tries the words in list order, not in the order they stand in the name, and stores the one-based
// position of the first that occurs, or 0 for none. "Master Stereo" is matched by Stereo at index
// 7, so the hit becomes 8.
void Shell::FindMixSource() {
    static const QStringList kMixWords = {QStringLiteral("Stereo"), QStringLiteral("Loopback"),
                                          QStringLiteral("Master"), QStringLiteral("Wave Out"),
                                          QStringLiteral("What"),   QStringLiteral("All")};
    m_mixSourceHit = 0;
    for (const QString& word : kMixWords) {
        const auto at = m_sourceNameUnderTest.indexOf(word, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            m_mixSourceHit = static_cast<int>(at) + 1;
            return;
        }
    }
}

void Shell::selectRecordedSource(int index) {
    AudioRecord& record = *m_ctx.engine.record;
    // Selecting comes first because the calls after it take no index and work on the selected
    // source. The name is read back into the state so that a later set-up can look for it.
    record.SelectSource(index);
    record.SetSourceSelected(true);
    record.SetSourceVolume(m_ctx.state.RecVol);
    m_ctx.state.RecSourceName = record.SourceName();
    m_ctx.view->setText(MainControl::lblRecInput, m_ctx.state.RecSourceName);
}

// Expects the device to be selected already. A device without inputs leaves the remembered input
// and FirstRun as they were, so a later set-up can still use them.
void Shell::setUpSelectedDeviceSource() {
    RecorderState& s = m_ctx.state;
    AudioRecord& record = *m_ctx.engine.record;
    if (record.SourceCount() < 1) {
        m_ctx.view->setText(MainControl::lblRecInput, QString());
        m_ctx.platform.messages.show(kNoSourcesTitle, kNoSourcesText, MessageIcon::Warning);
        return;
    }
    if (!s.FirstRun) {
        // The name goes before the stored index, since an input may have changed its place. The
        // search moves the selection as it goes, so the final choice is selected again below. An
        // empty name skips the loop and leaves the stored index to decide.
        const auto findByName = [&] {
            const int sources = record.SourceCount();
            for (int j = 1; j <= sources && !s.RecSourceName.isEmpty(); ++j) {
                record.SelectSource(j);
                if (record.SourceName() == s.RecSourceName) {
                    s.RecSourceIndex = j;
                    return true;
                }
            }
            return false;
        };
        // An application that plays nothing yet is listed once the device is told of it.
        if (!findByName() && !s.RecSourceName.isEmpty() && record.OfferInput(s.RecSourceName))
            findByName();
        // Counted afresh, because offering the input may have changed the list.
        const int sources = record.SourceCount();
        // An input past the end of this device's list: its first, as the dialog shows it.
        if (s.RecSourceIndex < 1 || s.RecSourceIndex > sources)
            s.RecSourceIndex = 1;
        selectRecordedSource(s.RecSourceIndex);
        return;
    }
    // The first start takes the chosen input's volume as it is on the sound server instead
    // of imposing a default on it: starting the program changes nothing for other programs.
    bool found = false;
    const int sources = record.SourceCount();
    // Stops at the first input whose name FindMixSource recognises. That input stays selected, so
    // the name and volume read after the loop are its own.
    for (int j = 1; j <= sources && !found; ++j) {
        record.SelectSource(j);
        m_sourceNameUnderTest = record.SourceName();
        FindMixSource();
        if (m_mixSourceHit > 0) {
            s.RecSourceIndex = j;
            record.SetSourceSelected(true);
            found = true;
        }
    }
    // With no such name in the list, the index already in the state is taken.
    if (!found) {
        record.SelectSource(s.RecSourceIndex);
        record.SetSourceSelected(true);
    }
    s.RecSourceName = record.SourceName();
    m_ctx.view->setText(MainControl::lblRecInput, s.RecSourceName);
    // Keeps the stored volume within 0 to 65535: a reading of 70000 would be stored as 65535.
    s.RecVol = std::clamp(record.SourceVolume(), 0, 65535);
    // From now on a set-up goes by the remembered input and applies the stored volume.
    s.FirstRun = false;
}

void Shell::setUpRecordingDevice() {
    AudioRecord& record = *m_ctx.engine.record;
    const int devices = record.DeviceCount();
    if (devices < 1) {
        m_ctx.platform.messages.show(kNoSoundCardTitle, kNoSoundCardText, MessageIcon::Warning);
        waitForDevices();
        return;
    }
    setUpRememberedDevice(devices);
}

void Shell::setUpRememberedDevice(int devices) {
    RecorderState& s = m_ctx.state;
    AudioRecord& record = *m_ctx.engine.record;
    // By its name, wherever it is in the list now; a file without names by its place.
    for (int i = 0; i <= devices; ++i) {
        // Place 0 is the server's default, ahead of the listed devices, which is why the bound is
        // inclusive: with 2 devices, places 0, 1 and 2 are tried.
        record.SelectDevice(i);
        if (!record.DeviceUsable())
            continue;
        const bool remembered = s.RecDevName.isEmpty() ? record.SelectedDevice() == s.RecDevIndex
                                                       : record.DeviceName() == s.RecDevName;
        // Both index and name are refreshed, so settings that held only a place gain a name for
        // the next search.
        if (remembered) {
            s.RecDevIndex = record.SelectedDevice();
            s.RecDevName = record.DeviceName();
            setUpSelectedDeviceSource();
            return;
        }
    }
    // The remembered device is gone (unplugged since): the server's default records, and the
    // lists, the volume and the recording all speak of it.
    s.RecDevIndex = 0;
    record.SelectDevice(0);
    s.RecDevName = record.DeviceName();
    s.RecSourceName.clear(); // that device's own inputs: by the remembered place
    setUpSelectedDeviceSource();
}

void Shell::waitForDevices() {
    // Started before the sound server (at log-in, say): the server is asked again now and
    // then, and its devices are taken when it comes, without the message again.
    if (!m_deviceWait) {
        // Made once and kept; later calls only switch it on again.
        m_deviceWait = m_ctx.platform.timers.create(kDeviceWaitMs);
        m_deviceWait->onTimeout = [this] { lookForDevices(); };
    }
    m_deviceWait->setEnabled(true);
}

void Shell::lookForDevices() {
    // Unload destroys the record object, so a tick that comes later must stop here before using
    // it.
    if (m_unloaded || !m_ctx.engine.record) {
        m_deviceWait->setEnabled(false);
        return;
    }
    const int devices = m_ctx.engine.record->DeviceCount();
    if (devices < 1)
        return;
    // Switched off before the set-up, which may show a message, so that no further tick starts a
    // second set-up meanwhile.
    m_deviceWait->setEnabled(false);
    setUpRememberedDevice(devices);
    if (devicesArrived)
        devicesArrived();
}

void Shell::showStatusLabels() {
    const RecorderState& s = m_ctx.state;
    MainView& view = *m_ctx.view;
    view.setText(MainControl::lblAutoSplit,
                 s.LimitLenSize == 1 ? QStringLiteral("A-Split") : QString());
    view.setText(MainControl::lblSilDetect,
                 s.UseSoundActiv == 1 ? QStringLiteral("S-Activ") : QString());
    view.setText(MainControl::lblMlength,
                 s.mSpecify ? hoursMinutesSeconds(s.mRecordHrs, s.mRecordMin, s.mRecordSec)
                            : QStringLiteral("Unlimited"));
}

void Shell::LoadFace() {
    RecorderState& s = m_ctx.state;
    MainView& view = *m_ctx.view;

    // The engine must exist before LoadDevices runs, which uses the record object without checking
    // for null.
    m_ctx.engine = m_engineFactory();
    if (engineCreated)
        engineCreated();
    view.display().SetPointCount(256);
    // Needed before the load, which is handed this root and today's date.
    s.SystemDriveRoot = m_ctx.platform.disk.systemDriveRoot();
    const QDateTime now = m_ctx.platform.clock.now();
    loadSettings(s, m_ctx.store, {s.SystemDriveRoot, schedule::startDateText(now.date())});
    view.moveToTwips(s.SaveTop, s.SaveLeft);

    showStatusLabels();
    view.setText(MainControl::lblMainSchedStatus,
                 s.AutoRecScheduled ? scheduleStatusText(s, m_ctx.platform.clock.locale())
                                    : QStringLiteral("Auto - not scheduled"));

    s.ShownHours = s.ShownMinutes = s.ShownSeconds = 0;
    view.setText(MainControl::lblElapsedTime, hoursMinutesSeconds(0, 0, 0));
    s.WrittenSeconds = 0;
    s.TotalSeconds = 0;

    view.setText(MainControl::lblFileName, QString());
    view.setText(MainControl::lblPlayFilename, QString());
    view.setText(MainControl::lblTotPlayTime, QString());
    m_recorder.showLamp(false);

    // Must follow the load, because OutLoc is one of the state's values and the free space is
    // looked up for this root.
    s.OutputDriveRoot = s.OutLoc;
    s.RecordedMB = 0;
    // If the disk gives no figure, FreeBytes keeps its earlier value and the label shows that.
    if (const auto free = m_ctx.platform.disk.freeBytes(s.OutputDriveRoot))
        s.FreeBytes = *free;
    view.setText(MainControl::lblRecStatus, diskStatusText(s.RecordedMB, s.FreeBytes));

    view.setToolTipsShown(s.ShowToolTips, s.MinToSysTray);

    s.IsRecording = false;
    s.IsPlaying = false;
    s.IsPaused = false;
}

bool Shell::LoadDevices() {
    if (m_devicesLoaded || m_unloaded)
        return false;
    // Set before the work, so a call arriving during the set-up returns false. It stays set even
    // when no device was found; the timer then takes over the search.
    m_devicesLoaded = true;
    RecorderState& s = m_ctx.state;
    setUpRecordingDevice();

    AudioRecord& record = *m_ctx.engine.record;
    record.SetSoundActivation(s.UseSoundActiv == 1);
    record.SetActivationMode(1);
    record.SetAttackLevel(s.AttackDB);
    record.SetReleaseTime(s.ReleaseMS * 100);
    record.SetReleaseLevel(s.ReleaseDB);

    // These hooks run after the device set-up, so they can read the chosen device and input from
    // the state.
    if (loadOptionsDialog)
        loadOptionsDialog();
    if (updateSettingsCaption)
        updateSettingsCaption();
    // Settings that could not be used are told where the user looks, not only on a terminal.
    if (const QString notice = m_ctx.store.notice(); !notice.isEmpty())
        m_ctx.view->showStartupNotice(notice, m_ctx.store.warning());
    return true;
}

bool Shell::QueryUnload() {
    // One close is enough: a recording is stopped here, which finishes its file before the
    // program goes on to end.
    if (m_ctx.state.IsRecording)
        m_recorder.cmdStopMan_Click();
    // The engine is asked directly instead of relying on IsRecording, so one that still runs is
    // stopped too.
    if (m_ctx.engine.record && m_ctx.engine.record->IsRunning())
        m_ctx.engine.record->Stop();
    if (m_playback && m_playback->isPlaying())
        m_playback->stopPlayback();
    return true;
}

void Shell::imgCloseX_Click() {
    m_ctx.view->requestClose();
}

void Shell::mnuExit_Click() {
    // The recording is ended and the tray icon removed before the window is asked to close.
    if (m_ctx.state.IsRecording)
        m_recorder.cmdStopMan_Click();
    if (removeTrayIcon)
        removeTrayIcon();
    m_ctx.view->requestClose();
}

// Goes straight to Unload without a close request, so no window has a say. A call after shutdown
// returns at once.
void Shell::EndSession() {
    RecorderState& s = m_ctx.state;
    if (m_unloaded)
        return;
    if (s.IsRecording)
        m_recorder.RecordSTOP();
    if (m_ctx.engine.record && m_ctx.engine.record->IsRunning())
        m_ctx.engine.record->Stop();
    if (m_playback && m_playback->isPlaying())
        m_playback->stopPlayback();
    Unload();
}

void Shell::saveExitSettings() {
    RecorderState& s = m_ctx.state;
    // Without a normal position to report, the previously saved one is kept.
    if (const auto position = m_ctx.view->normalPositionTwips()) {
        s.SaveTop = position->y();
        s.SaveLeft = position->x();
    }
    writeSettings(s, m_ctx.store, exitKeys());
    m_ctx.store.flush();
}

// After Unload the exit settings are already written, so a late checkpoint does nothing.
void Shell::SaveCheckpoint() {
    if (!m_unloaded)
        saveExitSettings();
}

void Shell::Unload() {
    if (m_unloaded)
        return;
    // Set first, so a call that comes back here from the steps below returns at once.
    m_unloaded = true;
    saveExitSettings();

    // The settings are already on their way to the store by now. The empty pointer left behind is
    // what the other methods test before they touch the engine.
    m_ctx.engine.record.reset();
    m_ctx.engine.player.reset();
    m_ctx.engine.file.reset();
    m_ctx.engine.encoder.reset();
    m_ctx.platform.sleep.release();

    if (unloadOtherWindows)
        unloadOtherWindows();
}

} // namespace sonvale
