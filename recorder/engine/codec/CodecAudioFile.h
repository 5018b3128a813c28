#pragma once

#include "FileReader.h"
#include "FileWriter.h"
#include "Mp3Writer.h"
#include "engine/AudioEngine.h"

#include <atomic>

namespace sonvale {

// AudioFile on LAME (writing MP3), libsndfile (writing WAV, Ogg Vorbis, FLAC and Opus) and the
// reader module (FFmpeg, reading every type the player offers). While a recording runs, the
// capture's thread writes and the UI thread reads Duration and LastError.
class CodecAudioFile final : public AudioFile {
    Q_OBJECT
public:
    using AudioFile::AudioFile;
    ~CodecAudioFile() override;

    void SetEncoder(Mp3LameEncoder* encoder) override { m_encoder = encoder; }
    void Create(const QString& path, FileKind kind) override;
    void WriteArray(const SampleBlock& block) override;
    qint64 Duration() override;
    void Open(const QString& path, int kind, int mode) override;
    qint64 SampleCount() override;
    SampleBlock ReadArray(int count) override;
    qint64 Seek(qint64 position, int mode) override;
    int Format() override;
    int SubFormat() override;
    AudioFormat FormatOf(FileKind kind) override;
    EngineError LastError() const override { return m_lastError.load(); }
    QString OpenProblem() const override { return m_openProblem; }
    void Close() override;

private:
    Mp3Writer::Settings writerSettings() const;
    std::unique_ptr<FileWriter> createWriter(const QString& path, FileKind kind);

    Mp3LameEncoder* m_encoder = nullptr;
    std::unique_ptr<FileWriter> m_writer;
    std::unique_ptr<FileReader> m_reader;
    std::atomic<EngineError> m_lastError{EngineError::kNone};
    QString m_openProblem;
    std::atomic<qint64> m_durationMs{0};
};

} // namespace sonvale
