#pragma once

#include "ports/RecorderContext.h"

namespace sonvale {

class Recorder;

// The 200 ms check of a running recording: elapsed time, megabytes recorded and free, the
// length limit, and splitting into the next file by length or size.
class LengthCheck {
public:
    static constexpr int kIntervalMs = 200;
    // Free space is asked once a second, and whenever the file reaches its next megabyte.
    static constexpr int kChecksPerFreeSpaceQuery = 1000 / kIntervalMs;

    LengthCheck(RecorderContext& context, Recorder& recorder)
        : m_ctx(context), m_recorder(recorder) {}

    void Timer();
    void RecordSTOPautoSplit();
    void RecordNOWautoSplit();

    // Whether the current file has reached the split limit chosen by OptLimitIndex.
    bool splitLimitReached() const;
    void showDiskStatus();
    // A WAV file's header counts its bytes in 32 bits: such a recording goes on in a new
    // file before it gets there, whatever the split settings say.
    bool wavNearSizeLimit() const;

private:
    void showElapsed(int totalSeconds);

    bool freeSpaceDue();

    RecorderContext& m_ctx;
    Recorder& m_recorder;
    int m_checksSinceQuery = 0;
    qint64 m_wholeMBAtQuery = -1;
};

} // namespace sonvale
