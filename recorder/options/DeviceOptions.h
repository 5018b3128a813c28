#pragma once

#include "OptionsControls.h"
#include "ports/RecorderContext.h"

namespace sonvale {

// The recording device, its input source and the record volume, with the level check's
// Preview / Auto Set / Go and the desktop's volume control.
class DeviceOptions {
public:
    DeviceOptions(RecorderContext& context, OptionsControls& controls);

    // The device list from the engine, then the remembered device chosen.
    void fillDevices();
    // The server's devices changed: both lists again, keeping the chosen device and source
    // where they still exist.
    void devicesChanged();

    // slRecVol's value changed (or the mouse took or released it): RecVol follows, and the
    // engine too unless the mouse still holds the slider.
    void SetRecVolPercentNcaption();
    void slRecVol_MouseDown();
    void slRecVol_MouseUp();

    static QString percentText(int sliderValue);

    // True while the dialog loads: a device without inputs is not worth a message then.
    bool loading = false;

private:
    void cboDevices_Click();
    void cboInputSources_Click();
    void fillSources(const QString& preferredSource);
    QStringList usableDeviceNames(AudioRecord& record) const;
    void cmdPlayVol_Click();

    RecorderContext& m_ctx;
    OptionsControls& m_controls;
    bool m_recVolDragging = false;
};

} // namespace sonvale
