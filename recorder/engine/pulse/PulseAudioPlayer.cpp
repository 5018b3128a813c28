#include "PulseAudioPlayer.h"

#include "engine/capture/CaptureGate.h"

#include <algorithm>

namespace sonvale::pulse {

namespace {

constexpr int kTargetLatencyMs = 250;
constexpr std::size_t kRecentFrames = 2048;

int peakLevel(const SampleBlock& samples) {
    int peak = 0;
    for (std::int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return capture::CaptureGate::levelFromPeak(peak);
}

} // namespace

PulseAudioPlayer::PulseAudioPlayer(QObject* parent) : AudioPlayer(parent) {
    m_timer.setInterval(kTimerPeriodMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PulseAudioPlayer::tick);
}

PulseAudioPlayer::~PulseAudioPlayer() {
    closeStream();
}

void PulseAudioPlayer::onDrained(pa_stream*, int success, void* userdata) {
    // A drain that failed, or that new blocks, a reset or a stop overtook, ends nothing.
    const auto* ticket = static_cast<const DrainTicket*>(userdata);
    if (success && ticket->generation == ticket->player->m_drainGeneration.load())
        ticket->player->m_drained.store(true);
}

void PulseAudioPlayer::cancelDrain() {
    if (m_drainOperation) {
        PulseConnection::Lock lock(*m_connection);
        pa_operation_cancel(m_drainOperation);
        pa_operation_unref(m_drainOperation);
        m_drainOperation = nullptr;
    }
    m_drainTicket.reset();
}

bool PulseAudioPlayer::ensureConnection() {
    if (m_connection && m_connection->alive())
        return true;
    closeStream();
    return m_keeper.ensure(m_connection);
}

void PulseAudioPlayer::QueueArray(const SampleBlock& block) {
    if (block.size() < 2 || !m_stream)
        return;
    m_queue.push_back(block);
    m_requested = false;
    if (m_draining) {
        m_draining = false;
        ++m_drainGeneration;
        cancelDrain();
    }
}

void PulseAudioPlayer::onState(pa_stream*, void* self) {
    static_cast<PulseAudioPlayer*>(self)->m_connection->signal();
}

void PulseAudioPlayer::Start() {
    closeStream();
    m_lastError = EngineError::kNone;
    if (!ensureConnection()) {
        m_lastError = EngineError::kNoDevice;
        return;
    }
    pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(m_format.rate),
                                static_cast<std::uint8_t>(m_format.channels)};
    PulseConnection::Lock lock(*m_connection);
    if (!m_stream.create(*m_connection, "Playback", sampleFormat)) {
        m_lastError = EngineError::kDeviceFailed;
        return;
    }
    pa_stream_set_state_callback(m_stream.get(), &PulseAudioPlayer::onState, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(
        pa_usec_to_bytes(kTargetLatencyMs * PA_USEC_PER_MSEC, &sampleFormat));
    // Start as soon as one tick's worth is there; the default (all of tlength) can wait for
    // more than the server first asks for.
    attributes.prebuf = static_cast<std::uint32_t>(
        pa_usec_to_bytes(kTimerPeriodMs * PA_USEC_PER_MSEC, &sampleFormat));
    attributes.minreq = static_cast<std::uint32_t>(-1);
    // No interpolated clock: it runs on past the end of the sound until the next timing update
    // and, being monotonic, then stands still too long. Each tick asks for fresh timing instead.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(m_stream.get(), nullptr, &attributes, flags, nullptr, nullptr) <
            0 ||
        !m_connection->waitUntilReady(m_stream.get())) {
        // Nothing of a failed start stays behind: no stream, no callback into this object.
        m_stream.reset();
        m_lastError = EngineError::kDeviceFailed;
        return;
    }
    m_baseFrames = 0;
    m_framesHandedOver = 0;
    m_endSent = false;
    m_draining = false;
    m_requested = false;
    m_recent.assign(kRecentFrames * m_format.channels, 0);
    m_timer.start();
}

void PulseAudioPlayer::closeStream() {
    m_timer.stop();
    cancelDrain();
    m_stream.reset();
    ++m_drainGeneration;
}

void PulseAudioPlayer::Stop() {
    closeStream();
    m_queue.clear();
    m_frontOffset = 0;
}

std::int64_t PulseAudioPlayer::playedFrames() {
    if (!m_stream)
        return 0;
    PulseConnection::Lock lock(*m_connection);
    pa_usec_t usec = 0;
    if (pa_stream_get_time(m_stream.get(), &usec) < 0)
        return m_baseFrames;
    return static_cast<std::int64_t>(usec) * m_format.rate / 1000000;
}

void PulseAudioPlayer::Reset() {
    m_queue.clear();
    m_frontOffset = 0;
    m_requested = false;
    if (!m_stream)
        return;
    {
        PulseConnection::Lock lock(*m_connection);
        // The callback wakes the wait in finish(); without one it would wait for ever.
        m_connection->finish(pa_stream_flush(
            m_stream.get(),
            [](pa_stream*, int, void* connection) {
                static_cast<PulseConnection*>(connection)->signal();
            },
            m_connection.get()));
    }
    m_baseFrames = playedFrames();
    m_draining = false;
    m_endSent = false;
    ++m_drainGeneration;
    cancelDrain();
}

qint64 PulseAudioPlayer::CurrentSamples() {
    return std::max<std::int64_t>(playedFrames() - m_baseFrames, 0);
}

void PulseAudioPlayer::tick() {
    if (!m_stream)
        return;
    int finishedBlocks = 0;
    bool failed = false;
    {
        PulseConnection::Lock lock(*m_connection);
        if (pa_stream_get_state(m_stream.get()) != PA_STREAM_READY) {
            failed = true;
        } else {
            if (pa_operation* update =
                    pa_stream_update_timing_info(m_stream.get(), nullptr, nullptr))
                pa_operation_unref(update);
            std::size_t writable = pa_stream_writable_size(m_stream.get());
            while (writable >= sizeof(std::int16_t) && !m_queue.empty()) {
                const SampleBlock& front = m_queue.front();
                const std::size_t left = front.size() - m_frontOffset;
                const std::size_t samples = std::min(
                    left, writable / sizeof(std::int16_t) / m_format.channels * m_format.channels);
                if (samples == 0)
                    break;
                pa_stream_write(m_stream.get(), front.data() + m_frontOffset,
                                samples * sizeof(std::int16_t), nullptr, 0, PA_SEEK_RELATIVE);
                // Keep the newest samples for the display.
                const std::size_t keep = std::min(samples, m_recent.size());
                std::move(m_recent.begin() + static_cast<std::ptrdiff_t>(keep), m_recent.end(),
                          m_recent.begin());
                std::copy_n(front.data() + m_frontOffset + samples - keep, keep,
                            m_recent.end() - static_cast<std::ptrdiff_t>(keep));
                m_frontOffset += samples;
                m_framesHandedOver += static_cast<std::int64_t>(samples) / m_format.channels;
                writable -= samples * sizeof(std::int16_t);
                if (m_frontOffset >= front.size()) {
                    m_queue.pop_front();
                    m_frontOffset = 0;
                    ++finishedBlocks;
                }
            }
        }
    }
    if (failed) {
        m_lastError = EngineError::kServerGone;
        closeStream();
        emit EndPlay();
        return;
    }
    for (int i = 0; i < finishedBlocks && m_stream; ++i)
        emit EndArrayPlay();
    if (!m_stream)
        return;
    const int level = peakLevel(m_recent);
    emit Timer(CurrentSamples(), level, level);
    if (!m_stream || !m_queue.empty())
        return;
    if (!m_requested) {
        m_requested = true;
        emit RequestOnLoadArray();
        return;
    }
    if (!m_draining) {
        m_draining = true;
        m_drained.store(false);
        cancelDrain();
        m_drainTicket = std::make_unique<DrainTicket>(DrainTicket{this, m_drainGeneration.load()});
        PulseConnection::Lock lock(*m_connection);
        m_drainOperation =
            pa_stream_drain(m_stream.get(), &PulseAudioPlayer::onDrained, m_drainTicket.get());
        return;
    }
    if (m_drained.load() && !m_endSent) {
        m_endSent = true;
        emit EndPlay();
    }
}

DisplayData PulseAudioPlayer::GetDisplayArray(int points) {
    DisplayData data(static_cast<std::size_t>(std::max(points, 0)), 0);
    const std::size_t channels = static_cast<std::size_t>(m_format.channels);
    const std::size_t frames = m_recent.size() / std::max<std::size_t>(channels, 1);
    for (std::size_t i = 0; i < data.size() && frames > 0; ++i)
        data[i] = m_recent[(i * frames / data.size()) * channels];
    return data;
}

} // namespace sonvale::pulse
