#pragma once

#include "ports/RecorderContext.h"

namespace sonvale {

class LengthCheck;

// What each tick of the running recorder feeds: the sound display, the level meter, the
// automatic record level and the sound-activated split; and the Preview button.
class RecordMonitor {
public:
    static constexpr int kTargetLevel = 80;
    static constexpr int kVolumeStep = 500;
    static constexpr int kStallLimit = 35;
    // The engine's Timer while nobody watches the display or the meter.
    static constexpr int kUnwatchedTimerMs = 1000;

    RecordMonitor(RecorderContext& context, LengthCheck& lengthCheck)
        : m_ctx(context), m_lengthCheck(lengthCheck) {}

    void Timer(qint64 currentSamples, int levelLeft, int levelRight);
    // Whether anybody sees the display and the meter (the main window or the options
    // dialog on the screen). Unseen, they need no ticks; sound activation's silence split and
    // the automatic record level count ticks, so they keep them.
    void setWatched(bool watched);
    void cmdPreview_Click();
    // The options dialog's Go: the same, but lets "Auto Set" adjust the level.
    void cmdGo_Click();

    // The meter's level: the mean of both channels, halves to the even neighbour.
    static int meanLevel(int left, int right);

private:
    void stepRecordLevel(int level);
    void choosePace();

    RecorderContext& m_ctx;
    LengthCheck& m_lengthCheck;
    // Ticks in a row that brought no sound, and whether this stretch of silence split.
    int m_stallTicks = 0;
    bool m_silenceSplitDone = false;
    bool m_watched = true;
};

} // namespace sonvale
