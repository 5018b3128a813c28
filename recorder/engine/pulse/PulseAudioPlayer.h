#pragma once

#include "PulseConnection.h"
#include "PulseStream.h"
#include "engine/AudioEngine.h"
#include "engine/capture/SampleRing.h"

#include <QTimer>

#include <atomic>
#include <deque>

namespace sonvale::pulse {

// Playback through the sound server. Queued blocks wait on the UI thread; a UI-thread timer
// moves them into a lock-free ring that holds a couple of seconds, and the server's write
// callback feeds itself from the ring on the server's thread. A window busy for a second does
// not starve the sound: the ring plays on. Every event is raised on the UI thread.
class PulseAudioPlayer final : public AudioPlayer {
    Q_OBJECT
public:
    static constexpr int kTimerPeriodMs = 50;
    // How much sound the ring holds ahead of the server.
    static constexpr int kAheadMs = 2000;

    explicit PulseAudioPlayer(QObject* parent = nullptr);
    ~PulseAudioPlayer() override;

    void SetFormat(int format, int subFormat) override { m_format.accept(format, subFormat); }
    int TimeToSamples(int ms) override { return m_format.samplesFor(ms); }
    qint64 SamplesToTime(qint64 samples) override { return m_format.millisecondsFor(samples); }
    void QueueArray(const SampleBlock& block) override;
    void Start() override;
    void Stop() override;
    void Reset() override;
    EngineError LastError() const override { return m_lastError; }
    qint64 CurrentSamples() override;
    DisplayData GetDisplayArray(int points) override;

    bool playing() const { return static_cast<bool>(m_stream); }
    // Frames handed to the server since the last Start.
    std::int64_t framesHandedOver() const { return m_framesHandedOver.load(); }

private:
    // What a drain waits for: which player, and the queue generation it was asked for.
    struct DrainTicket {
        PulseAudioPlayer* player;
        int generation;
    };
    static void onState(pa_stream* stream, void* self);
    static void onWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void onDrained(pa_stream* stream, int success, void* ticket);
    // With the loop's lock held: hands the server what the ring holds, up to what it asks for.
    void writeFromRing(std::size_t bytes);
    // UI side: moves queued blocks into the ring while it has room; how many were finished.
    int fillRing();
    void remember(const std::int16_t* samples, std::size_t count);
    // The samples around what is being heard now, for the display and the level.
    SampleBlock heardNow(std::size_t frames);
    bool ensureConnection();
    void closeStream();
    // Takes back an outstanding drain; its callback cannot run afterwards.
    void cancelDrain();
    void tick();
    std::int64_t playedFrames();

    ConnectionKeeper m_keeper;
    std::unique_ptr<PulseConnection> m_connection;
    PulseStream m_stream;
    AudioFormat m_format;
    std::deque<SampleBlock> m_queue;
    std::size_t m_frontOffset = 0; // samples of the front block already written
    std::int64_t m_baseFrames = 0; // played frames at the last Start or Reset
    std::atomic<std::int64_t> m_framesHandedOver{0};
    capture::SampleRing m_ring;
    // UI side: the samples last put into the ring, indexed by frames since Start or Reset.
    SampleBlock m_history;
    std::int64_t m_framesPushed = 0;
    bool m_requested = false; // RequestOnLoadArray raised for the current shortage
    bool m_draining = false;
    bool m_endSent = false;
    std::atomic<bool> m_drained{false};
    std::atomic<int> m_drainGeneration{0};
    pa_operation* m_drainOperation = nullptr;
    std::unique_ptr<DrainTicket> m_drainTicket;
    EngineError m_lastError = EngineError::kNone;
    QTimer m_timer;
};

} // namespace sonvale::pulse
