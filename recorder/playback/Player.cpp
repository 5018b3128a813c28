/*
 * Plays one audio file through the engine and keeps the slider, the times and the display in step.
 * PlayNOW() opens the file, starts the output and queues a few blocks ahead; the block events then
 * queue one more each, and EndPlay() closes up. The player counts samples from its last start or
 * reset, so m_playOffset holds where that count began in the file, and pausing and seeking both
 * work by changing it. Recording uses the same file object, which is why IsRecording and IsPlaying
 * are checked before it is opened or closed.
 */
#include "Player.h"

#include "PlayFileChoice.h"
#include "PlayTimes.h"
#include "ports/MainView.h"
#include "text/FileNames.h"

#include <algorithm>
#include <limits>

namespace sonvale {

namespace {

constexpr auto kElapsed = MainControl::lblElapsedTime;

} // namespace

const QString Player::kCannotPlayTitle = QStringLiteral("Cannot play");
const QString Player::kCannotPlayText = QStringLiteral("The file\n%1\ncannot be played: %2.");
const QString Player::kNoSoundReason = QStringLiteral("it holds no sound this recorder can read");

// One slider position covers m_sliderStep frames. The inner max keeps the upper limit from falling
// below 0, as std::clamp requires.
void Player::setSliderValue(qint64 frames) {
    m_ctx.view->setPlayPosition(static_cast<int>(
        std::clamp<qint64>(frames / m_sliderStep, 0, std::max(m_slider.sliderMax(), 0))));
}

// Widened before multiplying, as the product can exceed an int. The result is the start of the
// slider's step, so up to one step less a frame is lost.
qint64 Player::sliderFrames() const {
    return qint64(m_slider.sliderValue()) * m_sliderStep;
}

void Player::returnSliderToStart() {
    setSliderValue(1);
    setSliderValue(0);
}

// IsPlaying must already be true, or QueuePlayBlock() returns without queuing anything.
void Player::queueAhead() {
    for (int i = 0; i < kBlocksAhead; ++i)
        QueuePlayBlock();
}

void Player::cmdPlay_Click() {
    if (m_ctx.state.PlayPath.isEmpty())
        OpenAfileToPlay();
    else
        PlayNOW();
}

void Player::cmdPlayOpen_Click() {
    OpenAfileToPlay();
}

void Player::OpenAfileToPlay() {
    RecorderState& s = m_ctx.state;
    const QString remembered = s.LastDirUsed;
    Disk& disk = m_ctx.platform.disk;
    // A folder removed since it was last used would leave the dialog nowhere to start.
    const QString folder = !s.LastDirUsed.isEmpty() && disk.exists(s.LastDirUsed)
                               ? s.LastDirUsed
                               : disk.systemDriveRoot();
    const QStringList& filters = playFileChoice::filters();
    const std::optional<QString> chosen =
        m_ctx.platform.files.openFile(playFileChoice::kTitle, folder, filters, filters.first());
    // A scheduled recording may have begun while the dialog was open: it owns the file
    // object now, and the choice is dropped as if cancelled.
    if (!chosen || chosen->isEmpty() || s.IsRecording)
        return;
    s.PlayPath = *chosen;
    s.PlayFileName = fileNamePart(*chosen);
    const QString chosenFolder = folderPart(*chosen);
    // A path without a folder part leaves the last folder as it was.
    s.LastDirUsed = chosenFolder.isEmpty() ? remembered : chosenFolder;
    PlayNOW();
}

void Player::PlayNOW() {
    RecorderState& s = m_ctx.state;
    // Opening a file for playback would close the one being recorded.
    if (s.PlayPath.isEmpty() || s.IsRecording)
        return;
    // Even with no recording in progress the record object may be running, so it is stopped before
    // playback begins.
    if (m_ctx.engine.record->IsRunning())
        m_ctx.engine.record->Stop();
    m_ctx.view->setText(MainControl::lblPlayFilename, s.PlayFileName);
    // IsPlaying also stays true during a pause, so playing again while paused starts from the
    // beginning.
    if (s.IsPlaying)
        StopPlayback();

    AudioFile& file = *m_ctx.engine.file;
    AudioPlayer& player = *m_ctx.engine.player;
    file.Open(s.PlayPath, 0, 1);
    if (failed(file.LastError())) {
        // The file's own explanation is preferred; without one the error code picks the text.
        QString reason = file.OpenProblem();
        if (reason.isEmpty())
            reason = file.LastError() == EngineError::kNotAudio
                         ? kNoSoundReason
                         : QStringLiteral("it could not be read (error number %1)")
                               .arg(errorNumber(file.LastError()));
        showCannotPlay(reason);
        return;
    }
    m_playOffset = 0;
    const qint64 length = file.SampleCount();
    if (length <= 0) {
        file.Close();
        showCannotPlay(kNoSoundReason);
        return;
    }
    player.SetFormat(file.Format(), file.SubFormat());
    // Must follow SetFormat(): how many samples a block lasts depends on the format.
    m_playBlockSize = player.TimeToSamples(kBlockMs);
    constexpr qint64 kSliderRange = std::numeric_limits<int>::max();
    // Division rounded up, so that the slider's maximum fits an int. Up to 2,147,483,647 frames
    // the step is 1; for 3,000,000,000 it is 2 and the maximum 1,500,000,000.
    m_sliderStep = (length + kSliderRange - 1) / kSliderRange;
    m_slider.setSliderMax(static_cast<int>(length / m_sliderStep));
    player.Start();
    if (failed(player.LastError())) {
        // IsPlaying is not yet set, so closing the file is all there is to undo.
        file.Close();
        showCannotPlay(QStringLiteral("the sound output did not start (error number %1)")
                           .arg(errorNumber(player.LastError())));
        return;
    }
    // The length in milliseconds, then rounded: going through whole seconds first would
    // let the engine's truncation show a 45-second file as 0:44.
    m_ctx.view->setText(MainControl::lblTotPlayTime,
                        totalTimeText(wholeSeconds(player.SamplesToTime(length))));
    // Set before queueAhead(), which depends on it. Manual recording is disabled until
    // StopPlayback().
    s.IsPlaying = true;
    m_ctx.view->setEnabled(MainControl::cmdRecMan, false);
    returnSliderToStart();
    queueAhead();
}

void Player::showCannotPlay(const QString& reason) {
    m_ctx.platform.messages.show(
        kCannotPlayTitle, kCannotPlayText.arg(m_ctx.state.PlayPath, reason), MessageIcon::Warning);
}

// Reads on from the file's current position. At the end of the file the block comes back with one
// sample or none and is not queued, so the queue runs out.
void Player::QueuePlayBlock() {
    if (!m_ctx.state.IsPlaying)
        return;
    const SampleBlock block = m_ctx.engine.file->ReadArray(m_playBlockSize);
    if (block.size() > 1)
        m_ctx.engine.player->QueueArray(block);
}

void Player::StopPlayback() {
    RecorderState& s = m_ctx.state;
    m_ctx.view->setText(kElapsed, elapsedTimeText(0));
    // The output is stopped before its file is closed.
    m_ctx.engine.player->Stop();
    m_ctx.engine.file->Close();
    s.IsPlaying = false;
    s.IsPaused = false;
    m_ctx.view->setEnabled(MainControl::cmdRecMan, true);
    returnSliderToStart();
    m_ctx.view->display().DrawArray({});
}

void Player::cmdPause_Click() {
    RecorderState& s = m_ctx.state;
    if (!s.IsPlaying)
        return;
    AudioPlayer& player = *m_ctx.engine.player;
    if (!s.IsPaused) {
        s.IsPaused = true;
        // Read before Stop(), while the count is still that of this stretch. With an offset of
        // 44,100 and 22,050 samples played since, the new offset is 66,150.
        m_playOffset = std::max<qint64>(m_playOffset + player.CurrentSamples(), 0);
        player.Stop();
        return;
    }
    s.IsPaused = false;
    player.Start();
    // Blocks were read ahead of what was heard, so the file position lies beyond the pause point
    // and has to be set back.
    m_ctx.engine.file->Seek(m_playOffset, 3);
    if (sliderFrames() >= m_playOffset)
        setSliderValue(m_playOffset);
    queueAhead();
}

// Position in the file is the player's count plus the offset: 22,050 played after resuming at
// 66,150 gives 88,200. During a drag the slider and the time belong to the user, but the display
// is still drawn.
void Player::Timer(qint64 currentSamples, int /*levelLeft*/, int /*levelRight*/) {
    AudioDisplay2& display = m_ctx.view->display();
    const qint64 position = currentSamples + m_playOffset;
    // During the last display's worth of the file nothing changes any more.
    if (m_ctx.engine.file->SampleCount() < position + display.PointCount())
        return;
    AudioPlayer& player = *m_ctx.engine.player;
    if (!m_seekDragging) {
        m_ctx.view->setText(kElapsed,
                            elapsedTimeText(static_cast<int>(player.SamplesToTime(position))));
        setSliderValue(position);
    }
    display.DrawArray(player.GetDisplayArray(display.PointCount()));
}

void Player::EndArrayPlay() {
    QueuePlayBlock();
}

void Player::RequestOnLoadArray() {
    QueuePlayBlock();
}

void Player::EndPlay() {
    // An end reported after playback stopped must not close a file a recording now holds.
    if (m_ctx.state.IsPlaying)
        StopPlayback();
}

void Player::mavSlider1_MouseDown() {
    m_seekDragging = true;
}

// Changes made by code are ignored. While dragging only the time shown follows; the sound moves on
// release.
void Player::mavSlider1_ValueChanged() {
    if (!m_seekDragging)
        return;
    m_ctx.view->setText(kElapsed, elapsedTimeText(static_cast<int>(
                                      m_ctx.engine.player->SamplesToTime(sliderFrames()))));
}

void Player::mavSlider1_MouseUp() {
    RecorderState& s = m_ctx.state;
    // Cleared first, so that the slider changes below are not taken for dragging.
    m_seekDragging = false;
    if (!s.IsPlaying) {
        // Nothing plays: the slider and the time it showed while dragged go back to 0.
        returnSliderToStart();
        m_ctx.view->setText(kElapsed, elapsedTimeText(0));
        return;
    }
    m_ctx.engine.player->Reset();
    const qint64 length = m_ctx.engine.file->SampleCount();
    // At the far right the target is kEndMargin before the end, leaving something to play, or 0 in
    // a shorter file. Elsewhere it is the slider's frame, never past the length.
    m_playOffset = m_slider.sliderValue() == m_slider.sliderMax()
                       ? std::max<qint64>(length - kEndMargin, 0)
                       : std::min(sliderFrames(), length);
    setSliderValue(m_playOffset);
    m_ctx.engine.file->Seek(m_playOffset, 3);
    queueAhead();
}

} // namespace sonvale
