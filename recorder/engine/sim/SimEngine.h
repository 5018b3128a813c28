#pragma once

// A simulated sound card for logic tests: scripted devices and sources, a scripted input
// level, and events fired only when the test advances its clock.

#include "engine/AudioEngine.h"
#include "engine/capture/BlockCutter.h"
#include "engine/capture/CaptureGate.h"
#include "engine/capture/CapturePacing.h"
#include "engine/capture/DeviceChoice.h"
#include "engine/capture/FileFeed.h"

#include <QFile>

#include <deque>
#include <functional>

namespace sonvale::sim {

struct SimSource {
    QString name;
    int volume = 0;
};

struct SimDevice {
    QString name;
    bool usable = true;
    std::vector<SimSource> sources;
};

class SimAudioRecord final : public AudioRecord {
    Q_OBJECT
public:
    // Index = device number; entry 0 stands for the default device. DeviceCount is the
    // number of entries after it.
    std::vector<SimDevice> devices;
    int timerPeriodMs = capture::kTimerPeriodMs;
    EngineError startError = EngineError::kNone;
    // A server slow to take the capture: Start returns Starting, and that many periods of the
    // clock later Started comes, or StartFailed with startRefusal; no sound comes meanwhile.
    int startAfterPeriods = 0;
    EngineError startRefusal = EngineError::kNone;
    // Instead of a tone, each frame carries its own number (counted from Start, modulo
    // kRampPeriod, in both channels), so a test can tell exactly which frames a file holds.
    bool rampInput = false;
    static constexpr int kRampPeriod = 30000;

    // The input, as level-meter values 0..91 per channel.
    void setInputLevel(int left, int right);
    // Moves the sound card's clock forward, writing captured sound and raising Timer on the
    // way.
    void advance(int ms);
    // Capture ends on its own, as when the device is unplugged.
    void failCapture(EngineError error);

    bool running() const { return m_running; }
    int recordedDevice() const { return m_recordedDevice; }
    int recordedSource() const { return m_recordedSource; }
    int selectedSource() const { return m_choice.selectedInput(); }
    bool soundActivation() const { return m_activation; }
    int activationMode() const { return m_activationMode; }
    int attackDb() const { return m_attackDb; }
    int releaseDb() const { return m_releaseDb; }
    int releaseMs() const { return m_releaseMs; }
    int blockSize() const { return m_blockSize; }
    AudioFormat format() const { return m_format; }
    int startCount() const { return m_startCount; }
    // Frames captured and waiting, not yet cut into blocks (the sound kept before Record).
    int heldFrames() const {
        return static_cast<int>(m_captured.size()) / std::max(m_format.channels, 1);
    }

    int DeviceCount() override;
    void SelectDevice(int index) override;
    int SelectedDevice() const override { return m_choice.selectedDevice(); }
    bool DeviceUsable() override;
    QString DeviceName() override;
    int SourceCount() override;
    void SelectSource(int index) override;
    QString SourceName() override;
    void SetSourceSelected(bool selected) override;
    int SourceVolume() override;
    void SetSourceVolume(int volume) override;
    void SetSoundActivation(bool on) override;
    void SetActivationMode(int mode) override { m_activationMode = mode; }
    void SetAttackLevel(int dB) override;
    void SetReleaseLevel(int dB) override;
    void SetReleaseTime(int ms) override;
    void SetFormat(int format, int subFormat) override { m_format.accept(format, subFormat); }
    int TimeToSamples(int ms) override { return m_format.samplesFor(ms); }
    void SetBlockSize(int samples) override { m_blockSize = samples; }
    void Start() override;
    bool Starting() const override { return m_startPeriodsLeft > 0; }
    void Stop() override;
    bool IsRunning() const override { return m_running; }
    EngineError LastError() const override { return m_lastError; }
    qint64 CurrentSamples() override { return m_currentSamples; }
    DisplayData GetDisplayArray(int points) override;
    // Timer comes once every so many periods of the clock; the feed writes every period.
    void SetTimerPeriod(int ms) override { m_requestedTimerMs = ms; }
    using AudioRecord::CutTo;
    EngineError CutTo(AudioFile* file, qint64 frames) override;
    EngineError CutAndHold() override;
    void SetKeepLimit(int ms) override { m_keepMs = std::max(ms, 0); }
    EngineError CutAndKeep() override;
    void RestartCount() override;
    // With placedAfterPeriods, a cut is placed where PlaceCut is called and CutPlaced comes
    // that many periods of the clock later, as a server's rest would arrive, whether the
    // cut was made meanwhile or not; with 0 it is placed at once (PlaceCut gives 0).
    int PlaceCut() override;
    int placedAfterPeriods = 0;

private:
    std::size_t takeCaptured(std::int16_t* into, std::size_t room);
    void capture(int ms);
    void tick();
    // Counts a period of a start not yet answered; tells Started or StartFailed at its end.
    void answerStart();

    capture::DeviceChoice<SimDevice, &SimDevice::sources> m_choice{devices};
    int m_recordedDevice = -1;
    int m_recordedSource = -1;
    bool m_activation = false;
    int m_activationMode = 0;
    int m_attackDb = -40;
    int m_releaseDb = -40;
    int m_releaseMs = 100;
    AudioFormat m_format;
    int m_blockSize = 0;
    bool m_running = false;
    EngineError m_lastError = EngineError::kNone;
    int m_startCount = 0;
    qint64 m_currentSamples = 0;
    qint64 m_framesCaptured = 0;
    int m_levelLeft = 0;
    int m_levelRight = 0;
    // The real card's gate: levels and sound activation follow the rules that ship.
    capture::CaptureGate m_gate;
    SampleBlock m_chunk;
    int m_clockRemainderMs = 0;
    int m_requestedTimerMs = capture::kTimerPeriodMs;
    int m_msSinceTimer = 0;
    int m_markNumber = 0;
    int m_startPeriodsLeft = 0;
    // Each placed cut's number and the periods until it is told; a cut made meanwhile is
    // still told, as a real server's news already on its way would be.
    std::vector<std::pair<int, int>> m_marksToTell;
    int m_keepMs = 0;
    int m_captureRemainder = 0; // thousandths of a frame not yet captured
    SampleBlock m_captured;     // past the gate, not yet cut into blocks
    SampleBlock m_newest;       // the latest stretch cut from it, for the display
    // The real card's feed: blocks, cuts, and where the sound goes.
    capture::FileFeed m_feed{
        [this](std::int16_t* into, std::size_t room) { return takeCaptured(into, room); },
        [this] { return m_captured.size(); }};
};

// Files are real files on disk holding the raw interleaved samples, so tests can look at
// names, sizes and content with ordinary file tools.
class SimAudioFile final : public AudioFile {
    Q_OBJECT
public:
    bool failCreate = false;
    int rate = 44100; // the rate files are created and read at (a low one keeps tests small)
    bool failWrites = false;
    bool failClose = false;
    // Every file made from now on reports this much more sound than it holds, so a test can
    // stand at the hundredth hour of a recording without recording for a hundred hours.
    qint64 extraDurationMs = 0;
    // Off: files count what is written but keep none of it, so a day-long recording fits
    // in a test.
    bool keepSound = true;
    // Runs just before a file is made, as another program might act between the name check
    // and the creation.
    std::function<void(const QString& path)> beforeCreate;
    int createCount = 0;
    std::optional<FileKind> lastKind; // the kind of the latest Create
    Mp3LameEncoder* encoder() const { return m_encoder; }
    bool isOpen() const { return m_file.isOpen(); }

    void SetEncoder(Mp3LameEncoder* encoder) override { m_encoder = encoder; }
    void Create(const QString& path, FileKind kind) override;
    void WriteArray(const SampleBlock& block) override;
    qint64 Duration() override;
    void Open(const QString& path, int kind, int mode) override;
    qint64 SampleCount() override;
    SampleBlock ReadArray(int count) override;
    qint64 Seek(qint64 position, int mode) override;
    int Format() override { return m_format.rate; }
    int SubFormat() override { return m_format.channels; }
    AudioFormat FormatOf(FileKind kind) override;
    EngineError LastError() const override { return m_lastError; }
    void Close() override;

private:
    Mp3LameEncoder* m_encoder = nullptr;
    QFile m_file;
    AudioFormat m_format;
    qint64 m_framesWritten = 0;
    bool m_writing = false;
    EngineError m_lastError = EngineError::kNone;
};

class SimAudioPlayer final : public AudioPlayer {
    Q_OBJECT
public:
    int timerPeriodMs = 50;
    EngineError startError = EngineError::kNone;
    // Every sample the card has played, in order: what a listener would have heard.
    SampleBlock played;
    bool running() const { return m_running; }
    AudioFormat format() const { return m_format; }
    int queuedBlocks() const { return static_cast<int>(m_queue.size()); }

    void advance(int ms);

    void SetFormat(int format, int subFormat) override { m_format.accept(format, subFormat); }
    int TimeToSamples(int ms) override { return m_format.samplesFor(ms); }
    qint64 SamplesToTime(qint64 samples) override { return m_format.millisecondsFor(samples); }
    void QueueArray(const SampleBlock& block) override;
    void Start() override;
    void Stop() override;
    void Reset() override;
    EngineError LastError() const override { return m_lastError; }
    qint64 CurrentSamples() override { return m_currentSamples; }
    DisplayData GetDisplayArray(int points) override;

private:
    AudioFormat m_format;
    std::deque<SampleBlock> m_queue;
    qint64 m_consumedInFront = 0;
    bool m_running = false;
    bool m_endSent = false;
    EngineError m_lastError = EngineError::kNone;
    qint64 m_currentSamples = 0;
};

// The four engine objects with typed handles for the test to drive.
struct SimEngine {
    SimAudioRecord* record = nullptr;
    SimAudioPlayer* player = nullptr;
    SimAudioFile* file = nullptr;
    Mp3LameEncoder* encoder = nullptr;

    EngineObjects create();
    void advance(int ms);
};

// A typical machine: a default device and one card with the given sources.
std::vector<SimDevice> oneCard(const QStringList& sourceNames);

} // namespace sonvale::sim
