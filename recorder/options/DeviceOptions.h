#pragma once

#include "OptionsControls.h"
#include "ports/RecorderContext.h"

#include <vector>

namespace sonvale {

// The recording device, its input source and the record volume, with the level check's
// Preview / Auto Set / Go and the desktop's volume control.
class DeviceOptions {
public:
    // An input as the dialog offers it: its device's place in the device list and its own
    // place in that device's input list.
    struct OfferedInput {
        int device = 0;
        int input = 0;
        QString deviceName;
        QString name;
    };

    DeviceOptions(RecorderContext& context, OptionsControls& controls);

    // The device list from the engine, then the remembered device chosen.
    void fillDevices();
    // The server's devices changed: both lists again, keeping the chosen device and source
    // where they still exist; during a recording once it has ended.
    void devicesChanged();
    // A recording began or ended. While it runs the lists are closed to changes: the stream
    // stays on the input it began with, so the lists must go on showing that input.
    void recordingChanged();
    // The first devices came (the server started after the recorder): both lists filled,
    // the remembered device and input chosen as at start-up.
    void devicesArrived();

    // slRecVol's value changed (or the mouse took or released it): RecVol follows, and the
    // engine too unless the mouse still holds the slider.
    void SetRecVolPercentNcaption();
    void slRecVol_MouseDown();
    void slRecVol_MouseUp();

    static QString percentText(int sliderValue);

    // Every input of every device the dialog lists, in the dialog's order; the engine's
    // choice is left as it was.
    std::vector<OfferedInput> offeredInputs();
    // The same from an engine of its own, which ends on that device and input.
    static std::vector<OfferedInput> offeredInputs(AudioRecord& record, int device, int input);
    // Chooses that device and input in the dialog, as the user would; false when the dialog
    // is not loaded or offers it no more.
    bool choose(const OfferedInput& input);

    // True while the dialog loads: a device without inputs is not worth a message then.
    bool loading = false;

private:
    void cboDevices_Click();
    void cboInputSources_Click();
    void fillSources(const QString& preferredSource);
    // The main window says what records.
    void showRecordedInput(const QString& name);
    QStringList usableDeviceNames(AudioRecord& record) const;
    void cmdPlayVol_Click();
    void lockListsWhileRecording();

    RecorderContext& m_ctx;
    OptionsControls& m_controls;
    bool m_recVolDragging = false;
    bool m_devicesChangedWhileRecording = false;
};

} // namespace sonvale
