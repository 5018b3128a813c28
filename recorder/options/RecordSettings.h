#pragma once

#include "shell/RecorderContext.h"

namespace sonvale {

// The options dialog's behaviour that recording relies on: the manual length chosen at
// load, and the record volume slider's action.
class RecordSettings {
public:
    static constexpr int kUnlimitedSeconds = 77223853;

    explicit RecordSettings(RecorderContext& context) : m_ctx(context) {}

    // The manual-length part of the dialog's load: the three lists, then Unlimited.
    void loadManualLength();
    // slRecVol's value changed (or the mouse took or released it): RecVol follows, and the
    // engine too unless the mouse still holds the slider. Returns the percent caption.
    QString SetRecVolPercentNcaption(int sliderValue);
    void setRecVolDragging(bool dragging) { m_recVolDragging = dragging; }

    static QString percentText(int sliderValue);

private:
    RecorderContext& m_ctx;
    bool m_recVolDragging = false;
};

} // namespace sonvale
