#include "Recorder.h"

#include "schedule/ScheduleText.h"
#include "shell/MainView.h"

namespace sonvale {

void Recorder::showLamp(bool on) {
    m_ctx.view->setVisible(QStringLiteral("asbRedOn"), on);
    m_ctx.view->setVisible(QStringLiteral("asbRedOff"), !on);
}

void Recorder::cmdStopMan_Click() {
    m_ctx.view->setPlayPosition(1);
    m_ctx.view->setPlayPosition(0);
    if (m_ctx.state.IsRecording)
        RecordSTOP();
    if (m_ctx.state.IsPlaying && m_ctx.stopPlayback)
        m_ctx.stopPlayback();
}

void Recorder::RecordSTOP() {
    RecorderState& s = m_ctx.state;
    ReadClock(s, m_ctx.platform.clock.now().time());
    s.IsRecording = false;
    s.IsPaused = false;
    showLamp(false);
    for (const char* name : {"cmdRecMan", "cmdPlay", "cmdPlayOpen"})
        m_ctx.view->setEnabled(QString::fromLatin1(name), true);
    if (m_ctx.engine.record)
        m_ctx.engine.record->Stop();
    s.RecorderRunning = false;
    if (m_ctx.engine.file)
        m_ctx.engine.file->Close();
    s.SizeProbeFile.reset();
    m_ctx.view->display().DrawArray({});
}

} // namespace sonvale
