#include "PreRecord.h"

#include "RecordFormat.h"
#include "Recorder.h"
#include "ports/MainView.h"

namespace sonvale {

const QString PreRecord::kMarker = QStringLiteral("Pre-record");

PreRecord::PreRecord(RecorderContext& context) : m_ctx(context) {}

std::optional<PreRecord::Wanted> PreRecord::wanted() {
    const RecorderState& s = m_ctx.state;
    if (s.PreRecordSec <= 0 || s.IsRecording || s.IsPlaying || !m_ctx.engine.record ||
        !m_ctx.engine.file || (started && !started()))
        return std::nullopt;
    if (prepareFileFormat)
        prepareFileFormat();
    return Wanted{m_ctx.engine.file->FormatOf(fileKindFor(s.RecMode)), s.RecDevIndex,
                  s.RecSourceIndex, s.PreRecordSec};
}

void PreRecord::refresh() {
    const std::optional<Wanted> want = wanted();
    AudioRecord* record = m_ctx.engine.record.get();
    if (!want) {
        if (m_listening)
            stopListening();
        return;
    }
    // Something else stopped the capture (a file played, the level check's end): again.
    if (m_listening && *want == m_now && record->IsRunning())
        return;
    listen(*want);
}

void PreRecord::listen(const Wanted& wanted) {
    AudioRecord& record = *m_ctx.engine.record;
    // What was kept was heard through another input, or in another format: it goes.
    if (record.IsRunning())
        record.Stop();
    record.SetFormat(wanted.format.rate, wanted.format.channels);
    // The recording's blocks: the kept sound joins it without a seam.
    record.SetBlockSize(record.TimeToSamples(Recorder::kBlockMs));
    record.SetKeepLimit(wanted.seconds * 1000);
    (void)record.CutTo(nullptr);
    record.Start();
    if (failed(record.LastError())) {
        // No device now: the next refresh tries again, and Record says what is wrong.
        m_listening = false;
        showMarker(false);
        return;
    }
    (void)record.CutAndKeep();
    m_now = wanted;
    m_listening = true;
    showMarker(true);
}

void PreRecord::startFailed() {
    if (!m_listening || m_ctx.engine.record->IsRunning())
        return;
    m_listening = false;
    showMarker(false);
}

void PreRecord::stopListening() {
    m_listening = false;
    AudioRecord& record = *m_ctx.engine.record;
    if (record.IsRunning())
        record.Stop();
    record.SetKeepLimit(0);
    showMarker(false);
}

std::optional<AudioFormat> PreRecord::handOver() {
    if (!m_listening)
        return std::nullopt;
    m_listening = false;
    showMarker(false);
    m_ctx.engine.record->SetKeepLimit(0);
    if (!m_ctx.engine.record->IsRunning())
        return std::nullopt;
    return m_now.format;
}

void PreRecord::showMarker(bool shown) {
    if (m_ctx.view)
        m_ctx.view->setText(MainControl::lblPreRecord, shown ? kMarker : QString());
}

} // namespace sonvale
