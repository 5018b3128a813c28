#include "RecorderApp.h"

namespace sonvale {

RecorderApp::RecorderApp(Platform platform, SettingsBackend& store, EngineFactory engineFactory)
    : m_ctx(platform, store), m_recorder(m_ctx),
      m_shell(m_ctx, m_recorder, std::move(engineFactory)), m_window(std::make_unique<FormMain>()) {
    m_ctx.view = m_window.get();
    m_window->connectLogic(m_shell, m_recorder);
}

void RecorderApp::start() {
    m_shell.Load();
    m_window->show();
}

} // namespace sonvale
