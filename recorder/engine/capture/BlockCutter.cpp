#include "BlockCutter.h"

#include <algorithm>

namespace sonvale::capture {

void BlockCutter::begin(int blockFrames, int channels, int biteFrames) {
    ++m_generation;
    const auto width = static_cast<std::size_t>(std::max(channels, 1));
    m_blockSamples = static_cast<std::size_t>(std::max(blockFrames, 0)) * width;
    m_blockCount = 0;
    m_pending.clear();
    m_pending.reserve(std::max<std::size_t>(m_blockSamples, 1));
    m_bite.resize(static_cast<std::size_t>(std::max(biteFrames, 1)) * width);
}

void BlockCutter::end() {
    ++m_generation;
    Samples().swap(m_pending);
    Samples().swap(m_bite);
}

void BlockCutter::emitPending(const Emit& emit) {
    m_lastBlock.assign(m_pending.begin(), m_pending.end());
    m_pending.clear();
    emit(++m_blockCount);
}

void BlockCutter::deliver(const Take& take, bool rest, const Emit& emit) {
    if (m_delivering || m_bite.empty())
        return;
    m_delivering = true;
    const std::uint64_t generation = m_generation;
    auto current = [&] { return m_generation == generation; };
    bool more = true;
    while (more && current()) {
        const std::size_t got = take(m_bite.data(), m_bite.size());
        more = got == m_bite.size();
        std::size_t used = 0;
        while (m_blockSamples > 0 && used < got && current()) {
            const std::size_t n = std::min(m_blockSamples - m_pending.size(), got - used);
            m_pending.insert(m_pending.end(), m_bite.begin() + static_cast<std::ptrdiff_t>(used),
                             m_bite.begin() + static_cast<std::ptrdiff_t>(used + n));
            used += n;
            if (m_pending.size() == m_blockSamples)
                emitPending(emit);
        }
    }
    if (rest && current() && !m_pending.empty())
        emitPending(emit);
    m_delivering = false;
}

} // namespace sonvale::capture
