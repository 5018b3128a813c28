#include "OpusWriter.h"

#include <sndfile.h>

#include <algorithm>

namespace sonvale {

namespace {

// How long the encoder may hold sound before it ends an Ogg page: what a crash can cost at
// most beyond the block in flight. Shorter pages cost more of their headers (about 3.5
// kbit/s at this length).
constexpr double kPageLatencyMs = 100.0;

} // namespace

double OpusWriter::compressionFor(int bitrateBps, int channels) {
    const int perChannel =
        std::clamp(bitrateBps / std::max(channels, 1), kMinBitrateBps, kMaxBitrateBps);
    return 1.0 -
           static_cast<double>(perChannel - kMinBitrateBps) / (kMaxBitrateBps - kMinBitrateBps);
}

std::unique_ptr<OpusWriter> OpusWriter::create(const QString& path, const Settings& settings,
                                               const FileTags& tags, EngineError& error) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = settings.channels == 1 ? 1 : 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
    std::unique_ptr<OpusWriter> writer(new OpusWriter()); // private constructor
    if (!writer->open(path, info, tags, error))
        return nullptr;
    SNDFILE* file = writer->handle();
    double compression = compressionFor(settings.bitrateBps, info.channels);
    sf_command(file, SFC_SET_COMPRESSION_LEVEL, &compression, sizeof compression);
    double latency = kPageLatencyMs;
    sf_command(file, SFC_SET_OGG_PAGE_LATENCY_MS, &latency, sizeof latency);
    return writer;
}

} // namespace sonvale
