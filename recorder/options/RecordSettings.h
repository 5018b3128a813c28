#pragma once

#include "ports/RecorderContext.h"

namespace sonvale {

// The options dialog's behaviour that recording relies on: the manual length chosen at
// load, and the record volume slider's action.
class RecordSettings {
public:
    static constexpr int kUnlimitedSeconds = 77223853;

    explicit RecordSettings(RecorderContext& context) : m_ctx(context) {}

    // The dialog's load as far as recording needs it: the manual length (the three lists,
    // then Unlimited), the file name box and the record volume slider.
    void Load();
    // slRecVol's value changed (or the mouse took or released it): RecVol follows, and the
    // engine too unless the mouse still holds the slider. Returns the percent caption.
    QString SetRecVolPercentNcaption(int sliderValue);
    void setRecVolDragging(bool dragging) { m_recVolDragging = dragging; }

    static QString percentText(int sliderValue);

private:
    void loadManualLength();

    RecorderContext& m_ctx;
    bool m_recVolDragging = false;
};

} // namespace sonvale
