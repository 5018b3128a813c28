/*
 * Regroups sound pulled in bites into blocks of a fixed length: begin sizes both buffers, deliver
 * fills and emits, and end frees them, after which deliver does nothing.
 */
#include "BlockCutter.h"

#include <algorithm>

namespace sonvale::capture {

void BlockCutter::begin(int blockFrames, int channels, int biteFrames) {
    const auto width = static_cast<std::size_t>(std::max(channels, 1));
    m_blockSamples = static_cast<std::size_t>(std::max(blockFrames, 0)) * width;
    m_pending.clear();
    m_pending.reserve(std::max<std::size_t>(m_blockSamples, 1));
    m_bite.resize(static_cast<std::size_t>(std::max(biteFrames, 1)) * width);
}

void BlockCutter::end() {
    Samples().swap(m_pending);
    Samples().swap(m_bite);
}

void BlockCutter::emitPending(const Emit& emit) {
    emit(m_pending);
    m_pending.clear();
}

void BlockCutter::deliver(const Take& take, bool rest, const Emit& emit) {
    if (m_bite.empty())
        return;
    for (bool more = true; more;) {
        const std::size_t got = take(m_bite.data(), m_bite.size());
        // A full bite means more may be waiting; a short one ends the loop.
        more = got == m_bite.size();
        std::size_t used = 0;
        // With a block size of zero the sound is still taken, but dropped.
        while (m_blockSamples > 0 && used < got) {
            // With blocks of 4 samples, 3 pending and 6 got, this takes 1, then 4, then leaves 1
            // pending.
            const std::size_t n = std::min(m_blockSamples - m_pending.size(), got - used);
            m_pending.insert(m_pending.end(), m_bite.begin() + static_cast<std::ptrdiff_t>(used),
                             m_bite.begin() + static_cast<std::ptrdiff_t>(used + n));
            used += n;
            if (m_pending.size() == m_blockSamples)
                emitPending(emit);
        }
    }
    if (rest && !m_pending.empty())
        emitPending(emit);
}

} // namespace sonvale::capture
