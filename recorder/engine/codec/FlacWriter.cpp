/*
 * Sets up a FLAC file by translating the settings into libsndfile's terms and opening it through
 * the base class.
 */
#include "FlacWriter.h"

#include <sndfile.h>

#include <algorithm>

namespace sonvale {

std::unique_ptr<FlacWriter> FlacWriter::create(const QString& path, const Settings& settings,
                                               const FileTags& tags, EngineError& error) {
    SF_INFO info{};
    info.samplerate = settings.rate;
    info.channels = settings.channels == 1 ? 1 : 2;
    info.format = SF_FORMAT_FLAC | (settings.bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_16);
    std::unique_ptr<FlacWriter> writer(new FlacWriter()); // private constructor
    if (!writer->open(path, info, tags, error))
        return nullptr;
    // libsndfile spreads FLAC's levels 0..8 over 0..1.
    double compression = std::clamp(settings.level, 0, 8) / 8.0;
    // The command needs the open handle and has to come before the first samples are written.
    // Level 5 is passed as 0.625; out-of-range levels are clamped first.
    sf_command(writer->handle(), SFC_SET_COMPRESSION_LEVEL, &compression, sizeof compression);
    return writer;
}

} // namespace sonvale
