#pragma once

#include "BlockCutter.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace sonvale::capture {

// Where captured sound goes once it is cut into blocks: into the recording's file, nowhere
// (the level check, a pause), or it waits where it was captured (between the files of a
// split). The real card pumps it on a thread of its own as sound arrives, the simulated one
// on its clock; the cuts come from the user-interface thread. One lock keeps a cut and a
// write from crossing, so a file is closed or made only while nothing is written to it.
class FileFeed {
public:
    using Take = BlockCutter::Take;
    // Writes one block into the file; false when the file refused it.
    using Write = std::function<bool(const BlockCutter::Samples& block)>;
    enum class Result { kWritten, kRefused };

    // How many samples wait to be taken.
    using Waiting = std::function<std::size_t()>;

    // `take` hands over what was captured, in order, and `waiting` says how much there is;
    // both run under the feed's lock.
    FileFeed(Take take, Waiting waiting) : m_take(std::move(take)), m_waiting(std::move(waiting)) {}

    // A new capture: blocks of `blockFrames` frames, taken in bites of `biteFrames`. The
    // target stays what the last cut chose.
    void begin(int blockFrames, int channels, int biteFrames);
    // Capture ended: nothing is pumped until the next begin. The target stays, for a capture
    // started again.
    void end();
    // Sound goes nowhere, with no cut: what is held is forgotten.
    void sendNowhere();

    // Moves what was captured into the target in whole blocks; with `rest` the samples short
    // of a block go too. Nothing moves while held. kRefused when the file refused a block in
    // this call: from then on sound goes nowhere.
    [[nodiscard]] Result pump(bool rest);
    // No limit to what a cut sends into its file.
    static constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

    // Everything captured until now goes where sound went until now (unless it was held:
    // then it belongs to what follows); from here on sound goes through `write`, or nowhere
    // (an empty one). Once `limit` samples have gone through `write`, what follows waits as
    // after cutAndHold: a length limit or a split by time falls on its very sample, however
    // late the cut that follows it comes.
    [[nodiscard]] Result cutTo(Write write, std::size_t limit = kNoLimit);
    // As cutTo, but what follows waits until the next cutTo.
    [[nodiscard]] Result cutAndHold();
    // As cutAndHold, but only the newest `samples` wait: older sound is dropped as new comes
    // (the sound before Record, kept in memory).
    [[nodiscard]] Result cutAndKeep(std::size_t samples);
    // Whether what is captured waits, all of it, for the next cut (after cutAndHold, or a
    // cut's limit reached): everything before it is where it belongs already. Not while
    // only the newest is kept (cutAndKeep): what is kept still ends with what comes.
    bool held();

private:
    Result pumpLocked(bool rest);
    void dropBeyondKept();

    const Take m_take;
    const Waiting m_waiting;
    int m_channels = 2;
    std::size_t m_kept = 0; // while held: the most that waits; 0 for all of it
    std::vector<std::int16_t> m_dropped;
    std::mutex m_mutex;
    BlockCutter m_cutter;
    Write m_write;
    std::size_t m_room = kNoLimit; // what the target may still take
    bool m_held = false;
};

// The samples of so many frames, for a cut's limit; a negative count is no limit.
inline std::size_t samplesOf(std::int64_t frames, int channels) {
    if (frames < 0)
        return FileFeed::kNoLimit;
    return static_cast<std::size_t>(frames) * static_cast<std::size_t>(std::max(channels, 1));
}

// The writer for one of the engine's files: a write is refused when the file's LastError
// says so afterwards. No file: sound goes nowhere.
template <typename File, typename Error> FileFeed::Write writingInto(File* file, Error refused) {
    if (!file)
        return {};
    return [file, refused](const BlockCutter::Samples& block) {
        file->WriteArray(block);
        return file->LastError() != refused;
    };
}

} // namespace sonvale::capture
