/*
 * Pumps captured samples through the cutter to the current target. Every method here locks the
 * mutex except pumpLocked, which relies on its caller holding it. A cut flushes to the old target
 * before switching.
 */
#include "FileFeed.h"

namespace sonvale::capture {

void FileFeed::begin(int blockFrames, int channels, int biteFrames) {
    const std::lock_guard lock(m_mutex);
    m_cutter.begin(blockFrames, channels, biteFrames);
    m_held = false;
}

void FileFeed::end() {
    const std::lock_guard lock(m_mutex);
    m_cutter.end();
}

void FileFeed::sendNowhere() {
    const std::lock_guard lock(m_mutex);
    m_write = nullptr;
    m_held = false;
}

FileFeed::Result FileFeed::pumpLocked(bool rest) {
    if (m_held)
        return Result::kWritten;
    Result result = Result::kWritten;
    m_cutter.deliver(m_take, rest, [this, &result](const BlockCutter::Samples& block) {
        // Without a target the block is dropped but counts as written; blocks left in this call
        // after a refusal take the same path, so the result stays kRefused.
        if (!m_write || m_write(block))
            return;
        // The file keeps what came before; nothing after a hole may follow it in.
        m_write = nullptr;
        result = Result::kRefused;
    });
    return result;
}

FileFeed::Result FileFeed::pump(bool rest) {
    const std::lock_guard lock(m_mutex);
    return pumpLocked(rest);
}

FileFeed::Result FileFeed::cutTo(Write write) {
    const std::lock_guard lock(m_mutex);
    const Result result = pumpLocked(true);
    m_write = std::move(write);
    m_held = false;
    return result;
}

FileFeed::Result FileFeed::cutAndHold() {
    const std::lock_guard lock(m_mutex);
    const Result result = pumpLocked(true);
    // Set only after the flush, because pumpLocked returns at once while held.
    m_held = true;
    return result;
}

} // namespace sonvale::capture
