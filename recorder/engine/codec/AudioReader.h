#pragma once

#include "Mp3Layout.h"
#include "engine/AudioEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct SwrContext;
struct AVPacket;
struct AVFrame;

namespace sonvale {

// Reads an audio file through FFmpeg as interleaved 16-bit samples at the file's own rate,
// mono or stereo. Only the demuxers of the audio types the player offers are allowed, and
// opening gives up on files that take too long to make sense of, so a damaged or hostile
// file fails cleanly.
class AudioReader {
public:
    // nullptr with error set to EngineError::kCannotOpen or kNotAudio on failure.
    static std::unique_ptr<AudioReader> open(const QString& path, EngineError& error);
    ~AudioReader();
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    int rate() const { return m_rate; }
    int channels() const { return m_channels; }
    // Exact where the file states it (MP3 with an Info frame, PCM); estimated otherwise.
    std::int64_t sampleCount() const { return m_sampleCount; }
    std::int64_t position() const { return m_position; }

    // Reads up to frames × channels samples into out; returns the frames read (0 at the end).
    std::int64_t read(std::int16_t* out, std::int64_t frames);
    // Moves the read position to the given sample; false when the file cannot be positioned.
    bool seek(std::int64_t frame);

private:
    struct Handles;
    AudioReader();

    // The opening, step by step; each says whether it succeeded.
    bool openStream(const QString& path, EngineError& error);
    bool checkReadable(const QFileInfo& info);
    bool checkNotEmpty(const QFileInfo& info);
    bool openContainer(const QFileInfo& info);
    bool chooseAudioStream(const QFileInfo& info);
    bool startDecoding(const QFileInfo& info);
    bool measureLength(const QFileInfo& info);
    bool decodeFirstFrame(const QFileInfo& info);
    // Decodes the next frame of audio into m_buffer; false at the end of the stream.
    bool decodeNext(std::int64_t* framePts = nullptr);
    bool rewind();
    // A new decoder for the stream (after a seek, and at the start); false if it failed.
    bool openDecoder();
    void resetDecoding();
    // Reads forward, throwing the samples away, until the position is frame.
    bool skipTo(std::int64_t frame);
    bool seekMp3(std::int64_t frame);
    bool seekByTimestamp(std::int64_t frame);
    void discardUntil(std::int64_t target, std::int64_t bufferStart);

    std::unique_ptr<Handles> m_h;
    QFile m_file; // the same file, for MP3 frame positions
    std::optional<Mp3Layout> m_mp3;
    std::vector<std::int64_t> m_mp3Frames;
    // The frame index, made on a thread of its own from the opening on, so the first seek
    // into a long file does not hold up the window.
    std::future<std::vector<std::int64_t>> m_mp3Index;
    int m_streamIndex = -1;
    int m_rate = 44100;
    int m_channels = 2;
    std::int64_t m_sampleCount = 0;
    bool m_countExact = false;
    bool m_decodeFromStart = false;
    std::int64_t m_position = 0;
    std::vector<std::int16_t> m_buffer;
    std::size_t m_bufferRead = 0; // samples of m_buffer already handed out
    bool m_endOfStream = false;
    bool m_drained = false;
};

} // namespace sonvale
