#pragma once

#include "shell/RecorderContext.h"

namespace sonvale {

// Starting and stopping recordings.
class Recorder {
public:
    explicit Recorder(RecorderContext& context) : m_ctx(context) {}

    void cmdStopMan_Click();
    void RecordSTOP();
    void showLamp(bool on);

private:
    RecorderContext& m_ctx;
};

} // namespace sonvale
