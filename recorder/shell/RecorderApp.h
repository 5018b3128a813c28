#pragma once

#include "FormMain.h"
#include "RecorderContext.h"
#include "Shell.h"
#include "recording/Recorder.h"

#include <memory>

namespace sonvale {

// The composition root: the state, the logic and the main window, wired together.
class RecorderApp {
public:
    RecorderApp(Platform platform, SettingsBackend& store, EngineFactory engineFactory);

    // Start-up: connects the window, runs the load and shows the window.
    void start();

    RecorderContext& context() { return m_ctx; }
    RecorderState& state() { return m_ctx.state; }
    Shell& shell() { return m_shell; }
    Recorder& recorder() { return m_recorder; }
    FormMain& window() { return *m_window; }

private:
    RecorderContext m_ctx;
    Recorder m_recorder;
    Shell m_shell;
    std::unique_ptr<FormMain> m_window;
};

} // namespace sonvale
