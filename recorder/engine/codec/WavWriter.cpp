#include "WavWriter.h"

#include "engine/AudioEngine.h"

#include <sndfile.h>

#include <algorithm>

namespace sonvale {

namespace {

// Room for the header and what libsndfile may add to it; a plain PCM header takes 44 bytes.
constexpr std::int64_t kHeaderRoom = 4096;

} // namespace

std::unique_ptr<WavWriter> WavWriter::create(const QString& path, const Settings& settings,
                                             const FileTags& tags, EngineError& error) {
    SF_INFO info{};
    info.samplerate = settings.rate;
    info.channels = settings.channels == 1 ? 1 : 2;
    // 8-bit WAV holds unsigned samples; libsndfile converts the signed ones it is given.
    const bool eightBit = settings.bits == 8;
    info.format = SF_FORMAT_WAV | (eightBit ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    std::unique_ptr<WavWriter> writer(new WavWriter()); // private constructor
    if (!writer->open(path, info, tags, error))
        return nullptr;
    writer->m_frameBytes = static_cast<std::int64_t>(info.channels) * (eightBit ? 1 : 2);
    writer->m_maxBytes = std::min(settings.maxBytes, kRiffLimitBytes);
    // Every write rewrites the sizes in the header as well.
    sf_command(writer->handle(), SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    return writer;
}

bool WavWriter::mayWrite(std::int64_t frames) const {
    return kHeaderRoom + (framesWritten() + frames) * m_frameBytes <= m_maxBytes;
}

} // namespace sonvale
