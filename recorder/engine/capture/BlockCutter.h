#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace sonvale::capture {

// Cuts captured sound into the recorder's blocks, the same for the real and the simulated
// card. The feed runs it under its lock, one thread at a time; the handler of a block only
// writes it.
class BlockCutter {
public:
    using Samples = std::vector<std::int16_t>;
    // Copies up to `room` captured samples to `into`; returns how many it copied.
    using Take = std::function<std::size_t(std::int16_t* into, std::size_t room)>;
    // A whole block (or, with `rest`, the last short one).
    using Emit = std::function<void(const Samples& block)>;

    // A new capture: blocks of `blockFrames` frames of `channels` samples, taken in bites
    // of at most `biteFrames` frames.
    void begin(int blockFrames, int channels, int biteFrames);
    // Capture ended: the unfinished block goes, memory is freed.
    void end();

    // Takes bites until one comes back short, raising `emit` for each whole block; with
    // `rest` the samples short of a block go out as one last block.
    void deliver(const Take& take, bool rest, const Emit& emit);

private:
    void emitPending(const Emit& emit);

    std::size_t m_blockSamples = 0;
    Samples m_bite;
    Samples m_pending;
};

} // namespace sonvale::capture
