#pragma once

#include "ports/RecorderContext.h"

namespace sonvale {

// Starting and stopping recordings: the Record, Stop and Pause commands, the output name,
// the encoder set-up, and appending each captured block to the file.
class Recorder {
public:
    explicit Recorder(RecorderContext& context) : m_ctx(context) {}

    void cmdRecMan_Click();
    void cmdStopMan_Click();
    void cmdPause_Click();
    void RecordNOW();
    // Creates the file and starts the recorder; false (after its message) when either failed.
    bool StartRecord();
    void RecordSTOP();
    void EndArrayRecord(int nBlock);
    // The engine ended capture by itself (device gone, server stopped).
    void CaptureFailed(int error);

    bool FileExists(const QString& path) const;
    void MakeUniqueName();
    // Steps shared with the split: forms the next unused name and shows it.
    void formRecordName();
    void prepareEncoder();
    void showLamp(bool on);

private:
    void endWithMessage(const QString& reason);
    // Record, Play and Open: off while a recording runs.
    void enableIdleButtons(bool enabled);

    RecorderContext& m_ctx;
};

} // namespace sonvale
