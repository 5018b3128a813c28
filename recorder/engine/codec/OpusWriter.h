#pragma once

#include "SndfileWriter.h"

#include <QString>

#include <memory>

namespace sonvale {

// Writes an Ogg Opus file through libsndfile, at the 48 kHz Opus works at, with libopus's
// variable bitrate around the bitrate chosen (libsndfile 1.2 offers no other mode for Opus).
// Each Ogg page reaches the disk as it is complete, so a file whose writer died decodes up to
// its last whole page.
class OpusWriter final : public SndfileWriter {
public:
    static constexpr int kRate = 48000;
    // What libsndfile's encoder spans, per channel.
    static constexpr int kMinBitrateBps = 6000;
    static constexpr int kMaxBitrateBps = 256000;

    struct Settings {
        int channels = 2;       // 1 mono, 2 stereo
        int bitrateBps = 64000; // for all channels together
    };

    // nullptr with error set (EngineError) when the file cannot be made.
    static std::unique_ptr<OpusWriter> create(const QString& path, const Settings& settings,
                                              const FileTags& tags, EngineError& error);
    // libsndfile sets an Opus bitrate through its compression level, which runs linearly
    // from the most bits per channel (0) to the fewest (1).
    static double compressionFor(int bitrateBps, int channels);

private:
    OpusWriter() = default;
};

} // namespace sonvale
