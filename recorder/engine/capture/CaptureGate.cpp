#include "CaptureGate.h"

#include <algorithm>

namespace sonvale::capture {

void CaptureGate::prepare(int rate, int channels, int prerollMs) {
    m_rate = rate;
    m_channels = channels == 1 ? 1 : 2;
    m_preroll.assign(static_cast<std::size_t>(rate) * prerollMs / 1000 * m_channels, 0);
    m_prerollStart = 0;
    m_prerollFill = 0;
    m_quietFrames = 0;
    // With sound activation on, capture begins with the first sound, not with the silence
    // before it (a restarted recording after a silence split waits for the next sound).
    m_held.store(m_enabled.load());
    m_peak[0].store(0);
    m_peak[1].store(0);
}

void CaptureGate::keepForPreroll(const std::int16_t* samples, std::size_t count) {
    const std::size_t size = m_preroll.size();
    if (size == 0)
        return;
    // Keep only the newest `size` samples, always whole frames.
    if (count > size) {
        samples += count - size;
        count = size;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t end = (m_prerollStart + m_prerollFill) % size;
        m_preroll[end] = samples[i];
        if (m_prerollFill < size)
            ++m_prerollFill;
        else
            m_prerollStart = (m_prerollStart + 1) % size;
    }
}

int CaptureGate::levelFromPeak(int peak) {
    if (peak <= 0)
        return 0;
    const double level = 20.0 * std::log10(peak / 32768.0) + 91.0;
    return std::clamp(static_cast<int>(std::lround(level)), 0, 91);
}

int CaptureGate::takeLevel(int channel) {
    return levelFromPeak(m_peak[channel == 0 ? 0 : 1].exchange(0));
}

} // namespace sonvale::capture
