#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace sonvale::capture {

// Cuts captured sound into the recorder's blocks, the same for the real and the simulated
// card; one thread at a time. The handler of a block may end or begin capture, or deliver
// from inside itself: the cut stops at once with nothing stale handed out, and a nested
// delivery does nothing.
class BlockCutter {
public:
    using Samples = std::vector<std::int16_t>;
    // Copies up to `room` captured samples to `into`; returns how many it copied.
    using Take = std::function<std::size_t(std::int16_t* into, std::size_t room)>;
    // A block is ready in lastBlock(); its number counts from the last begin or restartCount.
    using Emit = std::function<void(int blockNumber)>;

    // A new capture: blocks of `blockFrames` frames of `channels` samples, taken in bites
    // of at most `biteFrames` frames. Whatever a delivery under way still held is stale.
    void begin(int blockFrames, int channels, int biteFrames);
    // Capture ended: a delivery under way stops, the unfinished block goes, memory is freed.
    void end();
    void restartCount() { m_blockCount = 0; }

    // Takes bites until one comes back short, raising `emit` for each whole block; with
    // `rest` the samples short of a block go out as one last block.
    void deliver(const Take& take, bool rest, const Emit& emit);

    const Samples& lastBlock() const { return m_lastBlock; }
    // The samples of the block being filled.
    const Samples& pending() const { return m_pending; }
    bool delivering() const { return m_delivering; }
    // Changes with every begin and end.
    std::uint64_t generation() const { return m_generation; }

private:
    void emitPending(const Emit& emit);

    std::size_t m_blockSamples = 0;
    std::uint64_t m_generation = 0;
    bool m_delivering = false;
    int m_blockCount = 0;
    Samples m_bite;
    Samples m_pending;
    Samples m_lastBlock;
};

} // namespace sonvale::capture
