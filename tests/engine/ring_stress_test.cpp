// The capture ring between two real threads, as the sound server's thread and the feed use
// it: a small ring, so it runs full and empty and wraps all the time; and the feed cut by a
// third. Under ThreadSanitizer this also shows the ring's memory ordering and the feed's
// locking are sound.

#include "engine/capture/FileFeed.h"
#include "engine/capture/SampleRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

using sonvale::capture::FileFeed;
using sonvale::capture::SampleRing;

TEST(SampleRingThreads, EverySampleArrivesOnceAndInOrder) {
    constexpr std::int64_t kTotal = 600'000;
    SampleRing ring;
    ring.reset(1021);

    std::thread writer([&] {
        std::mt19937 random(1);
        std::uniform_int_distribution<int> chunk(1, 700);
        std::vector<std::int16_t> samples(700);
        std::int64_t next = 0;
        while (next < kTotal) {
            const auto wanted =
                static_cast<std::size_t>(std::min<std::int64_t>(chunk(random), kTotal - next));
            for (std::size_t i = 0; i < wanted; ++i)
                samples[i] =
                    static_cast<std::int16_t>((next + static_cast<std::int64_t>(i)) & 0x7FFF);
            next += static_cast<std::int64_t>(ring.push(samples.data(), wanted));
            if (ring.available() > 1021)
                ADD_FAILURE() << "the ring claims more than it can hold";
        }
    });

    std::mt19937 random(2);
    std::uniform_int_distribution<int> chunk(1, 900);
    std::vector<std::int16_t> out(900);
    std::int64_t expected = 0;
    std::int64_t wrong = 0;
    while (expected < kTotal) {
        const std::size_t got = ring.pop(out.data(), static_cast<std::size_t>(chunk(random)));
        for (std::size_t i = 0; i < got; ++i, ++expected) {
            if (out[i] != static_cast<std::int16_t>(expected & 0x7FFF))
                ++wrong;
        }
    }
    writer.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(expected, kTotal);
    EXPECT_EQ(ring.available(), 0u);
}

// The feed between three threads as the engine runs it: the capture thread fills the ring,
// the feed thread writes whole blocks as they come, and the window's thread cuts: a split
// holds the sound, closes one file and opens the next. Every sample lands once, in order, in
// exactly one file, and nothing is written to a file while it is closed.
TEST(FeedThreads, CutsWhileAnotherThreadPumpsLoseAndDoubleNothing) {
    constexpr std::int64_t kTotal = 400'000;
    SampleRing ring;
    ring.reset(4093);
    FileFeed feed([&](std::int16_t* into, std::size_t room) { return ring.pop(into, room); },
                  [&] { return ring.available(); });
    feed.begin(37, 1, 50);

    std::vector<std::vector<std::int16_t>> files(1);
    std::atomic<bool> closed{false};
    std::atomic<std::int64_t> writtenWhileClosed{0};
    auto intoLast = [&]() -> FileFeed::Write {
        return [&](const std::vector<std::int16_t>& block) {
            if (closed.load())
                writtenWhileClosed += static_cast<std::int64_t>(block.size());
            files.back().insert(files.back().end(), block.begin(), block.end());
            return true;
        };
    };
    ASSERT_EQ(feed.cutTo(intoLast()), FileFeed::Result::kWritten);

    std::atomic<bool> captured{false};
    std::thread capture([&] {
        std::vector<std::int16_t> samples(300);
        for (std::int64_t next = 0; next < kTotal;) {
            const auto wanted =
                static_cast<std::size_t>(std::min<std::int64_t>(300, kTotal - next));
            for (std::size_t i = 0; i < wanted; ++i)
                samples[i] =
                    static_cast<std::int16_t>((next + static_cast<std::int64_t>(i)) & 0x7FFF);
            next += static_cast<std::int64_t>(ring.push(samples.data(), wanted));
        }
        captured = true;
    });
    std::atomic<bool> stop{false};
    std::thread pumping([&] {
        while (!stop.load())
            EXPECT_EQ(feed.pump(false), FileFeed::Result::kWritten);
    });

    // Splits: fifty at least, and more for as long as the capture lasts.
    for (int splits = 0; splits < 50 || !captured.load(); ++splits) {
        ASSERT_EQ(feed.cutAndHold(), FileFeed::Result::kWritten);
        closed = true;
        files.emplace_back(); // the next file, made while the sound waits
        closed = false;
        ASSERT_EQ(feed.cutTo(intoLast()), FileFeed::Result::kWritten);
    }
    capture.join();
    stop = true;
    pumping.join();
    ASSERT_EQ(feed.cutTo(nullptr), FileFeed::Result::kWritten); // the stop takes the rest

    EXPECT_EQ(writtenWhileClosed.load(), 0);
    EXPECT_GT(files.size(), 50u);
    std::int64_t expected = 0;
    std::int64_t wrong = 0;
    for (const auto& file : files) {
        for (const std::int16_t sample : file) {
            if (sample != static_cast<std::int16_t>(expected & 0x7FFF))
                ++wrong;
            ++expected;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(expected, kTotal);
}
