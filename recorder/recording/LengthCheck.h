#pragma once

#include "ports/RecorderContext.h"

namespace sonvale {

class Recorder;

// The 200 ms check of a running recording: elapsed time, megabytes recorded and free, the
// length limit, and splitting into the next file by length or size. While nobody watches
// the window it checks once a second, and at its usual pace again once a limit is near.
class LengthCheck {
public:
    static constexpr int kIntervalMs = 200;
    static constexpr int kUnwatchedIntervalMs = 1000;
    // Free space is asked once a second, and whenever the file reaches its next megabyte.
    static constexpr int kChecksPerFreeSpaceQuery = 1000 / kIntervalMs;

    LengthCheck(RecorderContext& context, Recorder& recorder)
        : m_ctx(context), m_recorder(recorder) {}

    void Timer();
    // Whether anybody sees the window's figures.
    void setWatched(bool watched);
    void RecordSTOPautoSplit();
    void RecordNOWautoSplit();

    // The split OptLimitIndex chooses: after so many seconds of the file, or so many whole
    // megabytes (0: not by that measure).
    struct SplitLimit {
        qint64 seconds = 0;
        qint64 megabytes = 0;
    };
    static SplitLimit splitLimitOf(const RecorderState& state);
    // Whether the current file has reached the split limit chosen by OptLimitIndex.
    bool splitLimitReached() const;
    void showDiskStatus();
    // A WAV file's header counts its bytes in 32 bits: such a recording goes on in a new
    // file before it gets there, whatever the split settings say.
    bool wavNearSizeLimit() const;

private:
    void showElapsed(int totalSeconds);

    bool freeSpaceDue();
    SplitLimit splitLimit() const;
    // Milliseconds of sound until the next limit or split, as far as it can be told.
    qint64 msUntilNextLimit() const;
    void choosePace();

    RecorderContext& m_ctx;
    Recorder& m_recorder;
    int m_checksSinceQuery = 0;
    qint64 m_wholeMBAtQuery = -1;
    bool m_watched = true;
};

} // namespace sonvale
