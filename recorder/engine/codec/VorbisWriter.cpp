/*
 * Creates an Ogg Vorbis file through the base class's open, then sets the encoder's quality before
 * handing the writer over.
 */
#include "VorbisWriter.h"

#include <sndfile.h>

#include <algorithm>

namespace sonvale {

std::unique_ptr<VorbisWriter> VorbisWriter::create(const QString& path, const Settings& settings,
                                                   const FileTags& tags, EngineError& error) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = settings.channels == 1 ? 1 : 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    std::unique_ptr<VorbisWriter> writer(new VorbisWriter()); // private constructor
    if (!writer->open(path, info, tags, error))
        return nullptr;
    // libsndfile's compression level runs the other way round from Vorbis's quality.
    double compression = 1.0 - std::clamp(settings.level, 0, 10) / 10.0;
    // Sent before any samples, as libsndfile refuses a new level once sound is written; level 6
    // gives 0.4, and 12 is clamped to 10, giving 0.0.
    sf_command(writer->handle(), SFC_SET_COMPRESSION_LEVEL, &compression, sizeof compression);
    return writer;
}

} // namespace sonvale
