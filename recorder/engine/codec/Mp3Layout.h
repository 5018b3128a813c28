#pragma once

// What an MP3 file's first frames say about its layout: where the audio frames start, how
// many samples each holds, and — from the Xing/Info frame with LAME's extension — the exact
// number of samples the encoder was given.

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

class QIODevice;

namespace sonvale {

struct MpegFrameHeader {
    int version = 1; // 1 = MPEG-1, 2 = MPEG-2, 25 = MPEG-2.5
    int layer = 3;
    int rate = 44100;
    int channels = 2;
    int samplesPerFrame = 1152;
    int bytes = 0; // whole frame, header included
};

std::optional<MpegFrameHeader> parseMpegHeader(const unsigned char* bytes);

struct Mp3Layout {
    std::int64_t audioStart = 0; // byte offset of the first audio frame (after any tag frame)
    int samplesPerFrame = 1152;
    int rate = 44100;
    bool hasInfoFrame = false;
    std::int64_t infoFrames = 0;
    std::int64_t infoFrameStart = 0; // byte offset of the Info frame
    std::int64_t infoBytes = 0;      // the stream's length in bytes as the Info frame states it
    bool hasEncoderTag = false;      // the Info frame carries LAME's delay and padding
    int encoderDelay = 0;
    int encoderPadding = 0;

    // Samples a decoder drops at the start: with an encoder tag, the encoder's delay plus the
    // decoder's own 529; without one, none (decoders trim only what the tag tells them).
    int startSkip() const { return hasEncoderTag ? encoderDelay + 529 : 0; }
    // The exact length in samples, when the file says so.
    std::optional<std::int64_t> exactSampleCount() const;
};

// Reads the start of an MP3 file (skipping an ID3v2 tag); nullopt when no MPEG audio frame
// is found near the start.
std::optional<Mp3Layout> readMp3Layout(QIODevice& file);

// Byte offsets of every audio frame from audioStart on, found by walking the frame headers.
std::vector<std::int64_t> indexMp3Frames(QIODevice& file, const Mp3Layout& layout);

} // namespace sonvale
