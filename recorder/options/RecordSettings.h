#pragma once

#include "engine/AudioEngine.h"
#include "ports/OptionsView.h"
#include "state/RecorderState.h"

namespace sonvale {

// The options dialog's behaviour that recording relies on: the manual length chosen at
// load, and the record volume slider's action.
class RecordSettings {
public:
    static constexpr int kUnlimitedSeconds = 77223853;

    // The engine's objects are made at start-up, after this; they are read when used.
    RecordSettings(RecorderState& state, EngineObjects& engine) : m_state(state), m_engine(engine) {}

    // The dialog's load as far as recording needs it: the manual length (the three lists,
    // then Unlimited), the file name box and the record volume slider.
    void Load(OptionsView& dialog);
    // slRecVol's value changed (or the mouse took or released it): RecVol follows, and the
    // engine too unless the mouse still holds the slider. Returns the percent caption.
    QString SetRecVolPercentNcaption(int sliderValue);
    void setRecVolDragging(bool dragging) { m_recVolDragging = dragging; }

    static QString percentText(int sliderValue);

private:
    void loadManualLength();

    RecorderState& m_state;
    EngineObjects& m_engine;
    bool m_recVolDragging = false;
};

} // namespace sonvale
