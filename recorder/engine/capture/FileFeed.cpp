/*
 * Moves captured samples from m_take through the block cutter into m_write, discards them when
 * m_write is empty, or leaves them waiting while m_held is set. Each cut first pumps under the old
 * settings, then changes target, limit and hold under the same lock. pumpLocked and dropBeyondKept
 * rely on the caller holding m_mutex.
 */
#include "FileFeed.h"

#include <algorithm>

namespace sonvale::capture {

void FileFeed::begin(int blockFrames, int channels, int biteFrames) {
    const std::lock_guard lock(m_mutex);
    m_cutter.begin(blockFrames, channels, biteFrames);
    m_channels = channels;
    m_held = false;
    m_kept = 0;
}

void FileFeed::end() {
    const std::lock_guard lock(m_mutex);
    m_cutter.end();
}

void FileFeed::sendNowhere() {
    const std::lock_guard lock(m_mutex);
    m_write = nullptr;
    m_room = kNoLimit;
    m_held = false;
    m_kept = 0;
}

void FileFeed::dropBeyondKept() {
    const std::size_t waiting = m_waiting();
    if (m_kept == 0 || waiting <= m_kept)
        return;
    // Whole frames only, so the channels stay in step.
    const std::size_t channels = static_cast<std::size_t>(std::max(m_channels, 1));
    // With 1000 kept, 1501 waiting and two channels, 501 / 2 * 2 drops 500 and leaves 1001.
    std::size_t excess = (waiting - m_kept) / channels * channels;
    m_dropped.resize(std::min<std::size_t>(excess, 8192 * channels));
    while (excess > 0) {
        const std::size_t got = m_take(m_dropped.data(), std::min(excess, m_dropped.size()));
        // An empty take leaves the excess unchanged, so the loop would otherwise spin with the
        // lock held.
        if (got == 0)
            break;
        excess -= got;
    }
}

FileFeed::Result FileFeed::pumpLocked(bool rest) {
    if (m_held) {
        dropBeyondKept();
        return Result::kWritten;
    }
    Result result = Result::kWritten;
    const auto write = [this, &result](const BlockCutter::Samples& block) {
        if (!m_write || m_write(block))
            return;
        // The file keeps what came before; nothing after a hole may follow it in.
        m_write = nullptr;
        result = Result::kRefused;
    };
    if (m_room == kNoLimit) {
        m_cutter.deliver(m_take, rest, write);
        return result;
    }
    m_cutter.deliver(
        [this](std::int16_t* into, std::size_t room) {
            // A take cut down by the room comes back short, which ends deliver at the limit: with
            // 300 left and room for 1000, 300 are taken and the others stay waiting.
            const std::size_t got = m_take(into, std::min(room, m_room));
            m_room -= got;
            return got;
        },
        rest, write);
    if (m_room == 0) {
        // The limit's last short block goes into the file; the rest waits for the next cut.
        m_cutter.deliver([](std::int16_t*, std::size_t) { return std::size_t{0}; }, true, write);
        m_held = true;
        m_kept = 0;
        m_room = kNoLimit;
    }
    return result;
}

FileFeed::Result FileFeed::pump(bool rest) {
    const std::lock_guard lock(m_mutex);
    return pumpLocked(rest);
}

FileFeed::Result FileFeed::cutTo(Write write, std::size_t limit) {
    const std::lock_guard lock(m_mutex);
    // Must run before m_write changes: a refusal returned here is the old target's.
    const Result result = pumpLocked(true);
    m_write = std::move(write);
    // Whole frames only, so the channels stay in step.
    const std::size_t channels = static_cast<std::size_t>(std::max(m_channels, 1));
    // Without a writer there is no limit, or discarded sound would use up the room and start a
    // hold.
    m_room = limit == kNoLimit || !m_write ? kNoLimit : limit / channels * channels;
    m_held = false;
    m_kept = 0;
    // A limit below one frame, such as 1 sample in stereo, rounds to 0 and holds at once.
    if (m_room == 0) {
        m_held = true;
        m_room = kNoLimit;
    }
    return result;
}

FileFeed::Result FileFeed::cutAndHold() {
    const std::lock_guard lock(m_mutex);
    const Result result = pumpLocked(true);
    m_room = kNoLimit;
    m_held = true;
    m_kept = 0;
    return result;
}

bool FileFeed::held() {
    const std::lock_guard lock(m_mutex);
    return m_held && m_kept == 0;
}

FileFeed::Result FileFeed::cutAndKeep(std::size_t samples) {
    const std::lock_guard lock(m_mutex);
    const Result result = pumpLocked(true);
    m_room = kNoLimit;
    m_held = true;
    // At least 1, because 0 means everything waits.
    m_kept = std::max<std::size_t>(samples, 1);
    // Trims a backlog from an earlier hold now, not at the next pump.
    dropBeyondKept();
    return result;
}

} // namespace sonvale::capture
