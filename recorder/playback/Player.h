#pragma once

#include "ports/PlaybackControl.h"
#include "ports/PlayerView.h"
#include "ports/RecorderContext.h"

namespace sonvale {

// Plays the newest recording or a file the user picks: reads it in 300 ms blocks and keeps
// two queued ahead on the player, pauses and resumes, seeks with the position slider, and
// shows the elapsed time, the total length and the live display.
class Player final : public PlaybackControl {
public:
    static constexpr int kBlockMs = 300;
    static constexpr int kBlocksAhead = 2;
    // Releasing the thumb at the very end seeks this many samples before it.
    static constexpr int kEndMargin = 10;
    // A file that cannot be played: %1 its path, %2 why.
    static const QString kCannotPlayTitle;
    static const QString kCannotPlayText;
    static const QString kNoSoundReason;

    Player(RecorderContext& context, PlayerView& slider) : m_ctx(context), m_slider(slider) {}

    void cmdPlay_Click();
    void cmdPlayOpen_Click();
    // The playback half of the Pause button; acts only while a file plays.
    void cmdPause_Click();

    void OpenAfileToPlay();
    void PlayNOW();
    void QueuePlayBlock();
    void StopPlayback();

    // PlaybackControl
    bool isPlaying() const override { return m_ctx.state.IsPlaying; }
    void stopPlayback() override { StopPlayback(); }

    // The AudioPlayer's events.
    void Timer(qint64 currentSamples, int levelLeft, int levelRight);
    void EndArrayPlay();
    void RequestOnLoadArray();
    void EndPlay();

    qint64 playOffset() const { return m_playOffset; }
    // Frames one step of the position slider stands for: 1, but for files longer than the
    // slider's range (2^31 frames, 13.5 hours at 44.1 kHz).
    qint64 sliderStep() const { return m_sliderStep; }
    int playBlockSize() const { return m_playBlockSize; }
    bool seekDragging() const { return m_seekDragging; }

    // The position slider's events.
    void mavSlider1_MouseDown();
    void mavSlider1_ValueChanged();
    void mavSlider1_MouseUp();

private:
    void showCannotPlay(const QString& reason);
    // Sets the slider to a position in frames, kept inside Min..Max so the control never
    // refuses it; and the position in frames the slider shows.
    void setSliderValue(qint64 frames);
    qint64 sliderFrames() const;
    // Value 1 and then 0: the thumb goes back to the start, announcing the change.
    void returnSliderToStart();
    void queueAhead();

    RecorderContext& m_ctx;
    PlayerView& m_slider;
    // Where playing resumes (in samples), the blocks it reads, and whether the thumb is held.
    qint64 m_playOffset = 0;
    qint64 m_sliderStep = 1;
    int m_playBlockSize = 0;
    bool m_seekDragging = false;
};

} // namespace sonvale
