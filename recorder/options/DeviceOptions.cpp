#include "DeviceOptions.h"
#include "ports/MainView.h"
#include "recording/LevelCheck.h"

#include <cmath>
#include <utility>

namespace sonvale {

namespace {

constexpr auto kDevices = OptionsControl::cboDevices;
constexpr auto kSources = OptionsControl::cboInputSources;
constexpr auto kRecVol = OptionsControl::slRecVol;

const QString kNoSourcesTitle =
    QStringLiteral("Select different Recording Device or Enable Input Sources");
const QString kNoSourcesText = QStringLiteral(
    "No input sources available from the selected sound-card.\r\n\r\n"
    "The problem might be that the device was unplugged or switched off in the sound settings"
    "\r\nor that the sound server (PulseAudio or PipeWire) stopped.\r\n\r\n"
    "Please open Options and select your sound-card as the Recording Device.\r\n\r\n"
    "If the input sources are still missing, open Help and read Troubleshooting. Check that the "
    "device's profile is not Off in your desktop's sound settings.");

const QString kSoundControlTitle = QStringLiteral("Sound Control Error...");
const QString kSoundControlText = QStringLiteral(
    "This button launches the desktop's volume control: PulseAudio Volume Control (pavucontrol) "
    "or another mixer.\r\n"
    "Sorry, the recorder could not open it automatically.\r\n\r\n"
    "Please open your desktop's sound settings to select outputs and set the volume levels, or "
    "install pavucontrol.");

// The desktop's volume controls, the sound server's own first; each is started by its
// name on PATH with no arguments, never through a shell.
const QStringList kVolumeControls{QStringLiteral("pavucontrol"), QStringLiteral("pavucontrol-qt"),
                                  QStringLiteral("pwvucontrol"),
                                  QStringLiteral("mate-volume-control"), QStringLiteral("kmix")};

} // namespace

DeviceOptions::DeviceOptions(RecorderContext& context, OptionsControls& controls)
    : m_ctx(context), m_controls(controls) {
    // The actions hold this object's address, so it must stay in place for as long as the controls
    // can run them.
    m_controls.on(kDevices, [this] { cboDevices_Click(); });
    m_controls.on(kSources, [this] { cboInputSources_Click(); });
    m_controls.on(kRecVol, [this] { SetRecVolPercentNcaption(); });
    m_controls.on(OptionsControl::optPreviewLvl, [this] { m_ctx.state.PreviewLvl = true; });
    m_controls.on(OptionsControl::optAutoSetLvl, [this] {
        // Auto Set also clears LevelSetDone; Preview leaves it as it stands.
        m_ctx.state.PreviewLvl = false;
        m_ctx.state.LevelSetDone = false;
    });
    m_controls.on(OptionsControl::cmdGo, [this] { startLevelCheck(m_ctx, false); });
    m_controls.on(OptionsControl::cmdPlayVol, [this] { cmdPlayVol_Click(); });
}

// Selects each device in turn to ask about it, which leaves the engine on the last one tried, so
// the wanted device has to be selected again afterwards. The count itself is included: with 2
// devices, indexes 0, 1 and 2 are tried.
QStringList DeviceOptions::usableDeviceNames(AudioRecord& record) const {
    QStringList names;
    const int devices = record.DeviceCount();
    for (int i = 0; i <= devices; ++i) {
        record.SelectDevice(i);
        if (record.DeviceUsable())
            names << record.DeviceName();
    }
    return names;
}

void DeviceOptions::fillDevices() {
    AudioRecord& record = *m_ctx.engine.record;
    OptionsView& view = m_controls.view();
    if (record.DeviceCount() < 1) {
        view.fillList(kDevices, {QStringLiteral("No devices found")});
        view.setListIndex(kDevices, 0);
        return;
    }
    view.fillList(kDevices, usableDeviceNames(record));
    m_controls.select(kDevices, m_ctx.state.RecDevIndex);
    lockListsWhileRecording();
}

void DeviceOptions::devicesChanged() {
    if (!m_controls.attached())
        return;
    // A list refilled under a running recording could move the engine to another device.
    if (m_ctx.state.IsRecording) {
        m_devicesChangedWhileRecording = true;
        return;
    }
    AudioRecord& record = *m_ctx.engine.record;
    OptionsView& view = m_controls.view();
    const QString device = view.listText(kDevices);
    const QString source = view.listText(kSources);
    const QStringList names = record.DeviceCount() < 1 ? QStringList() : usableDeviceNames(record);
    if (names.isEmpty()) {
        view.fillList(kDevices, {QStringLiteral("No devices found")});
        view.setListIndex(kDevices, 0);
        view.fillList(kSources, {});
        return;
    }
    view.fillList(kDevices, names);
    // The device may have moved in the list; where it is gone, the server's default.
    const int position = std::max(0, static_cast<int>(names.indexOf(device)));
    view.setListIndex(kDevices, position);
    m_ctx.state.RecDevIndex = position;
    record.SelectDevice(position);
    m_ctx.state.RecDevName = record.DeviceName();
    fillSources(source);
}

void DeviceOptions::recordingChanged() {
    if (!m_ctx.state.IsRecording && std::exchange(m_devicesChangedWhileRecording, false))
        devicesChanged();
    lockListsWhileRecording();
}

void DeviceOptions::lockListsWhileRecording() {
    if (!m_controls.attached())
        return;
    const bool open = !m_ctx.state.IsRecording;
    m_controls.view().setEnabled(kDevices, open);
    m_controls.view().setEnabled(kSources, open);
}

void DeviceOptions::devicesArrived() {
    if (!m_controls.attached())
        return;
    loading = true; // a device without inputs is not worth a message now either
    fillDevices();
    fillSources(QString());
    // Chosen even where the list already stood there: the volume shown is the input's.
    cboInputSources_Click();
    loading = false;
}

void DeviceOptions::cboDevices_Click() {
    m_ctx.state.RecDevIndex = m_controls.view().listIndex(kDevices);
    m_ctx.engine.record->SelectDevice(m_ctx.state.RecDevIndex);
    m_ctx.state.RecDevName = m_ctx.engine.record->DeviceName();
    fillSources(QString());
}

// The engine's sources are numbered from 1 and the list from 0, so RecSourceIndex 3 means position
// 2. A preferred source found by name wins over that number; an empty name leaves the number to
// decide. The loop ends with the last source selected on the engine; when the final select changes
// the list, cboInputSources_Click stores and selects the chosen one.
void DeviceOptions::fillSources(const QString& preferredSource) {
    AudioRecord& record = *m_ctx.engine.record;
    OptionsView& view = m_controls.view();
    const int sources = record.SourceCount();
    if (sources <= 0) {
        view.fillList(kSources, {QStringLiteral("None available")});
        m_controls.select(kSources, 0);
        if (!loading)
            m_ctx.platform.messages.show(kNoSourcesTitle, kNoSourcesText, MessageIcon::Warning);
        return;
    }
    QStringList names;
    for (int i = 1; i <= sources; ++i) {
        record.SelectSource(i);
        names << record.SourceName();
    }
    view.fillList(kSources, names);
    int position = m_ctx.state.RecSourceIndex - 1;
    if (const int named = static_cast<int>(names.indexOf(preferredSource));
        !preferredSource.isEmpty() && named >= 0)
        position = named;
    // A remembered input past the end of this device's list: its first input, so the list
    // and the engine agree on what records.
    if (position < 0 || position >= names.size())
        position = 0;
    m_controls.select(kSources, position);
}

void DeviceOptions::cboInputSources_Click() {
    AudioRecord& record = *m_ctx.engine.record;
    m_ctx.state.RecSourceIndex = m_controls.view().listIndex(kSources) + 1;
    if (record.SourceCount() <= 0) {
        showRecordedInput(QString());
        return; // "None available": nothing on the engine to choose
    }
    record.SelectSource(m_ctx.state.RecSourceIndex);
    record.SetSourceSelected(true);
    m_ctx.state.RecSourceName = record.SourceName();
    showRecordedInput(m_ctx.state.RecSourceName);
    m_controls.setSlider(kRecVol, record.SourceVolume());
}

void DeviceOptions::showRecordedInput(const QString& name) {
    if (m_ctx.view)
        m_ctx.view->setText(MainControl::lblRecInput, name);
}

QString DeviceOptions::percentText(int sliderValue) {
    // Rounds to four decimals, then cuts to a whole percent: 65535 gives 100, and 19000 (0.2899)
    // gives 28. The tiny addition keeps whole percents from falling one short: 19005 rounds to
    // 0.29, and 0.29 * 100 is just under 29 in a double.
    const double ratio = std::round(sliderValue / 65535.0 * 10000.0) / 10000.0;
    return QString::number(static_cast<int>(std::floor(ratio * 100.0 + 1e-9)));
}

void DeviceOptions::SetRecVolPercentNcaption() {
    OptionsView& view = m_controls.view();
    const int value = view.sliderValue(kRecVol);
    view.setText(OptionsControl::lblVolPerc, percentText(value));
    m_ctx.state.RecVol = value;
    if (!m_recVolDragging)
        m_ctx.engine.record->SetSourceVolume(value);
}

void DeviceOptions::slRecVol_MouseDown() {
    m_recVolDragging = true;
    SetRecVolPercentNcaption();
}

void DeviceOptions::slRecVol_MouseUp() {
    // Cleared first, so that the call below sends the final value to the engine; while the mouse
    // held the slider, only the label and RecVol followed.
    m_recVolDragging = false;
    SetRecVolPercentNcaption();
}

std::vector<DeviceOptions::OfferedInput> DeviceOptions::offeredInputs() {
    return offeredInputs(*m_ctx.engine.record, m_ctx.state.RecDevIndex, m_ctx.state.RecSourceIndex);
}

std::vector<DeviceOptions::OfferedInput>
DeviceOptions::offeredInputs(AudioRecord& record, int selectedDevice, int selectedInput) {
    std::vector<OfferedInput> offered;
    const int devices = record.DeviceCount();
    int position = 0;
    // As the lists are filled: the dialog's device list holds the usable devices only.
    for (int device = 0; device <= devices; ++device) {
        record.SelectDevice(device);
        if (!record.DeviceUsable())
            continue;
        const QString deviceName = record.DeviceName();
        const int inputs = record.SourceCount();
        for (int input = 1; input <= inputs; ++input) {
            record.SelectSource(input);
            offered.push_back({position, input, deviceName, record.SourceName()});
        }
        ++position;
    }
    record.SelectDevice(selectedDevice);
    record.SelectSource(selectedInput);
    return offered;
}

bool DeviceOptions::choose(const OfferedInput& input) {
    if (!m_controls.attached())
        return false;
    OptionsView& view = m_controls.view();
    m_controls.select(kDevices, input.device);
    if (view.listIndex(kDevices) != input.device || view.listText(kDevices) != input.deviceName)
        return false;
    m_controls.select(kSources, input.input - 1);
    return view.listIndex(kSources) == input.input - 1 && view.listText(kSources) == input.name;
}

void DeviceOptions::cmdPlayVol_Click() {
    if (!m_ctx.platform.desktop.startFirstProgram(kVolumeControls))
        m_ctx.platform.messages.show(kSoundControlTitle, kSoundControlText, MessageIcon::None);
}

} // namespace sonvale
