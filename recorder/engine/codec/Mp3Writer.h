#pragma once

#include "FileWriter.h"
#include "engine/AudioEngine.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

struct lame_global_struct;

namespace sonvale {

// Writes an MP3 file through LAME. Every block is encoded and flushed to the disk as it
// arrives, so a crash loses at most the block in flight; finish() writes the Xing/Info frame
// with the encoder delay and padding, so players show the exact length and decoders return
// exactly the samples written. The tags go in front as ID3v2, the Info frame right after
// them, where decoders look for it.
class Mp3Writer final : public FileWriter {
public:
    struct Settings {
        int channels = 2; // 1 mono, 2 stereo
        bool constantBitrate = true;
        int bitrateKbps = 80;     // constant bitrate
        int vbrQuality = 4;       // 0 best .. 9 smallest, for variable bitrate
        int algorithmQuality = 2; // LAME's -q
        int stereoMode = 2;       // 0 stereo, 1 joint stereo, 2 LAME's choice
    };

    // The sample rate LAME encodes at for these settings when fed 44.1 kHz: low bitrates
    // work at lower rates. The recorder captures at this rate, so nothing is resampled twice
    // and the samples written are the samples a decoder returns.
    static int outputRate(const Settings& settings);

    // nullptr with error set to EngineError::kCannotCreate when the file or encoder cannot be
    // made.
    static std::unique_ptr<Mp3Writer> create(const QString& path, const Settings& settings,
                                             const FileTags& tags, EngineError& error);
    ~Mp3Writer() override;
    Mp3Writer(const Mp3Writer&) = delete;
    Mp3Writer& operator=(const Mp3Writer&) = delete;

    // Interleaved samples in the file's channel count; false when the disk refused them.
    bool write(const std::int16_t* samples, std::size_t count) override;
    // Flushes the encoder and writes the Info frame; false when any of it failed.
    bool finish() override;

    int rate() const override { return m_rate; }
    int channels() const override { return m_channels; }
    std::int64_t framesWritten() const override { return m_frames; }

private:
    struct LameDeleter {
        void operator()(lame_global_struct* flags) const;
    };
    struct FileCloser {
        void operator()(std::FILE* file) const;
    };

    Mp3Writer() = default;
    bool putBytes(const unsigned char* data, std::size_t size);
    bool putId3Tag();

    std::unique_ptr<lame_global_struct, LameDeleter> m_lame;
    std::unique_ptr<std::FILE, FileCloser> m_file;
    std::vector<unsigned char> m_mp3;
    std::vector<std::int16_t> m_monoScratch;
    int m_rate = 44100;
    int m_channels = 2;
    std::int64_t m_frames = 0;
    long m_audioStart = 0; // where the Info frame's placeholder lies: after the ID3v2 tag
    bool m_failed = false;
    bool m_finished = false;
};

} // namespace sonvale
