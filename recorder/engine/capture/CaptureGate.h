#pragma once

// What happens to captured sound before the recorder sees it: the peak levels for the meter
// and sound activation, which holds capture back while it is quiet. It runs on the sound
// server's thread for every chunk, so it never allocates, locks or logs; the settings come
// in through atomics from the UI thread.

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace sonvale::capture {

class CaptureGate {
public:
    // How much sound before the first loud chunk is kept, so words are not cut at the start.
    static constexpr int kPrerollMs = 300;

    // UI thread, before capture starts: sizes the pre-roll kept while held. Capture starts
    // held when sound activation is on.
    void prepare(int rate, int channels, int prerollMs);
    void setActivation(bool on) { m_enabled.store(on); }
    void setAttackDb(double dB) { m_attackDb.store(dB); }
    void setReleaseDb(double dB) { m_releaseDb.store(dB); }
    void setReleaseMs(int ms) { m_releaseMs.store(ms); }

    // Capture thread: one chunk of interleaved samples. deliver(const int16_t*, size_t) is
    // called with what the recorder should get, in order.
    template <typename Deliver>
    void process(const std::int16_t* samples, std::size_t count, Deliver&& deliver);

    // UI thread: the loudest level since the last call, on the meter scale 0..91.
    int takeLevel(int channel);
    bool held() const { return m_held.load(); }

    static int levelFromPeak(int peak);

private:
    void keepForPreroll(const std::int16_t* samples, std::size_t count);
    template <typename Deliver> void releasePreroll(Deliver& deliver);

    int m_channels = 2;
    int m_rate = 44100;
    std::atomic<bool> m_enabled{false};
    std::atomic<double> m_attackDb{-40.0};
    std::atomic<double> m_releaseDb{-40.0};
    std::atomic<int> m_releaseMs{100};
    std::atomic<int> m_peak[2] = {0, 0};
    std::atomic<bool> m_held{false};
    std::int64_t m_quietFrames = 0;
    std::vector<std::int16_t> m_preroll;
    std::size_t m_prerollStart = 0;
    std::size_t m_prerollFill = 0;
};

template <typename Deliver>
void CaptureGate::process(const std::int16_t* samples, std::size_t count, Deliver&& deliver) {
    int chunkPeak = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int magnitude = std::abs(static_cast<int>(samples[i]));
        const int channel = m_channels == 2 ? static_cast<int>(i & 1) : 0;
        if (magnitude > m_peak[channel].load(std::memory_order_relaxed))
            m_peak[channel].store(magnitude, std::memory_order_relaxed);
        chunkPeak = magnitude > chunkPeak ? magnitude : chunkPeak;
    }
    if (m_channels == 1)
        m_peak[1].store(m_peak[0].load(std::memory_order_relaxed), std::memory_order_relaxed);

    if (!m_enabled.load(std::memory_order_relaxed)) {
        m_held.store(false, std::memory_order_relaxed);
        m_quietFrames = 0;
        deliver(samples, count);
        return;
    }
    const double dB = chunkPeak > 0 ? 20.0 * std::log10(chunkPeak / 32768.0) : -200.0;
    const std::int64_t frames = static_cast<std::int64_t>(count) / m_channels;
    if (m_held.load(std::memory_order_relaxed)) {
        if (dB > m_attackDb.load(std::memory_order_relaxed)) {
            m_held.store(false, std::memory_order_relaxed);
            m_quietFrames = 0;
            releasePreroll(deliver);
            deliver(samples, count);
        } else {
            keepForPreroll(samples, count);
        }
        return;
    }
    deliver(samples, count);
    if (dB < m_releaseDb.load(std::memory_order_relaxed)) {
        m_quietFrames += frames;
        const std::int64_t releaseFrames =
            static_cast<std::int64_t>(m_releaseMs.load(std::memory_order_relaxed)) * m_rate / 1000;
        if (m_quietFrames >= releaseFrames) {
            m_held.store(true, std::memory_order_relaxed);
            m_prerollStart = 0;
            m_prerollFill = 0;
        }
    } else {
        m_quietFrames = 0;
    }
}

template <typename Deliver> void CaptureGate::releasePreroll(Deliver& deliver) {
    const std::size_t size = m_preroll.size();
    if (size == 0 || m_prerollFill == 0)
        return;
    const std::size_t firstPart =
        m_prerollFill < size - m_prerollStart ? m_prerollFill : size - m_prerollStart;
    deliver(m_preroll.data() + m_prerollStart, firstPart);
    if (m_prerollFill > firstPart)
        deliver(m_preroll.data(), m_prerollFill - firstPart);
    m_prerollStart = 0;
    m_prerollFill = 0;
}

} // namespace sonvale::capture
