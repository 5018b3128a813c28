#pragma once

#include "SndfileWriter.h"

#include <QString>

#include <memory>

namespace sonvale {

// Writes an Ogg Vorbis file through libsndfile at the recorder's usual rate.
class VorbisWriter final : public SndfileWriter {
public:
    static constexpr int kRate = 44100;

    struct Settings {
        int channels = 2; // 1 mono, 2 stereo
        int level = 6;    // Vorbis quality 0 (smallest) .. 10 (best)
    };

    static std::unique_ptr<VorbisWriter> create(const QString& path, const Settings& settings,
                                                const FileTags& tags, EngineError& error);

private:
    VorbisWriter() = default;
};

} // namespace sonvale
