#pragma once

// Tools for tests on the private sound server: choosing an input, decoding what was written,
// a second capture of the same output to measure against (ReferenceCapture.h), and finding where
// one stretch of sound lies inside another.

#include "ReferenceCapture.h"
#include "engine/codec/CodecAudioFile.h"
#include "engine/pulse/PulseAudioRecord.h"

#include <QFile>
#include <QString>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>

namespace sonvale::test {

inline int indexOfInput(pulse::PulseAudioRecord& record, const QString& name) {
    for (int i = 1; i <= record.SourceCount(); ++i) {
        record.SelectSource(i);
        if (record.SourceName() == name)
            return i;
    }
    return 0;
}

inline void selectInput(pulse::PulseAudioRecord& record, const QString& name) {
    ASSERT_GE(record.DeviceCount(), 1);
    record.SelectDevice(1);
    const int input = indexOfInput(record, name);
    ASSERT_GT(input, 0) << qPrintable(name);
    record.SelectSource(input);
    record.SetSourceSelected(true);
}

inline SampleBlock decodeAll(const QString& path, int* rate = nullptr, int* channels = nullptr) {
    CodecAudioFile file;
    file.Open(path, 0, 1);
    EXPECT_FALSE(failed(file.LastError())) << qPrintable(path);
    if (rate)
        *rate = file.Format();
    if (channels)
        *channels = file.SubFormat();
    SampleBlock all;
    for (SampleBlock b = file.ReadArray(8192); !b.empty(); b = file.ReadArray(8192))
        all.insert(all.end(), b.begin(), b.end());
    return all;
}

// Where a WAV file's sound begins: after its header and whatever chunks (the tags' LIST INFO)
// come before its data chunk; -1 for a file without one.
inline qint64 wavDataStart(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = file.read(4096);
    for (qint64 at = 12; at + 8 <= head.size();) {
        const auto size = qFromLittleEndian<quint32>(head.constData() + at + 4);
        if (head.mid(at, 4) == "data")
            return at + 8;
        at += 8 + size + (size & 1);
    }
    return -1;
}

// Checks that the file's Info frame gives its length and that this length is what decodes
// (the file was finished, not cut off); returns that length in frames.
inline std::int64_t expectFinished(const QString& path, int* rate = nullptr) {
    CodecAudioFile file;
    file.Open(path, 0, 1);
    EXPECT_FALSE(failed(file.LastError())) << qPrintable(path);
    const std::int64_t promised = file.SampleCount();
    file.Close();
    int channels = 0;
    const SampleBlock decoded = decodeAll(path, rate, &channels);
    EXPECT_GT(promised, 0) << qPrintable(path);
    EXPECT_EQ(static_cast<std::int64_t>(decoded.size()) / std::max(channels, 1), promised)
        << qPrintable(path);
    return promised;
}

// Interleaved white noise, the same for the same seed: a stretch of it occurs only once, so
// it tells exactly where a piece of a recording came from.
inline SampleBlock noise(int channels, std::int64_t frames, double amplitude = 0.4,
                         unsigned seed = 7) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> value(-amplitude, amplitude);
    SampleBlock block(static_cast<std::size_t>(frames) * channels);
    for (std::size_t i = 0; i < block.size(); i += static_cast<std::size_t>(channels)) {
        const auto sample = static_cast<std::int16_t>(std::lround(32767.0 * value(generator)));
        for (int c = 0; c < channels; ++c)
            block[i + static_cast<std::size_t>(c)] = sample;
    }
    return block;
}

using Moment = ReferenceCapture::Moment;

// How far the recorder's and the reference's views of one moment may lie apart. Each learns
// the server's position from its own timing reports (they agree to a few milliseconds), and
// the private server's null sink mixes up to one 20 ms block ahead, which a stream that joins
// may or may not get: one block and the reports' disagreement together. Measured idle and
// with two CPU hogs beside a second suite: up to 11 ms; with compilers filling both cores
// beside the suite once 20.5 ms (a whole block, and half a millisecond more).
constexpr double kTimingSlackSeconds = 0.025;

// A frame position of the reference that must lie within a moment (the server's and the
// reference's timing reports agree to a few milliseconds, hence the slack).
inline void expectWithin(double frame, const Moment& moment, double slackFrames, const char* what) {
    EXPECT_GE(frame, static_cast<double>(moment.before) - slackFrames)
        << what << ": " << (static_cast<double>(moment.before) - frame) << " frames early";
    EXPECT_LE(frame, static_cast<double>(moment.after) + slackFrames)
        << what << ": " << (frame - static_cast<double>(moment.after)) << " frames late";
}

// A length in frames that must lie between what the reference heard from one moment to
// the next, at the least and at the most.
inline void expectLengthBetween(double frames, const Moment& from, const Moment& to,
                                double slackFrames, const char* what) {
    EXPECT_GE(frames, static_cast<double>(to.before - from.after) - slackFrames) << what;
    EXPECT_LE(frames, static_cast<double>(to.after - from.before) + slackFrames) << what;
}

// What the reference heard from the end of one moment to the start of the next (interleaved
// stereo): the same time as a recording made between the two clicks.
inline SampleBlock heardBetween(const ReferenceCapture& reference, const Moment& from,
                                const Moment& to) {
    const SampleBlock& heard = reference.samples();
    const auto frames = static_cast<std::int64_t>(heard.size()) / 2;
    const std::int64_t begin = std::clamp<std::int64_t>(from.after, 0, frames);
    const std::int64_t end = std::clamp<std::int64_t>(to.before, begin, frames);
    return SampleBlock(heard.begin() + begin * 2, heard.begin() + end * 2);
}

// How well the piece matches the haystack from frame `at`: the sum of their products.
inline double correlation(const SampleBlock& source, int sourceChannels, std::int64_t from,
                          std::int64_t length, const SampleBlock& haystack, int haystackChannels,
                          std::int64_t at) {
    double sum = 0;
    for (std::int64_t i = 0; i < length; ++i)
        sum += static_cast<double>(source[static_cast<std::size_t>((from + i) * sourceChannels)]) *
               haystack[static_cast<std::size_t>((at + i) * haystackChannels)];
    return sum;
}

// Where `piece` (frames [from, from + length) of the first channel of `source`) lies in the
// first channel of `haystack`, searched between frames `searchFrom` and `searchTo`: the frame
// at which the best match starts. Both are interleaved with the given channel counts.
inline std::int64_t locate(const SampleBlock& source, int sourceChannels, std::int64_t from,
                           std::int64_t length, const SampleBlock& haystack, int haystackChannels,
                           std::int64_t searchFrom, std::int64_t searchTo) {
    const std::int64_t haystackFrames =
        static_cast<std::int64_t>(haystack.size()) / haystackChannels;
    searchFrom = std::max<std::int64_t>(searchFrom, 0);
    searchTo = std::min(searchTo, haystackFrames - length);
    std::int64_t best = -1;
    double bestScore = -1e300;
    for (std::int64_t at = searchFrom; at <= searchTo; ++at) {
        const double score =
            correlation(source, sourceChannels, from, length, haystack, haystackChannels, at);
        if (score > bestScore) {
            bestScore = score;
            best = at;
        }
    }
    return best;
}

// locate to a fraction of a sample: two captures resampled by the server each on their own
// lie a fraction of a sample apart, and the whole-sample peak may round either way.
inline double locatePrecisely(const SampleBlock& source, int sourceChannels, std::int64_t from,
                              std::int64_t length, const SampleBlock& haystack,
                              int haystackChannels, std::int64_t searchFrom,
                              std::int64_t searchTo) {
    const std::int64_t best = locate(source, sourceChannels, from, length, haystack,
                                     haystackChannels, searchFrom, searchTo);
    const std::int64_t haystackFrames =
        static_cast<std::int64_t>(haystack.size()) / haystackChannels;
    if (best < 1 || best + 1 > haystackFrames - length)
        return static_cast<double>(best);
    const auto score = [&](std::int64_t at) {
        return correlation(source, sourceChannels, from, length, haystack, haystackChannels, at);
    };
    const double before = score(best - 1);
    const double peak = score(best);
    const double after = score(best + 1);
    const double curve = before - 2 * peak + after;
    if (curve >= 0)
        return static_cast<double>(best);
    return static_cast<double>(best) + 0.5 * (before - after) / curve;
}

} // namespace sonvale::test
