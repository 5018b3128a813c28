#include "PulseAudioPlayer.h"

#include "engine/capture/CaptureGate.h"

#include <algorithm>

namespace sonvale::pulse {

namespace {

constexpr int kTargetLatencyMs = 250;
constexpr std::size_t kRecentFrames = 2048;
// Rounds of filling the ring in one tick, each answered by the logic's next blocks; a bound
// so a logic that answers with empty blocks cannot keep the tick going.
constexpr int kMaxFillRounds = 64;

std::size_t ringSamples(const AudioFormat& format) {
    return static_cast<std::size_t>(format.samplesFor(PulseAudioPlayer::kAheadMs)) *
           static_cast<std::size_t>(format.channels);
}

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
    // Whole frames only: the ring hands the server whole frames.
    const std::size_t usable = block.size() / m_format.channels * m_format.channels;
    if (usable < 2 || !m_stream)
        return;
    m_queue.emplace_back(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(usable));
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
    m_ring.reset(ringSamples(m_format));
    m_history.assign(
        ringSamples(m_format) +
            (static_cast<std::size_t>(m_format.samplesFor(kTargetLatencyMs * 2)) + kRecentFrames) *
                static_cast<std::size_t>(m_format.channels),
        0);
    m_framesPushed = 0;
    m_framesHandedOver.store(0);
    pa_stream_set_state_callback(m_stream.get(), &PulseAudioPlayer::onState, this);
    pa_stream_set_write_callback(m_stream.get(), &PulseAudioPlayer::onWrite, this);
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
    m_endSent = false;
    m_draining = false;
    m_requested = false;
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
    m_ring.reset(0); // no stream, so no reader
    m_framesPushed = 0;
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
        // What waits in the ring goes first (the server's thread reads it only under this
        // lock): whatever it wrote while the flush is under way would outlive the flush.
        m_ring.reset(ringSamples(m_format));
        // The callback wakes the wait in finish(); without one it would wait for ever.
        m_connection->finish(pa_stream_flush(
            m_stream.get(),
            [](pa_stream*, int, void* connection) {
                static_cast<PulseConnection*>(connection)->signal();
            },
            m_connection.get()));
    }
    m_framesPushed = 0;
    m_baseFrames = playedFrames();
    m_draining = false;
    m_endSent = false;
    ++m_drainGeneration;
    cancelDrain();
}

qint64 PulseAudioPlayer::CurrentSamples() {
    // The server's clock runs on through the silence after the last sample; the position
    // stops at the end of what was given.
    return std::clamp<std::int64_t>(playedFrames() - m_baseFrames, 0, m_framesPushed);
}

void PulseAudioPlayer::onWrite(pa_stream*, std::size_t bytes, void* self) {
    static_cast<PulseAudioPlayer*>(self)->writeFromRing(bytes);
}

void PulseAudioPlayer::writeFromRing(std::size_t bytes) {
    const auto channels = static_cast<std::size_t>(m_format.channels);
    const std::size_t frameBytes = sizeof(std::int16_t) * channels;
    while (bytes >= frameBytes) {
        const std::size_t available = m_ring.available() / channels * channels;
        if (available == 0)
            return;
        // The server's own memory: nothing is allocated on its thread.
        void* buffer = nullptr;
        std::size_t size = std::min(bytes, available * sizeof(std::int16_t));
        if (pa_stream_begin_write(m_stream.get(), &buffer, &size) < 0 || !buffer)
            return;
        const std::size_t samples = std::min(size / frameBytes * channels, available);
        const std::size_t got = m_ring.pop(static_cast<std::int16_t*>(buffer), samples);
        if (got == 0) {
            pa_stream_cancel_write(m_stream.get());
            return;
        }
        pa_stream_write(m_stream.get(), buffer, got * sizeof(std::int16_t), nullptr, 0,
                        PA_SEEK_RELATIVE);
        m_framesHandedOver.fetch_add(static_cast<std::int64_t>(got / channels),
                                     std::memory_order_relaxed);
        bytes -= std::min(bytes, got * sizeof(std::int16_t));
    }
}

void PulseAudioPlayer::remember(const std::int16_t* samples, std::size_t count) {
    const std::size_t size = m_history.size();
    if (size == 0)
        return;
    std::size_t at = static_cast<std::size_t>(m_framesPushed) * m_format.channels % size;
    for (std::size_t i = 0; i < count; ++i) {
        m_history[at] = samples[i];
        at = at + 1 == size ? 0 : at + 1;
    }
}

int PulseAudioPlayer::fillRing() {
    const auto channels = static_cast<std::size_t>(m_format.channels);
    const std::size_t capacity = ringSamples(m_format);
    int finished = 0;
    while (!m_queue.empty()) {
        const SampleBlock& front = m_queue.front();
        // The reader only ever frees room, so what is free now stays free.
        const std::size_t room =
            (capacity - std::min(capacity, m_ring.available())) / channels * channels;
        const std::size_t take = std::min(front.size() - m_frontOffset, room);
        if (take == 0)
            break;
        const std::size_t stored = m_ring.push(front.data() + m_frontOffset, take);
        remember(front.data() + m_frontOffset, stored);
        m_framesPushed += static_cast<std::int64_t>(stored / channels);
        m_frontOffset += stored;
        if (m_frontOffset >= front.size()) {
            m_queue.pop_front();
            m_frontOffset = 0;
            ++finished;
        }
        if (stored < take)
            break;
    }
    return finished;
}

SampleBlock PulseAudioPlayer::heardNow(std::size_t frames) {
    const auto channels = static_cast<std::size_t>(m_format.channels);
    SampleBlock samples(frames * channels, 0);
    const std::size_t size = m_history.size();
    if (size == 0)
        return samples;
    const std::int64_t historyFrames = static_cast<std::int64_t>(size / channels);
    const std::int64_t end = std::min<std::int64_t>(CurrentSamples(), m_framesPushed);
    const std::int64_t start = end - static_cast<std::int64_t>(frames);
    for (std::int64_t frame = std::max<std::int64_t>(start, 0); frame < end; ++frame) {
        if (frame < m_framesPushed - historyFrames)
            continue;
        const std::size_t from = static_cast<std::size_t>(frame % historyFrames) * channels;
        const std::size_t to = static_cast<std::size_t>(frame - start) * channels;
        std::copy_n(m_history.begin() + static_cast<std::ptrdiff_t>(from), channels,
                    samples.begin() + static_cast<std::ptrdiff_t>(to));
    }
    return samples;
}

void PulseAudioPlayer::tick() {
    if (!m_stream)
        return;
    bool failed = false;
    {
        PulseConnection::Lock lock(*m_connection);
        failed = pa_stream_get_state(m_stream.get()) != PA_STREAM_READY;
        if (!failed) {
            if (pa_operation* update =
                    pa_stream_update_timing_info(m_stream.get(), nullptr, nullptr))
                pa_operation_unref(update);
        }
    }
    if (failed) {
        m_lastError = EngineError::kServerGone;
        closeStream();
        emit EndPlay();
        return;
    }
    // Each block taken into the ring is answered with the next one, until the ring is full.
    for (int round = 0; round < kMaxFillRounds && m_stream; ++round) {
        const int finished = fillRing();
        for (int i = 0; i < finished && m_stream; ++i)
            emit EndArrayPlay();
        if (finished == 0)
            break;
    }
    if (!m_stream)
        return;
    {
        // The server asks again only as it plays; after running dry it waits to be given.
        PulseConnection::Lock lock(*m_connection);
        writeFromRing(pa_stream_writable_size(m_stream.get()));
    }
    const int level = peakLevel(heardNow(kRecentFrames));
    emit Timer(CurrentSamples(), level, level);
    if (!m_stream || !m_queue.empty())
        return;
    if (!m_requested) {
        m_requested = true;
        emit RequestOnLoadArray();
        return;
    }
    if (m_ring.available() > 0) // still playing out of the ring
        return;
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
    const SampleBlock recent = heardNow(kRecentFrames);
    const std::size_t frames = recent.size() / std::max<std::size_t>(channels, 1);
    for (std::size_t i = 0; i < data.size() && frames > 0; ++i)
        data[i] = recent[(i * frames / data.size()) * channels];
    return data;
}

} // namespace sonvale::pulse
