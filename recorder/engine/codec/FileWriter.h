#pragma once

#include "engine/AudioEngine.h"

#include <cstddef>
#include <cstdint>

namespace sonvale {

// One recording file being written, whatever its format: blocks of interleaved 16-bit
// samples in the file's channel count go in as they are captured.
class FileWriter {
public:
    virtual ~FileWriter() = default;

    // False when the disk refused the samples; the file keeps what came before.
    virtual bool write(const std::int16_t* samples, std::size_t count) = 0;
    // Completes the file; false when any of it failed.
    virtual bool finish() = 0;

    virtual int rate() const = 0;
    virtual int channels() const = 0;
    virtual std::int64_t framesWritten() const = 0;
};

} // namespace sonvale
