#pragma once

#include "BlockCutter.h"

#include <functional>
#include <mutex>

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

    // `take` hands over what was captured, in order; it runs under the feed's lock.
    explicit FileFeed(Take take) : m_take(std::move(take)) {}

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
    // Everything captured until now goes where sound went until now (unless it was held:
    // then it belongs to what follows); from here on sound goes through `write`, or nowhere
    // (an empty one).
    [[nodiscard]] Result cutTo(Write write);
    // As cutTo, but what follows waits until the next cutTo.
    [[nodiscard]] Result cutAndHold();

private:
    Result pumpLocked(bool rest);

    const Take m_take;
    std::mutex m_mutex;
    BlockCutter m_cutter;
    Write m_write;
    bool m_held = false;
};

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
