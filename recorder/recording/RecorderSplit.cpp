// A split: one file of a recording ends and the next one begins, with nothing lost between.

#include "Recorder.h"

namespace sonvale {

Outcome Recorder::closeFileForSplit() {
    RecorderState& s = m_ctx.state;
    AudioFile& file = *m_ctx.engine.file;
    finishPendingCut();
    if (!s.IsRecording)
        return Outcome::failed();
    // What follows the cut waits for the next file.
    if (capturing() && failed(m_ctx.engine.record->CutAndHold())) {
        endWithMessage(kWriteRefused);
        return Outcome::failed();
    }
    m_earlierFilesMs += file.Duration();
    file.Close();
    m_sizeProbe.reset();
    if (file.LastError() == EngineError::kWriteFailed) {
        endWithMessage(kEndNotWritten);
        return Outcome::failed();
    }
    return Outcome::done();
}

Outcome Recorder::continueInNextFile() {
    AudioFile& file = *m_ctx.engine.file;
    if (!capturing())
        return notifiedWhenDone(StartRecord());
    createFile();
    if (Outcome created = checkCreated(); !created.ok())
        return created;
    // Judged on the file just made: a closed file cannot tell which kind comes next.
    const bool sameSound =
        file.Format() == m_captureFormat.rate && file.SubFormat() == m_captureFormat.channels;
    if (!sameSound) {
        m_ctx.engine.record->Stop();
        return notifiedWhenDone(startCapture());
    }
    m_ctx.engine.record->RestartCount();
    startFileCounters();
    cutTo(&file);
    openSizeProbe();
    notifyState();
    return Outcome::done();
}

} // namespace sonvale
