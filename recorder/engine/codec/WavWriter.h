#pragma once

#include "SndfileWriter.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace sonvale {

// Writes a PCM WAV file through libsndfile. The header's sizes are brought up to date with
// every block, so a file whose writer died (a crash, a kill, a power cut after the disk had
// it) opens everywhere with everything written until then.
class WavWriter final : public SndfileWriter {
public:
    // The RIFF header counts the file's bytes in 32 bits.
    static constexpr std::int64_t kRiffLimitBytes = 0xFFFFFFFFLL;

    struct Settings {
        int rate = 44100;
        int channels = 2; // 1 mono, 2 stereo
        int bits = 16;    // 16 signed, or 8 unsigned
        // A block that would take the file past this many bytes is refused, so no header
        // ever holds a size that wrapped round. The recorder moves on to a new file well
        // before; this is the guard behind it.
        std::int64_t maxBytes = kRiffLimitBytes;
    };

    // nullptr with error set (EngineError) when the file cannot be made.
    static std::unique_ptr<WavWriter> create(const QString& path, const Settings& settings,
                                             const FileTags& tags, EngineError& error);

private:
    WavWriter() = default;
    bool mayWrite(std::int64_t frames) const override;

    std::int64_t m_frameBytes = 4;
    std::int64_t m_maxBytes = kRiffLimitBytes;
};

} // namespace sonvale
