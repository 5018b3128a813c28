#pragma once

#include "ports/RecorderContext.h"

namespace sonvale {

class Recorder;

// The check of a running recording: elapsed time, megabytes recorded and free, the length
// limit, and splitting into the next file by length or size. It comes once a second, just
// after the shown elapsed time has moved on, and every 200 ms once a limit or a split is
// near. The engine ends a file on the limit's very sample however late the check comes, so
// a slower pace costs no exactness, only wake-ups of the window's thread.
class LengthCheck {
public:
    static constexpr int kIntervalMs = 200;
    static constexpr int kRestingIntervalMs = 1000;
    // Sound reaches the file a capture fragment at a time: the check that shows a new second
    // waits that much past the moment, so the file already holds it.
    static constexpr int kArrivalMarginMs = 100;
    // Free space is asked once a second, and whenever the file reaches its next megabyte.
    static constexpr int kFreeSpaceQueryMs = 1000;

    LengthCheck(RecorderContext& context, Recorder& recorder)
        : m_ctx(context), m_recorder(recorder) {}

    void Timer();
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
    void splitHere();

    bool freeSpaceDue();
    SplitLimit splitLimit() const;
    // Milliseconds of sound until the next limit or split, as far as it can be told.
    qint64 msUntilNextLimit() const;
    // Milliseconds until the shown elapsed time next changes, for a recording this long.
    static qint64 msUntilNextShownSecond(qint64 recordingMs);
    void choosePace(qint64 recordingMs);
    void setInterval(int ms);

    RecorderContext& m_ctx;
    Recorder& m_recorder;
    int m_intervalMs = kIntervalMs;
    int m_msSinceQuery = 0;
    qint64 m_wholeMBAtQuery = -1;
};

} // namespace sonvale
