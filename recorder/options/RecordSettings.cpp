#include "RecordSettings.h"

#include <cmath>

namespace sonvale {

void RecordSettings::Load(OptionsView& dialog) {
    loadManualLength();
    dialog.setOutFileText(m_state.OutFileName);
    dialog.setRecordVolume(m_state.RecVol);
}

void RecordSettings::loadManualLength() {
    RecorderState& s = m_state;
    s.mLenTotSec = s.mRecordHrs * 3600 + s.mRecordMin * 60 + s.mRecordSec;
    if (s.mUnlimited) {
        s.mSpecify = false;
        s.mLenTotSec = kUnlimitedSeconds;
    }
}

QString RecordSettings::percentText(int sliderValue) {
    const double ratio = std::round(sliderValue / 65535.0 * 10000.0) / 10000.0;
    return QString::number(static_cast<int>(std::floor(ratio * 100.0 + 1e-9)));
}

QString RecordSettings::SetRecVolPercentNcaption(int sliderValue) {
    m_state.RecVol = sliderValue;
    if (!m_recVolDragging && m_engine.record)
        m_engine.record->SetSourceVolume(sliderValue);
    return percentText(sliderValue);
}

} // namespace sonvale
