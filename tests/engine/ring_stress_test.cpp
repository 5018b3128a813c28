// The capture ring between two real threads, as the sound server's thread and the window use
// it: a small ring, so it runs full and empty and wraps all the time. Under ThreadSanitizer
// this also shows the ring's memory ordering is sound.

#include "engine/capture/SampleRing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <thread>
#include <vector>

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
