#pragma once

// An open audio file read as interleaved 16-bit samples, as the reader module hands it out.
// The module (FFmpeg and the codecs it pulls in) is loaded on the first file opened, so the
// program starts without it; ReaderLoader finds and opens it.

#include "engine/AudioEngine.h"

#include <QString>

#include <cstdint>

namespace sonvale {

class FileReader {
public:
    virtual ~FileReader() = default;
    virtual int rate() const = 0;
    virtual int channels() const = 0;
    // Exact where the file states it (MP3 with an Info frame, PCM); estimated otherwise.
    virtual std::int64_t sampleCount() const = 0;
    // Reads up to frames × channels samples into out; returns the frames read (0 at the end).
    virtual std::int64_t read(std::int16_t* out, std::int64_t frames) = 0;
    // Moves the read position to the given sample; false when the file cannot be positioned.
    virtual bool seek(std::int64_t frame) = 0;
};

namespace reader_module {

// Raised by one side when the other changes shape, so an old module is refused, not used.
inline constexpr int kInterfaceVersion = 2;
using VersionFunction = int (*)();
// A new reader, or nullptr with error set to EngineError::kCannotOpen or kNotAudio.
using OpenFunction = FileReader* (*)(const QString& path, EngineError& error);
inline constexpr const char* kVersionSymbol = "sonvale_reader_version";
inline constexpr const char* kOpenSymbol = "sonvale_reader_open";

} // namespace reader_module

} // namespace sonvale
