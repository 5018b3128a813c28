#pragma once

#include "FileWriter.h"

#include <QString>

#include <memory>

struct sf_private_tag;
struct SF_INFO;

namespace sonvale {

// The part of the WAV, Ogg Vorbis, FLAC and Opus writers that libsndfile does for all: the
// file made exclusively, its tags, blocks written as they come, the file closed at the end.
class SndfileWriter : public FileWriter {
public:
    ~SndfileWriter() override;
    SndfileWriter(const SndfileWriter&) = delete;
    SndfileWriter& operator=(const SndfileWriter&) = delete;

    bool write(const std::int16_t* samples, std::size_t count) override;
    bool finish() override;

    int rate() const override { return m_rate; }
    int channels() const override { return m_channels; }
    std::int64_t framesWritten() const override { return m_frames; }

protected:
    SndfileWriter() = default;

    // Makes the file (never over an existing one), opens it for libsndfile with `info` and
    // gives it the tags, which libsndfile writes with the header, before any sound.
    // error: EngineError::kAlreadyExists for a taken name, kCannotCreate for anything else.
    bool open(const QString& path, SF_INFO& info, const FileTags& tags, EngineError& error);
    sf_private_tag* handle() const { return m_file.get(); }
    // Asked before each block: false refuses it, the file staying as it is.
    virtual bool mayWrite(std::int64_t /*frames*/) const { return true; }

private:
    struct Closer {
        void operator()(sf_private_tag* file) const;
    };

    std::unique_ptr<sf_private_tag, Closer> m_file;
    int m_rate = 44100;
    int m_channels = 2;
    std::int64_t m_frames = 0;
    bool m_failed = false;
};

} // namespace sonvale
