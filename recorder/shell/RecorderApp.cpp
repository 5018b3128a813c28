#include "RecorderApp.h"

namespace sonvale {

RecorderApp::RecorderApp(Platform platform, SettingsBackend& store, EngineFactory engineFactory)
    : m_ctx(platform, store), m_recorder(m_ctx), m_lengthCheck(m_ctx, m_recorder),
      m_monitor(m_ctx, m_lengthCheck), m_settings(m_ctx),
      m_shell(m_ctx, m_recorder, std::move(engineFactory)), m_window(std::make_unique<FormMain>()),
      m_options(std::make_unique<FormRecordSettings>(m_settings)) {
    m_ctx.view = m_window.get();
    m_ctx.options = m_options.get();
    m_ctx.tAutoRecENDchk = platform.timers.create(LengthCheck::kIntervalMs);
    m_ctx.tAutoRecENDchk->onTimeout = [this] { m_lengthCheck.Timer(); };
    m_ctx.tAutoRecSTARTchk = platform.timers.create(1000);
    m_window->connectLogic(m_shell, m_recorder, m_monitor);
    m_window->showOptions = [this] {
        m_options->show();
        m_options->setWindowState(Qt::WindowNoState);
    };
    m_shell.engineCreated = [this] { connectEngine(); };
    // The dialog's controls exist from its construction; it stays hidden (no flash on the
    // screen) until the Options button shows it.
    m_shell.loadOptionsDialog = [this] { m_settings.Load(); };
    m_shell.unloadOtherWindows = [this] { m_options->hide(); };
}

RecorderApp::~RecorderApp() {
    // The windows go before the logic they call into.
    m_window.reset();
    m_options.reset();
}

void RecorderApp::connectEngine() {
    AudioRecord* record = m_ctx.engine.record.get();
    QObject::connect(record, &AudioRecord::Timer, record, [this](int samples, int left, int right) {
        m_monitor.Timer(samples, left, right);
    });
    QObject::connect(record, &AudioRecord::EndArrayRecord, record,
                     [this](int block) { m_recorder.EndArrayRecord(block); });
    QObject::connect(record, &AudioRecord::CaptureFailed, record,
                     [this](int error) { m_recorder.CaptureFailed(error); });
}

void RecorderApp::start() {
    m_shell.Load();
    m_window->show();
}

} // namespace sonvale
