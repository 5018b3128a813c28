#pragma once

#include "DeviceMap.h"
#include "MixModules.h"
#include "PulseConnection.h"
#include "PulseStream.h"
#include "engine/AudioEngine.h"
#include "engine/capture/BlockCutter.h"
#include "engine/capture/CaptureGate.h"
#include "engine/capture/CapturePacing.h"
#include "engine/capture/DeviceChoice.h"
#include "engine/capture/FileFeed.h"
#include "engine/capture/SampleRing.h"

#include <QTimer>

#include <atomic>
#include <mutex>

namespace sonvale::pulse {

// Capture from the sound server. The server's thread runs the capture callback, which moves
// samples through the gate into the ring and from there, cut into blocks, into the
// recording's file: one wake-up of one thread per fragment the server hands over. The
// window's thread is not on that path: a UI-thread timer only reads the levels and asks
// after the server, and every event arrives on the UI thread. The ring holds what comes
// while a split's next file is made.
class PulseAudioRecord final : public AudioRecord {
    Q_OBJECT
public:
    static constexpr int kTimerPeriodMs = capture::kTimerPeriodMs;

    explicit PulseAudioRecord(QObject* parent = nullptr);
    ~PulseAudioRecord() override;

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
    void SetSoundActivation(bool on) override { m_gate.setActivation(on); }
    void SetActivationMode(int mode) override { m_activationMode = mode; }
    void SetAttackLevel(int dB) override { m_gate.setAttackDb(dB); }
    void SetReleaseLevel(int dB) override { m_gate.setReleaseDb(dB); }
    void SetReleaseTime(int ms) override { m_gate.setReleaseMs(ms); }
    void SetFormat(int format, int subFormat) override { m_format.accept(format, subFormat); }
    int TimeToSamples(int ms) override { return m_format.samplesFor(ms); }
    void SetBlockSize(int samples) override { m_blockFrames = samples; }
    bool OfferInput(const QString& name) override;
    void Start() override;
    bool Starting() const override { return m_starting; }
    void Stop() override;
    bool IsRunning() const override { return m_running; }
    EngineError LastError() const override { return m_lastError; }
    qint64 CurrentSamples() override;
    DisplayData GetDisplayArray(int points) override;
    void SetTimerPeriod(int ms) override;
    using AudioRecord::CutTo;
    EngineError CutTo(AudioFile* file, qint64 frames) override;
    EngineError CutAndHold() override;
    void SetKeepLimit(int ms) override { m_keepMs = std::max(ms, 0); }
    EngineError CutAndKeep() override;
    void RestartCount() override;
    int PlaceCut() override;

    // The device map of the latest listing (for tests and diagnostics).
    const std::vector<DeviceEntry>& devices() const { return m_devices; }
    // How long the server may take to answer before it counts as frozen (tests shorten it),
    // and how often it did not answer in time.
    void setAnswerTimeout(pa_usec_t timeout) { m_keeper.setAnswerTimeout(timeout); }
    int serverTimeouts() const { return m_keeper.timeouts(); }
    // The lists and volumes are answered from the latest listing, without asking the server.
    bool listingIsRecent() const { return m_control && m_control->listingIsRecent(); }
    // Capture started and not stopped.
    bool capturing() const { return m_running; }
    // Recording an application: the server's stream of it that is recorded now, if any.
    std::optional<std::uint32_t> recordedStream() const { return m_monitored; }
    // Samples the ring had no room for since Start; should stay 0.
    std::size_t droppedSamples() const { return m_dropped.load(); }

private:
    static void onRead(pa_stream* stream, std::size_t bytes, void* self);
    static void onState(pa_stream* stream, void* self);
    static void onClock(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
    static void onMarkTiming(pa_stream* stream, int success, void* self);
    static void onMarkDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
    static void onStartDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                                void* self);

    // With the capture loop's lock, the capture stream from `source`; of one playing stream
    // only when `monitored` is given. Not waited for: the server's answer comes to onState.
    // False (and no stream) when it cannot even be asked for.
    bool connectStream(const std::string& source, std::optional<std::uint32_t> monitored);
    // Start's three ways: a source, the mix's sink once its modules are made, an application.
    void connectRecording(const std::string& device);
    void mixMade(std::uint64_t run);
    void startFollowing();
    // With the capture loop's lock, on either thread: how the start went, for the window's
    // thread, where startAnswered tells it once (Started or StartFailed).
    void tellStart(EngineError error);
    void startAnswered(std::uint64_t run, EngineError error);
    // With the capture loop's lock.
    void cancelStartDeadline();
    // Recording an application: takes its newest stream when it starts or changes.
    void followApplication();
    // With the capture loop's lock. Recording an application, the recording keeps to the clock
    // while no stream of it brings sound (none plays, it is paused, it ended): that time is
    // silence, so the file is as long as the recording lasted. A stream that plays is never
    // interrupted, however late its sound comes (the server mixes ahead for players that ask
    // for long buffers). `slack` is how far behind the clock the file may stay meanwhile.
    void startClock();
    void stopClock();
    // `framesComing`: a new stream's first sound, which the silence ends just before.
    void fillToClock(pa_usec_t slack, std::int64_t framesComing = -1);
    static constexpr pa_usec_t kClockSlack = 2 * capture::kFragmentMs * PA_USEC_PER_MSEC;
    bool ensureControl();
    // Has the server report sources and outputs coming and going, as DevicesChanged.
    void watchDevices();
    // With the capture loop's lock: sound read from the server, through the gate.
    void receive(const std::int16_t* samples, std::size_t count);
    void deliver(const std::int16_t* samples, std::size_t count);
    void tick();
    // Whether the server is still there, asking its connection only now and then.
    bool serverAnswers();
    // On the server's thread: writes what the ring holds; a refused write is told to the UI.
    void pumpFeed();
    // Copies what the ring holds, for the feed (which holds its lock).
    std::size_t takeFromRing(std::int16_t* into, std::size_t room);
    void keepRecent(const std::int16_t* samples, std::size_t count);
    // Waits (briefly) until the server has handed over what it captured before this call.
    void waitForServerBuffer();
    // With the capture loop's lock, after the stream's timing was asked: how much sound the
    // server still holds (at most kLongestWait); nullopt when it does not say.
    std::optional<pa_usec_t> heldByServer() const;
    std::int64_t framesIn(pa_usec_t time) const;
    // With the capture loop's lock, after new sound (or the clock's silence) came: into the
    // file, a placed cut, and a cut waiting on the window's thread woken once its sound came.
    void afterSound();
    // Before a cut on the window's thread: waits for the server unless PlaceCut's cut was
    // placed, or everything before the cut is where it belongs already.
    void awaitCut();
    // With the capture loop's lock: the cut PlaceCut asked for, once its sound has come.
    void checkMark();
    void placeMark();
    void cancelMark();
    // Tells the window's thread of a write the file refused, while this run lasts.
    void tellRefused(capture::FileFeed::Result result);
    // The longest the server is waited for at a cut; a cut is made without the rest of
    // what it holds after that.
    static constexpr pa_usec_t kLongestWait = 500 * PA_USEC_PER_MSEC;
    static constexpr pa_usec_t kWaitMargin = 100 * PA_USEC_PER_MSEC;
    void closeStream();
    void fail(EngineError error);

    ConnectionKeeper m_keeper;
    // Two connections: lists, volumes and device news on one, the recording's stream on the
    // other, whose thread also encodes and writes. The window's thread then never waits on a
    // thread that is writing to the disk, but at Start and the cuts, which wait for the file
    // anyway. One keeper for both: a server frozen on one is left alone on both.
    std::unique_ptr<PulseConnection> m_control;
    std::unique_ptr<PulseConnection> m_capture;
    std::vector<DeviceEntry> m_devices;
    capture::DeviceChoice<DeviceEntry, &DeviceEntry::inputs> m_choice{m_devices};
    std::optional<InputEntry> m_recorded;
    // Applications listed as inputs though they play nothing now: chosen in this run, or
    // remembered from an earlier one.
    std::vector<std::string> m_waitedFor;
    // Recording a microphone with an output: the server's modules for it while capture runs,
    // and while they are being made.
    std::unique_ptr<MixModules> m_mix;
    std::unique_ptr<MixSetup> m_mixSetup;
    // Started, and the server has yet to take the stream (the window's thread); the server
    // took it (the loop's); the time it has to (the loop's lock).
    bool m_starting = false;
    std::atomic<bool> m_streamReady{false};
    pa_time_event* m_startDeadline = nullptr;
    // Recording an application: its name, and the stream of it that is recorded.
    std::string m_followed;
    std::optional<std::uint32_t> m_monitored;
    std::optional<std::uint32_t> m_refusedStream; // not tried again
    bool m_running = false;
    bool m_leftoversRemoved = false;
    // The recorded application's stream ended (set on the loop's thread), or is paused.
    std::atomic<bool> m_followedEnded{false};
    std::atomic<bool> m_followedPaused{false};
    bool m_joining = false; // a new stream's first sound is still to come; the loop's lock
    // The clock of an application's recording; the capture loop's lock.
    pa_time_event* m_clockEvent = nullptr;
    pa_usec_t m_clockStart = 0;
    // The cut PlaceCut asked for, with the capture loop's lock: the frame count it falls at
    // (-1 while the server's latency is still to come, or none), its number, and whether it
    // is placed.
    std::int64_t m_markAt = -1;
    bool m_markAsked = false;
    bool m_markPlaced = false;
    int m_markNumber = 0;
    pa_time_event* m_markDeadline = nullptr;
    int m_activationMode = 1;

    AudioFormat m_format;
    int m_blockFrames = 0;
    PulseStream m_stream;
    capture::CaptureGate m_gate;
    capture::SampleRing m_ring;
    std::atomic<std::int64_t> m_delivered{0}; // frames past the gate since Start
    std::atomic<std::int64_t> m_received{0};  // frames read from the server since Start
    std::atomic<std::int64_t> m_drainTarget{-1};
    std::atomic<std::size_t> m_dropped{0};
    std::atomic<bool> m_streamFailed{false};
    // A DevicesChanged is on its way to the UI thread; the events after it join it.
    std::shared_ptr<std::atomic<bool>> m_devicesNewsPending =
        std::make_shared<std::atomic<bool>>(false);
    EngineError m_lastError = EngineError::kNone;
    std::int64_t m_countBase = 0; // UI side: where CurrentSamples counts from
    int m_msSinceCheck = 0;
    int m_keepMs = 0;
    std::int64_t m_receivedAtCheck = 0;

    capture::FileFeed m_feed{
        [this](std::int16_t* into, std::size_t room) { return takeFromRing(into, room); },
        [this] { return m_ring.available(); }};
    // Each Start is a new run: news of a failed write from an earlier one is old.
    std::atomic<std::uint64_t> m_run{0};

    QTimer m_timer;
    std::mutex m_recentMutex;
    std::vector<std::int16_t> m_recent; // the newest samples, for the display
};

} // namespace sonvale::pulse
