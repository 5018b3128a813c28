#pragma once

// Small measuring tools for tests that listen to what the engine produced.

#include "engine/AudioEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace sonvale::test {

// Interleaved sine samples.
inline SampleBlock sine(double frequency, int rate, int channels, std::int64_t frames,
                        double amplitude = 0.5, std::int64_t phaseFrames = 0) {
    SampleBlock block(static_cast<std::size_t>(frames) * channels);
    for (std::int64_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i + phaseFrames) / rate;
        const auto value = static_cast<std::int16_t>(
            std::lround(32767.0 * amplitude * std::sin(2 * std::numbers::pi * frequency * t)));
        for (int c = 0; c < channels; ++c)
            block[static_cast<std::size_t>(i) * channels + c] = value;
    }
    return block;
}

// The frequency of a steady tone, from the rising crossings of the first channel. A
// crossing counts only once the signal has swung past a tenth of its peak each way, so
// codec noise around silence does not count as sound.
inline double dominantFrequency(const SampleBlock& samples, int rate, int channels) {
    const std::size_t frames = samples.size() / channels;
    int peak = 0;
    for (std::size_t i = 0; i < frames; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i * channels])));
    const int threshold = std::max(peak / 10, 1);
    std::int64_t firstCrossing = -1;
    std::int64_t lastCrossing = -1;
    int crossings = 0;
    bool low = false;
    for (std::size_t i = 0; i < frames; ++i) {
        const int value = samples[i * channels];
        if (value < -threshold) {
            low = true;
        } else if (value > threshold && low) {
            low = false;
            if (firstCrossing < 0)
                firstCrossing = static_cast<std::int64_t>(i);
            lastCrossing = static_cast<std::int64_t>(i);
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * static_cast<double>(rate) /
           static_cast<double>(lastCrossing - firstCrossing);
}

// The frequency of a tone heard through the private server, second by second, by the
// median: a player starved on a loaded machine leaves a moment of silence in what the server
// itself heard, which is no fault of the recording.
inline double steadyFrequency(const SampleBlock& samples, int rate, int channels) {
    const auto window = static_cast<std::ptrdiff_t>(rate) * channels;
    std::vector<double> perSecond;
    for (auto at = samples.begin(); samples.end() - at >= window; at += window)
        perSecond.push_back(dominantFrequency(SampleBlock(at, at + window), rate, channels));
    if (perSecond.empty())
        return dominantFrequency(samples, rate, channels);
    std::nth_element(perSecond.begin(), perSecond.begin() + perSecond.size() / 2, perSecond.end());
    return perSecond[perSecond.size() / 2];
}

inline double peakOf(const SampleBlock& samples) {
    int peak = 0;
    for (std::int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak / 32768.0;
}

// How strong one frequency is in the first channel over frames [from, to), as an amplitude
// (a full-scale sine: 1); to < 0 reads to the end.
inline double toneLevel(const SampleBlock& samples, int rate, int channels, double frequency,
                        std::int64_t from = 0, std::int64_t to = -1) {
    const auto frames = static_cast<std::int64_t>(samples.size()) / channels;
    if (to < 0 || to > frames)
        to = frames;
    if (to <= from)
        return 0;
    const double step = 2 * std::numbers::pi * frequency / rate;
    double re = 0, im = 0;
    for (std::int64_t i = from; i < to; ++i) {
        const double x = samples[static_cast<std::size_t>(i * channels)] / 32768.0;
        re += x * std::cos(step * static_cast<double>(i));
        im += x * std::sin(step * static_cast<double>(i));
    }
    return 2 * std::hypot(re, im) / static_cast<double>(to - from);
}

// The tone's level in each tenth of a second: a stream with gaps or jumps of phase still
// reads at its level there, where one sum over the whole would not.
inline std::vector<double> toneLevels(const SampleBlock& samples, int rate, int channels,
                                      double frequency) {
    const std::int64_t window = rate / 10;
    std::vector<double> levels;
    const auto frames = static_cast<std::int64_t>(samples.size()) / channels;
    for (std::int64_t from = 0; from + window <= frames; from += window)
        levels.push_back(toneLevel(samples, rate, channels, frequency, from, from + window));
    return levels;
}

inline double meanOf(const std::vector<double>& values, std::size_t from = 0,
                     std::size_t to = SIZE_MAX) {
    to = std::min(to, values.size());
    if (to <= from)
        return 0;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += values[i];
    return sum / static_cast<double>(to - from);
}

} // namespace sonvale::test
