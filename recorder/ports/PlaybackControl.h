#pragma once

namespace sonvale {

// What the recorder and the shell need of the player: a recording takes the sound card, so
// a file playing stops first.
class PlaybackControl {
public:
    virtual ~PlaybackControl() = default;
    virtual bool isPlaying() const = 0;
    virtual void stopPlayback() = 0;
};

} // namespace sonvale
