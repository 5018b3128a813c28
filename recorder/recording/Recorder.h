#pragma once

#include "PreRecord.h"
#include "ports/Outcome.h"
#include "ports/PlaybackControl.h"
#include "ports/RecorderContext.h"
#include "ports/RecordingControl.h"

#include <QFile>
#include <QStringList>

#include <memory>
#include <optional>

namespace sonvale {

// Starting and stopping recordings: the Record, Stop and Pause commands, the encoder set-up,
// and appending each captured block to the file. The file's name (RecorderNames.cpp), the
// split into the next file (RecorderSplit.cpp) and the ends on a failure (RecorderEnd.cpp)
// live beside it.
class Recorder final : public RecordingControl {
public:
    // Captured sound reaches the file in blocks this long, so a crash or a power cut loses
    // little more than this.
    static constexpr int kBlockMs = 10;

    explicit Recorder(RecorderContext& context);

    // The length check's timer (tAutoRecENDchk): it runs while a recording does.
    WindowTimer& lengthCheckTimer() { return *m_tAutoRecENDchk; }

    // The player a recording stops first.
    void usePlayback(PlaybackControl& playback) { m_playback = &playback; }
    // The sound kept before Record, which a recording begins with.
    void usePreRecord(PreRecord& preRecord) { m_preRecord = &preRecord; }

    // RecordingControl
    void startScheduledRecording() override;
    bool isRecording() const override { return m_ctx.state.IsRecording; }
    void setEndedReaction(std::function<void()> reaction) override {
        m_endedReaction = std::move(reaction);
    }

    void cmdRecMan_Click();
    void cmdStopMan_Click();
    void cmdPause_Click();
    // Stop and Pause from the window's buttons: the cut lies where the button was pressed,
    // but the window's thread does not wait for the sound server to bring the sound before
    // it; the stop or the pause is made once the engine has placed the cut (CutPlaced).
    // Every other change of the recording comes after it, in order. Closing the program,
    // the command line and D-Bus take the ones above, which are done when they return.
    void stopFromWindow();
    void pauseFromWindow();
    // The engine placed the cut PlaceCut numbered so.
    void CutPlaced(int marker);
    // Runs `cut` once the engine has placed a cut at this moment: at once when nothing is
    // held on the way, else on CutPlaced. `cut` must make a cut (CutTo, CutAndHold) or end
    // the recording: what follows a placed cut waits for it. The state it finds is the one
    // of this call, since whatever changes the recording makes the pending cut first.
    // A split's cut is given up when the recording ends on a failure meanwhile.
    enum class CutKind { kStopOrPause, kSplit };
    void whenCutPlaced(std::function<void()> cut, CutKind kind = CutKind::kStopOrPause);
    // A cut still waiting for its place is made now (its engine call then waits for the
    // server as it always did), so nothing overtakes it; true when there was one.
    bool finishPendingCut();
    // A cut asked for is waiting for its place.
    bool cutPending() const { return static_cast<bool>(m_pendingCut); }
    void RecordNOW();
    // Creates the file and starts the recorder; failed (after its message) when either failed.
    Outcome StartRecord();
    void RecordSTOP();
    // The engine could not write captured sound into the file.
    void WriteFailed();
    // The engine ended capture by itself (device gone, server stopped).
    void CaptureFailed(EngineError error);
    // The sound server began the capture Start asked for, or refused it: the recording then
    // ends as one that could not begin, its file (holding nothing) removed, with a message.
    void Started();
    void StartFailed(EngineError error);
    // Runs `then` once the recording's capture has begun, could not begin, or the recording
    // ended meanwhile: at once when no start is waiting for the server.
    void whenStarted(std::function<void()> then);
    // Why the last recording could not begin, when the server refused it after Record
    // returned: the message's title and text in a line; empty otherwise.
    const QString& lateStartFailure() const { return m_lateStartFailure; }
    // The computer is about to sleep: a running recording is finished and ends with a message.
    void SystemSleeping();

    // A split: the sound captured so far goes into the current file, which is closed; capture
    // runs on. Failed (after a message, the recording stopped) when the file could not be
    // finished.
    Outcome closeFileForSplit();
    // The next file of a split takes the sound from where the last one ended; capture is
    // restarted only when the new file needs another sound format. Failed (after its
    // message) when the file could not be made.
    Outcome continueInNextFile();
    // The bytes the file being written holds on the disk now; nullopt while none is open.
    std::optional<qint64> fileBytes() const {
        if (!m_sizeProbe || !m_sizeProbe->isOpen())
            return std::nullopt;
        return m_sizeProbe->size();
    }
    // Milliseconds of sound in the files of this recording that are already closed.
    qint64 earlierFilesMs() const { return m_earlierFilesMs; }
    // The length chosen for the running recording, over all its files.
    qint64 lengthLimitMs() const;
    // Milliseconds of sound `file` takes before the length limit or a split by time.
    qint64 msBeforeTimeLimit(AudioFile& file) const;
    // The files the running (or the last) recording made, the one being written last.
    const QStringList& recordingFiles() const { return m_recordingFiles; }
    // `listener` runs when a recording starts, pauses, resumes, moves on to its next file or
    // ends, whoever asked for it.
    void onStateChanged(std::function<void()> listener) {
        m_stateListeners.push_back(std::move(listener));
    }
    // While recording: done when the file being written is still where it was made; when it
    // was deleted, or its folder was, the recording is stopped and what it held is written
    // again (into the recreated folder or the default one), with a message, and it failed.
    Outcome checkOutputStillThere();

    bool FileExists(const QString& path) const;
    void MakeUniqueName();
    // Steps shared with the split: forms the next unused name and shows it.
    void formRecordName();
    void prepareEncoder();
    // The encoder's settings for an MP3 recording, the file's format for WAV and Ogg Vorbis.
    void prepareFileFormat();
    void showLamp(bool on);

private:
    static const QString kEndNotWritten;
    static const QString kWriteRefused;

    void showRecordName();
    void pauseOrResume();
    // A recording that ends gives up a split waiting for its cut (no next file).
    void abandonPendingSplit();
    // What the window and the state said of the files before a recording named its own,
    // given back when that recording could not begin.
    struct ShownNames {
        QString recordPath, recordFileName, playPath, playFileName;
        QString fileBox, playBox, playTime;
    };
    ShownNames shownNames() const;
    void showNames(const ShownNames& names);
    // The window shows `path` as the recording's (and the player's) file.
    void showKeptFile(const QString& path);
    void runStartWaiters();
    // The file made for a capture that did not begin holds nothing: it goes.
    void discardUnstartedFile();
    // Why a recording could not begin: told at once, or, while Record starts one, kept until
    // the window no longer shows it as recording.
    struct StartFailure {
        QString title, text;
    };
    void tellStartFailure(const QString& title, const QString& text);
    // AudioFile.Create, exclusively: a name taken since it was checked moves on to the next
    // unused one instead of writing over another program's file.
    void createFile();
    // What the file at `path` says of itself: its name, its start, the input, the program.
    FileTags tagsFor(const QString& path) const;
    // Starts capture, into the file just made and in its sound format; failed (after its
    // message, the file removed) when the recorder could not start.
    Outcome startCapture();
    // The capture that kept the sound before Record goes on into the file just made.
    void continueKeptCapture(const AudioFormat& format);
    // Cuts the sound here: what came before goes into the file, what follows into `next`.
    // A refused write is kept for the stop to report.
    void cutTo(AudioFile* next);
    // How much more of the capture `file` takes before the length limit or a split by time.
    qint64 framesBeforeNextLimit(AudioFile& file) const;
    // Failed, after its message, when the file could not be made.
    Outcome checkCreated();
    void startFileCounters();
    void openSizeProbe();
    // RecordSTOP's steps; failed, with no message yet, when the file could not be written to
    // its end.
    Outcome stopRecording();
    void endWithMessage(const QString& reason);
    void reportUnfinished(const QString& path, const QString& reason);
    void stopWithMessage(const QString& text);
    // After the recording ended on a failure: true when the file holds nothing and was removed.
    bool removeIfEmpty(const QString& path);
    QString rescueRecording(QFile& content, const QString& lostPath);
    // Record, Play and Open: off while a recording runs.
    void enableIdleButtons(bool enabled);
    // Whether the engine captures now (a recording, or the level check).
    bool capturing() const { return m_ctx.engine.record && m_ctx.engine.record->IsRunning(); }
    void stopPlayback();
    void notifyState() const {
        for (const auto& listener : m_stateListeners)
            listener();
    }
    Outcome notifiedWhenDone(Outcome outcome) const {
        if (outcome.ok())
            notifyState();
        return outcome;
    }

    RecorderContext& m_ctx;
    PlaybackControl* m_playback = nullptr;
    PreRecord* m_preRecord = nullptr;
    std::unique_ptr<WindowTimer> m_tAutoRecENDchk;
    std::function<void()> m_endedReaction;
    std::optional<StartFailure> m_startFailure;
    ShownNames m_namesBefore; // of the recording that runs
    std::vector<std::function<void()>> m_startWaiters;
    QString m_lateStartFailure;
    std::vector<std::function<void()>> m_stateListeners;
    AudioFormat m_captureFormat;
    qint64 m_earlierFilesMs = 0;
    bool m_stopping = false;
    bool m_writeFailed = false;
    // A second handle on the file being written: its size on the disk, and its content
    // should the file be deleted while recording.
    std::unique_ptr<QFile> m_sizeProbe;
    // The name being tried, and the number the last unused one was found at.
    QString m_candidatePath;
    int m_uniqueNameCounter = 0;
    QStringList m_recordingFiles;
    std::function<void()> m_pendingCut;
    int m_pendingMarker = 0;
    CutKind m_pendingKind = CutKind::kStopOrPause;
};

} // namespace sonvale
