#pragma once

#include "SndfileWriter.h"

#include <QString>

#include <memory>

namespace sonvale {

// Writes a FLAC file through libsndfile. FLAC frames reach the disk as they are encoded, so a
// file whose writer died decodes up to its last whole frame; only the length in its header
// stays unknown (0) until the file is finished.
class FlacWriter final : public SndfileWriter {
public:
    struct Settings {
        int rate = 44100;
        int channels = 2; // 1 mono, 2 stereo
        int bits = 16;    // 16, or 24 (the 16-bit sound in the upper bits)
        int level = 5;    // FLAC's compression level 0 (fastest) .. 8 (smallest)
    };

    // nullptr with error set (EngineError) when the file cannot be made.
    static std::unique_ptr<FlacWriter> create(const QString& path, const Settings& settings,
                                              const FileTags& tags, EngineError& error);

private:
    FlacWriter() = default;
};

} // namespace sonvale
