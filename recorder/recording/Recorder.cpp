#include "Recorder.h"

#include "LengthCheck.h"
#include "RecordFormat.h"
#include "engine/AudioEngine.h"
#include "ports/MainView.h"
#include "ports/OptionsView.h"
#include "text/FileNames.h"

#include "RecordFiles.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace sonvale {

namespace {

const QString kErrorTitle = QStringLiteral("Error!");
const QString kDefaultBaseName = QStringLiteral("FreeTirel");
const int kMp3Rates[] = {8000,  16000,  24000,  32000,  40000,  48000,  56000,  64000, 80000,
                         96000, 112000, 128000, 160000, 192000, 224000, 256000, 320000};

// Why capture could not begin, in the user's words where the cause is known; the number
// otherwise, for a report.
QString startFailureText(EngineError error) {
    const QString check = QStringLiteral(
        "\n\nCheck that the sound server runs for you (''pactl info'' in a terminal) and that "
        "your sound card or microphone is connected; Help, Troubleshooting, tells more.");
    switch (error) {
    case EngineError::kNoDevice:
        return QStringLiteral("The recording could not start: the sound server (PulseAudio or "
                              "PipeWire) is not running, or it offers no recording device.") +
               check;
    case EngineError::kServerGone:
        return QStringLiteral("The recording could not start: the connection to the sound "
                              "server (PulseAudio or PipeWire) was lost.") +
               check;
    case EngineError::kDeviceFailed:
        return QStringLiteral("The recording could not start: the recording device refused to "
                              "start. It may have been unplugged.\n\nCheck the device in your "
                              "desktop's sound settings, or choose another one in Options.");
    default:
        return QStringLiteral("Recording error number: ") + QString::number(errorNumber(error));
    }
}

} // namespace

Recorder::Recorder(RecorderContext& context)
    : m_ctx(context), m_tAutoRecENDchk(context.platform.timers.create(LengthCheck::kIntervalMs)) {}

const QString Recorder::kEndNotWritten = QStringLiteral(
    "The end of the recording could not be written to the disk: it may be full, or the folder "
    "was removed.");
const QString Recorder::kWriteRefused = QStringLiteral(
    "The recording could not be written to the disk: it may be full, or the folder was removed.");

void Recorder::showLamp(bool on) {
    m_ctx.view->setVisible(MainControl::asbRedOn, on);
    m_ctx.view->setVisible(MainControl::asbRedOff, !on);
}

void Recorder::enableIdleButtons(bool enabled) {
    for (const MainControl button :
         {MainControl::cmdRecMan, MainControl::cmdPlay, MainControl::cmdPlayOpen})
        m_ctx.view->setEnabled(button, enabled);
}

bool Recorder::FileExists(const QString& path) const {
    return m_ctx.platform.disk.exists(path);
}

void Recorder::cmdRecMan_Click() {
    finishPendingCut();
    RecorderState& s = m_ctx.state;
    if (s.mLenTotSec == 0) {
        m_ctx.platform.messages.show(kErrorTitle,
                                     QStringLiteral("Manual recording time length is set to 0.\n"
                                                    "Click Options to increase the time\n"
                                                    "or select Unlimited."),
                                     MessageIcon::None);
        return;
    }
    s.RecordKind = QStringLiteral("man");
    if (!s.OutFileName.isEmpty()) {
        RecordNOW();
        return;
    }
    s.OutFileName = kDefaultBaseName;
    if (m_ctx.options)
        m_ctx.options->setOutFileText(kDefaultBaseName);
    RecordNOW();
    m_ctx.platform.messages.show(
        kErrorTitle,
        QStringLiteral("Output filename is blank. 'FreeTirel'  was automatically set as "
                       "filename.\n\nYou can click Options to enter a different filename for "
                       "future recordings."),
        MessageIcon::None);
}

void Recorder::prepareEncoder() {
    const RecorderState& s = m_ctx.state;
    Mp3LameEncoder& encoder = *m_ctx.engine.encoder;
    encoder.SetEncoderParamA(2);
    encoder.SetEncoderParamB(0);
    encoder.SetChannels(s.MP3chan == 2 ? 2 : 1);
    if (!s.MP3useVbr) {
        encoder.SetConstantBitrate(true);
        if (std::find(std::begin(kMp3Rates), std::end(kMp3Rates), s.MP3rate) != std::end(kMp3Rates))
            encoder.SetBitrate(s.MP3rate / 1000);
        encoder.SetEncoderParamC(2);
    } else {
        encoder.SetConstantBitrate(false);
        encoder.SetVbrQuality(s.MP3vbrQual);
    }
    m_ctx.engine.file->SetEncoder(&encoder);
}

void Recorder::prepareFileFormat() {
    // Every RecMode but WAV and OGG records MP3, so the MP3 settings apply to all of those.
    if (fileKindFor(m_ctx.state.RecMode) == FileKind::kMp3)
        prepareEncoder();
    else
        m_ctx.engine.file->SetFileFormat(fileFormatFor(m_ctx.state));
}

void Recorder::RecordNOW() {
    finishPendingCut();
    RecorderState& s = m_ctx.state;
    stopPlayback();
    if (!FileExists(s.OutLoc)) {
        if (s.OutLoc == s.SystemDriveRoot + QStringLiteral("My Recordings/")) {
            m_ctx.platform.disk.makePath(s.OutLoc);
        } else {
            m_ctx.platform.messages.show(
                QStringLiteral("Output location not found!"),
                QStringLiteral("The selected output directory:\n%1\ndoes not exist. It was "
                               "either moved or removed.\nCan't record, please click Options "
                               "and select a new location.")
                    .arg(s.OutLoc.left(s.OutLoc.size() - 1)),
                MessageIcon::Warning);
            return;
        }
    }
    s.IsRecording = true;
    s.IsPaused = false;
    m_namesBefore = shownNames();
    m_lateStartFailure.clear();
    formRecordName();
    showLamp(true);
    s.LengthLimitSec = (s.RecordKind != QLatin1String("auto") ? s.mLenTotSec : s.AutoLenTotSec) + 1;
    enableIdleButtons(false);
    prepareFileFormat();
    s.ShownMinutes = s.ShownHours = s.ShownSeconds = 0;
    s.TotalSeconds = 0;
    m_earlierFilesMs = 0;
    m_recordingFiles.clear();
    // Held before capture starts, so no part of the recording runs unguarded; every way the
    // recording ends goes through stopRecording, which lets go.
    m_ctx.platform.sleep.hold();
    // A recording that could not begin goes back to idle rather than pretending to run.
    m_startFailure.emplace();
    const bool started = StartRecord().ok();
    const StartFailure failure = *std::exchange(m_startFailure, std::nullopt);
    if (!started) {
        RecordSTOP();
        // No file was made: Play keeps playing what it played before, not a name of nothing;
        // the window is back at rest before the user reads why.
        showNames(m_namesBefore);
        if (!failure.title.isEmpty())
            m_ctx.platform.messages.show(failure.title, failure.text, MessageIcon::None);
        return;
    }
    m_tAutoRecENDchk->setEnabled(true);
    notifyState();
}

FileTags Recorder::tagsFor(const QString& path) const {
    // Each file of a split is made as its sound begins, so the clock now is its start.
    return {QFileInfo(path).completeBaseName(), m_ctx.platform.clock.now(),
            m_ctx.engine.record->SourceName(), QStringLiteral("sonvale " SONVALE_VERSION)};
}

void Recorder::createFile() {
    constexpr int kAttempts = 100;
    RecorderState& s = m_ctx.state;
    AudioFile& file = *m_ctx.engine.file;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        file.SetTags(tagsFor(s.RecordPath));
        file.Create(s.RecordPath, fileKindFor(s.RecMode));
        if (!failed(file.LastError()))
            m_recordingFiles << s.RecordPath;
        if (file.LastError() != EngineError::kAlreadyExists)
            return;
        // Another program (another recorder, say) took the name after it was checked.
        m_candidatePath = s.RecordPath;
        MakeUniqueName();
        s.RecordPath = m_candidatePath;
        showRecordName();
    }
}

Outcome Recorder::checkCreated() {
    AudioFile& file = *m_ctx.engine.file;
    if (!failed(file.LastError()))
        return Outcome::done();
    tellStartFailure(QStringLiteral("File creation error"),
                     QStringLiteral("Recording error number: ") +
                         QString::number(errorNumber(file.LastError())));
    return Outcome::failed();
}

void Recorder::startFileCounters() {
    RecorderState& s = m_ctx.state;
    s.LastSampleCount = -1;
    s.WrittenSeconds = 0;
    s.LastWrittenSeconds = 0;
    m_writeFailed = false;
}

void Recorder::openSizeProbe() {
    RecorderState& s = m_ctx.state;
    auto probe = std::make_unique<QFile>(s.RecordPath);
    if (probe->open(QIODevice::ReadOnly))
        m_sizeProbe = std::move(probe);
}

Outcome Recorder::StartRecord() {
    AudioRecord& record = *m_ctx.engine.record;
    const std::optional<AudioFormat> kept = m_preRecord ? m_preRecord->handOver() : std::nullopt;
    if (!kept && record.IsRunning())
        record.Stop();
    createFile();
    if (Outcome created = checkCreated(); !created.ok()) {
        if (kept)
            record.Stop();
        return created;
    }
    AudioFile& file = *m_ctx.engine.file;
    if (kept && kept->rate == file.Format() && kept->channels == file.SubFormat()) {
        continueKeptCapture(*kept);
        return Outcome::done();
    }
    // Kept in another sound than the file takes: the recording starts at Record.
    if (record.IsRunning())
        record.Stop();
    return startCapture();
}

void Recorder::continueKeptCapture(const AudioFormat& format) {
    AudioRecord& record = *m_ctx.engine.record;
    m_captureFormat = format;
    // What was kept is counted as the file's, and cut into it first.
    record.RestartCount();
    startFileCounters();
    cutTo(m_ctx.engine.file.get());
    openSizeProbe();
}

Outcome Recorder::startCapture() {
    AudioRecord& record = *m_ctx.engine.record;
    AudioFile& file = *m_ctx.engine.file;
    record.SetFormat(file.Format(), file.SubFormat());
    m_captureFormat.accept(file.Format(), file.SubFormat());
    record.SetBlockSize(record.TimeToSamples(kBlockMs));
    startFileCounters();
    cutTo(&file);
    record.Start();
    if (!failed(record.LastError())) {
        openSizeProbe();
        return Outcome::done();
    }
    // The number that explains the failure is the recorder's, not the file's. The file was
    // just made and holds no sound: it goes, so no empty recording is left behind.
    const EngineError error = record.LastError();
    discardUnstartedFile();
    tellStartFailure(QStringLiteral("Start device error"), startFailureText(error));
    return Outcome::failed();
}

void Recorder::discardUnstartedFile() {
    const QString path = m_ctx.state.RecordPath;
    m_ctx.engine.file->Close();
    m_ctx.platform.disk.removeFile(path);
    m_recordingFiles.removeAll(path);
}

void Recorder::tellStartFailure(const QString& title, const QString& text) {
    if (m_startFailure)
        *m_startFailure = {title, text};
    else
        m_ctx.platform.messages.show(title, text, MessageIcon::None);
}

void Recorder::cutTo(AudioFile* next) {
    AudioRecord& record = *m_ctx.engine.record;
    const qint64 frames = next ? framesBeforeNextLimit(*next) : AudioRecord::kAllFrames;
    if (failed(record.CutTo(next, frames)))
        m_writeFailed = true;
}

qint64 Recorder::msBeforeTimeLimit(AudioFile& file) const {
    const RecorderState& s = m_ctx.state;
    const qint64 fileMs = file.Duration();
    qint64 ms = lengthLimitMs() - m_earlierFilesMs - fileMs;
    const qint64 splitSeconds = s.LimitLenSize == 1 ? LengthCheck::splitLimitOf(s).seconds : 0;
    if (splitSeconds > 0)
        ms = std::min(ms, splitSeconds * 1000 - fileMs);
    return ms;
}

qint64 Recorder::framesBeforeNextLimit(AudioFile& file) const {
    const qint64 rate = m_ctx.engine.record->TimeToSamples(1000);
    return std::max<qint64>(msBeforeTimeLimit(file), 0) * rate / 1000;
}

qint64 Recorder::lengthLimitMs() const {
    // LengthLimitSec counts one second more than the length chosen.
    return (static_cast<qint64>(m_ctx.state.LengthLimitSec) - 1) * 1000;
}

void Recorder::WriteFailed() {
    if (!m_ctx.state.IsRecording)
        return;
    m_writeFailed = true;
    // While stopping, the stop itself reports it; otherwise the recording ends here.
    if (!m_stopping)
        endWithMessage(kWriteRefused);
}

void Recorder::CaptureFailed(EngineError /*error*/) {
    if (m_ctx.state.IsRecording)
        endWithMessage(QStringLiteral("The recording device stopped delivering sound: it was "
                                      "unplugged, or the sound server stopped."));
}

void Recorder::Started() {
    runStartWaiters();
}

void Recorder::StartFailed(EngineError error) {
    RecorderState& s = m_ctx.state;
    if (!s.IsRecording) {
        runStartWaiters();
        return;
    }
    // Nothing was captured: the file just made holds nothing and goes, as when Start fails
    // at once.
    abandonPendingSplit();
    // A Stop waiting for its cut ends the recording first, with what was captured.
    if (finishPendingCut() && !s.IsRecording)
        return;
    discardUnstartedFile();
    m_sizeProbe.reset();
    const QString title = QStringLiteral("Start device error");
    const QString text = startFailureText(error);
    m_lateStartFailure = (title + QStringLiteral(": ") + text).simplified();
    RecordSTOP();
    // The first file: the window shows what it showed before Record. A later file of a split:
    // the last one kept.
    if (m_recordingFiles.isEmpty())
        showNames(m_namesBefore);
    else
        showKeptFile(m_recordingFiles.last());
    m_ctx.platform.messages.show(title, text, MessageIcon::None);
}

void Recorder::whenStarted(std::function<void()> then) {
    if (m_ctx.state.IsRecording && capturing() && m_ctx.engine.record->Starting())
        m_startWaiters.push_back(std::move(then));
    else
        then();
}

void Recorder::runStartWaiters() {
    for (const auto& waiter : std::exchange(m_startWaiters, {}))
        waiter();
}

void Recorder::SystemSleeping() {
    // The sound of the time asleep cannot be captured, so the recording ends while the
    // system still waits for it, rather than leaving a file without its end.
    if (m_ctx.state.IsRecording)
        endWithMessage(QStringLiteral("The computer went to sleep."));
}

void Recorder::cmdStopMan_Click() {
    m_ctx.view->setPlayPosition(1);
    m_ctx.view->setPlayPosition(0);
    if (m_ctx.state.IsRecording)
        RecordSTOP();
    stopPlayback();
}

void Recorder::stopFromWindow() {
    if (!m_ctx.state.IsRecording || m_stopping) {
        cmdStopMan_Click();
        return;
    }
    m_ctx.view->setPlayPosition(1);
    m_ctx.view->setPlayPosition(0);
    whenCutPlaced([this] {
        if (m_ctx.state.IsRecording)
            RecordSTOP();
    });
}

void Recorder::pauseFromWindow() {
    if (!m_ctx.state.IsRecording)
        return;
    whenCutPlaced([this] { pauseOrResume(); });
}

void Recorder::whenCutPlaced(std::function<void()> cut, CutKind kind) {
    finishPendingCut();
    // Only a recording's cuts are placed: a capture that keeps the sound before Record, or
    // shows the level, has no file to cut, and a held cut would keep its sound.
    if (!m_ctx.state.IsRecording || !capturing()) {
        cut();
        return;
    }
    // Pending already while it is placed: news that cannot wait (a refused write) makes it
    // first.
    m_pendingCut = std::move(cut);
    m_pendingMarker = 0;
    m_pendingKind = kind;
    const int marker = m_ctx.engine.record->PlaceCut();
    if (!m_pendingCut)
        return;
    if (marker == 0) {
        finishPendingCut();
        return;
    }
    m_pendingMarker = marker;
}

void Recorder::CutPlaced(int marker) {
    // A cut made already (something could not wait for it) leaves its news behind.
    if (marker == m_pendingMarker)
        finishPendingCut();
}

bool Recorder::finishPendingCut() {
    std::function<void()> cut = std::exchange(m_pendingCut, {});
    m_pendingMarker = 0;
    if (!cut)
        return false;
    cut();
    return true;
}

void Recorder::stopPlayback() {
    if (m_playback && m_playback->isPlaying())
        m_playback->stopPlayback();
}

void Recorder::startScheduledRecording() {
    m_ctx.state.RecordKind = QStringLiteral("auto");
    RecordNOW();
}

void Recorder::cmdPause_Click() {
    finishPendingCut();
    pauseOrResume();
}

void Recorder::pauseOrResume() {
    RecorderState& s = m_ctx.state;
    if (!s.IsRecording)
        return;
    // The cut lies where the button was pressed: what was captured before pausing goes into
    // the file, what was captured during the pause is dropped before capture counts again.
    if (capturing()) {
        cutTo(s.IsPaused ? m_ctx.engine.file.get() : nullptr);
        if (m_writeFailed) {
            endWithMessage(kWriteRefused);
            return;
        }
    }
    s.IsPaused = !s.IsPaused;
    notifyState();
}

void Recorder::RecordSTOP() {
    const QString path = m_ctx.state.RecordPath;
    const bool wasRecording = m_ctx.state.IsRecording;
    if (!stopRecording().ok() && wasRecording)
        reportUnfinished(path, kEndNotWritten);
}

Outcome Recorder::stopRecording() {
    RecorderState& s = m_ctx.state;
    if (m_stopping)
        return Outcome::done();
    // No next file for a recording that ends here; a Stop still waiting for its cut is
    // this one, made now.
    abandonPendingSplit();
    if (finishPendingCut() && !s.IsRecording)
        return Outcome::done();
    m_stopping = true;
    // Everything captured up to the stop belongs to the file, the unfinished block too.
    if (capturing())
        cutTo(nullptr);
    m_tAutoRecENDchk->setEnabled(false);
    s.IsRecording = false;
    s.IsPaused = false;
    showLamp(false);
    if (m_ctx.options)
        m_ctx.options->setLevelMeter(0);
    enableIdleButtons(true);
    if (m_ctx.engine.record)
        m_ctx.engine.record->Stop();
    bool finished = !m_writeFailed;
    if (m_ctx.engine.file) {
        m_ctx.engine.file->Close();
        finished = finished && m_ctx.engine.file->LastError() != EngineError::kWriteFailed;
    }
    m_sizeProbe.reset();
    // Only once the file is finished: a sleep waiting on the guard may begin now.
    m_ctx.platform.sleep.release();
    m_ctx.view->display().DrawArray({});
    m_stopping = false;
    if (m_endedReaction)
        m_endedReaction();
    notifyState();
    // Waiting again: what is heard from now on is kept for the next recording.
    if (m_preRecord)
        m_preRecord->refresh();
    // A start the recording waited for ends with it.
    runStartWaiters();
    return finished ? Outcome::done() : Outcome::failed();
}

} // namespace sonvale
