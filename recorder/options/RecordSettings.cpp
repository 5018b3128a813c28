#include "RecordSettings.h"

#include "ports/OptionsView.h"

#include <cmath>

namespace sonvale {

void RecordSettings::Load() {
    loadManualLength();
    if (m_ctx.options) {
        m_ctx.options->setOutFileText(m_ctx.state.OutFileName);
        m_ctx.options->setRecordVolume(m_ctx.state.RecVol);
    }
}

void RecordSettings::loadManualLength() {
    RecorderState& s = m_ctx.state;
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
    m_ctx.state.RecVol = sliderValue;
    if (!m_recVolDragging && m_ctx.engine.record)
        m_ctx.engine.record->SetSourceVolume(sliderValue);
    return percentText(sliderValue);
}

} // namespace sonvale
