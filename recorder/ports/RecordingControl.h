#pragma once

#include <functional>

namespace sonvale {

// What a schedule needs of the recorder: start a recording, know whether one runs, and hear
// when one ends.
class RecordingControl {
public:
    virtual ~RecordingControl() = default;

    // Starts a recording as the schedule does, with the schedule's length.
    virtual void startScheduledRecording() = 0;
    virtual bool isRecording() const = 0;
    // Runs each time a recording ends, whatever ended it, once the file is finished.
    virtual void setEndedReaction(std::function<void()> reaction) = 0;
};

} // namespace sonvale
