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

    RecordMonitor(RecorderContext& context, LengthCheck& lengthCheck)
        : m_ctx(context), m_lengthCheck(lengthCheck) {}

    void Timer(qint64 currentSamples, int levelLeft, int levelRight);
    void cmdPreview_Click();
    // The options dialog's Go: the same, but lets "Auto Set" adjust the level.
    void cmdGo_Click();

    // The meter's level: the mean of both channels, halves to the even neighbour.
    static int meanLevel(int left, int right);

private:
    void stepRecordLevel(int level);

    RecorderContext& m_ctx;
    LengthCheck& m_lengthCheck;
    // Ticks in a row that brought no sound, and whether this stretch of silence split.
    int m_stallTicks = 0;
    bool m_silenceSplitDone = false;
};

} // namespace sonvale
