/*
 * Handles each engine tick: sets the meter, steps the record volume towards the target and, while
 * recording, counts ticks without new samples to split on silence. The tick period is chosen again
 * first, since the settings behind it can change between ticks. LevelSetDone switches the volume
 * stepping: Preview sets it, Go clears it, and reaching the target sets it again.
 */
#include "RecordMonitor.h"

#include "LengthCheck.h"
#include "LevelCheck.h"
#include "ports/MainView.h"
#include "ports/OptionsView.h"

#include <cmath>

namespace sonvale {

int RecordMonitor::meanLevel(int left, int right) {
    return static_cast<int>(std::nearbyint((left + right) / 2.0));
}

void RecordMonitor::setWatched(bool watched) {
    m_watched = watched;
    choosePace();
}

void RecordMonitor::choosePace() {
    if (!m_ctx.engine.record)
        return;
    const RecorderState& s = m_ctx.state;
    const bool countsTicks =
        (s.UseSoundActiv == 1 && s.CrNewFile) || (!s.PreviewLvl && !s.LevelSetDone);
    // 0: as often as capture runs.
    m_ctx.engine.record->SetTimerPeriod(m_watched || countsTicks ? 0 : kUnwatchedTimerMs);
}

void RecordMonitor::Timer(qint64 currentSamples, int levelLeft, int levelRight) {
    RecorderState& s = m_ctx.state;
    choosePace();
    AudioRecord& record = *m_ctx.engine.record;
    AudioDisplay2& display = m_ctx.view->display();
    const DisplayData points = record.GetDisplayArray(display.PointCount());
    if (!s.IsPaused)
        display.DrawArray(points);

    const int level = meanLevel(levelLeft, levelRight);
    if (m_ctx.options)
        m_ctx.options->setLevelMeter(level);
    if (!s.PreviewLvl && !s.LevelSetDone)
        stepRecordLevel(level);

    if (!s.IsRecording)
        return;
    if (!s.IsPaused && s.UseSoundActiv == 1 && s.CrNewFile) {
        if (s.LastSampleCount == currentSamples) {
            ++m_stallTicks;
            // The 36th unchanged tick in a row splits; the flag then keeps the same silence from
            // splitting again until the count moves.
            if (m_stallTicks > kStallLimit && !m_silenceSplitDone) {
                m_silenceSplitDone = true;
                m_lengthCheck.RecordSTOPautoSplit();
            }
        } else {
            m_stallTicks = 0;
            m_silenceSplitDone = false;
        }
    }
    // Zero is not stored: the -1 from startFileCounters stays until the first sample, so a slow
    // start does not count as silence.
    if (currentSamples > 0)
        s.LastSampleCount = currentSamples;
}

void RecordMonitor::stepRecordLevel(int level) {
    if (!m_ctx.options)
        return;
    OptionsView& options = *m_ctx.options;
    const int volume = options.recordVolume();
    if (level == kTargetLevel) {
        m_ctx.state.LevelSetDone = true;
    } else if (level < kTargetLevel) {
        // From 65035 the last step up gives 65535; from 65036 on the volume stays put.
        if (volume < 65536 - kVolumeStep)
            options.setRecordVolume(volume + kVolumeStep);
    } else if (volume >= kVolumeStep) {
        options.setRecordVolume(volume - kVolumeStep);
    }
}

void RecordMonitor::cmdPreview_Click() {
    startLevelCheck(m_ctx, true);
}

void RecordMonitor::cmdGo_Click() {
    startLevelCheck(m_ctx, false);
}

} // namespace sonvale
