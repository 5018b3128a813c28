/*
 * Routes one audio file object either to a format-specific writer or to a reader from the loaded
 * module. Create and Open both begin with Close, so a writer and a reader are never held together.
 * Samples go in through WriteArray and come out through ReadArray, while the outcome of an
 * operation is left in m_lastError instead of being returned. With nothing open, the format
 * queries answer with what an MP3 made from the current encoder settings would have.
 */
#include "CodecAudioFile.h"

#include "FlacWriter.h"
#include "OpusWriter.h"
#include "ReaderLoader.h"
#include "VorbisWriter.h"
#include "WavWriter.h"

#include <algorithm>
#include <limits>

namespace sonvale {

CodecAudioFile::~CodecAudioFile() {
    Close();
}

Mp3Writer::Settings CodecAudioFile::writerSettings() const {
    Mp3Writer::Settings settings;
    if (!m_encoder)
        return settings; // no encoder attached: the recorder's defaults
    // Any count other than 1 becomes stereo. The two qualities are clamped to LAME's 0..9, so 12
    // is passed on as 9.
    settings.channels = m_encoder->channels() == 1 ? 1 : 2;
    settings.constantBitrate = m_encoder->constantBitrate();
    settings.bitrateKbps = m_encoder->bitrateKbps();
    settings.vbrQuality = std::clamp(m_encoder->vbrQuality(), 0, 9);
    settings.algorithmQuality = std::clamp(m_encoder->paramA(), 0, 9);
    settings.stereoMode = m_encoder->paramC();
    return settings;
}

std::unique_ptr<FileWriter> CodecAudioFile::createWriter(const QString& path, FileKind kind) {
    const FileFormat& format = fileFormat();
    const FileTags& fileTags = tags();
    // The factories need a plain EngineError&, which the atomic m_lastError cannot supply, so the
    // result is collected here and published once at the end, kNone included.
    EngineError error = EngineError::kNone;
    std::unique_ptr<FileWriter> writer;
    switch (kind) {
    case FileKind::kWav:
        writer =
            WavWriter::create(path, {format.rate, format.channels, format.bits}, fileTags, error);
        break;
    case FileKind::kOgg:
        // Vorbis and Opus take no rate from the format; FormatOf reports their writers' fixed
        // kRate to match.
        writer = VorbisWriter::create(path, {format.channels, format.vorbisLevel}, fileTags, error);
        break;
    case FileKind::kFlac:
        writer = FlacWriter::create(
            path, {format.rate, format.channels, format.flacBits, format.flacLevel}, fileTags,
            error);
        break;
    case FileKind::kOpus:
        writer = OpusWriter::create(path, {format.channels, format.opusBitrate}, fileTags, error);
        break;
    case FileKind::kMp3:
        writer = Mp3Writer::create(path, writerSettings(), fileTags, error);
        break;
    }
    m_lastError = error;
    return writer;
}

void CodecAudioFile::Create(const QString& path, FileKind kind) {
    Close();
    m_durationMs = 0;
    m_writer = createWriter(path, kind);
}

void CodecAudioFile::WriteArray(const SampleBlock& block) {
    if (!m_writer) {
        m_lastError = EngineError::kNotOpen;
        return;
    }
    if (!m_writer->write(block.data(), block.size()))
        m_lastError = EngineError::kWriteFailed;
    // Multiplying before dividing keeps the milliseconds: 66150 frames at 44100 give 1500, not
    // 1000.
    m_durationMs = m_writer->framesWritten() * 1000 / m_writer->rate();
}

qint64 CodecAudioFile::Duration() {
    return m_durationMs.load();
}

void CodecAudioFile::Open(const QString& path, int /*kind*/, int /*mode*/) {
    Close();
    EngineError error = EngineError::kNone;
    m_reader = ReaderLoader::instance().open(path, error);
    m_lastError = error;
    // The loader's text is kept only for a failed open; a successful one clears the previous text.
    m_openProblem = m_reader ? QString() : ReaderLoader::instance().problem();
}

qint64 CodecAudioFile::SampleCount() {
    return m_reader ? m_reader->sampleCount() : 0;
}

SampleBlock CodecAudioFile::ReadArray(int count) {
    if (!m_reader || count <= 0)
        return {};
    // count is in frames, so 1000 stereo frames need room for 2000 samples; if only 600 are read,
    // the block shrinks to 1200. At the end of the file it comes back empty.
    SampleBlock block(static_cast<std::size_t>(count) * m_reader->channels());
    const std::int64_t frames = m_reader->read(block.data(), count);
    block.resize(static_cast<std::size_t>(frames) * m_reader->channels());
    return block;
}

qint64 CodecAudioFile::Seek(qint64 position, int /*mode*/) {
    if (!m_reader)
        return errorNumber(EngineError::kNotOpen);
    return m_reader->seek(position) ? position : errorNumber(EngineError::kCannotOpen);
}

int CodecAudioFile::Format() {
    if (m_writer)
        return m_writer->rate();
    if (m_reader)
        return m_reader->rate();
    // Asks a temporary LAME encoder, since LAME may choose an output rate below the capture rate.
    return Mp3Writer::outputRate(writerSettings());
}

int CodecAudioFile::SubFormat() {
    if (m_writer)
        return m_writer->channels();
    if (m_reader)
        return m_reader->channels();
    return writerSettings().channels;
}

AudioFormat CodecAudioFile::FormatOf(FileKind kind) {
    switch (kind) {
    case FileKind::kWav:
    case FileKind::kFlac:
        return {fileFormat().rate, fileFormat().channels};
    case FileKind::kOgg:
        return {VorbisWriter::kRate, fileFormat().channels};
    case FileKind::kOpus:
        return {OpusWriter::kRate, fileFormat().channels};
    case FileKind::kMp3:
        break;
    }
    return {Mp3Writer::outputRate(writerSettings()), writerSettings().channels};
}

void CodecAudioFile::Close() {
    // After closing a written file LastError says whether its end reached the disk.
    if (m_writer) {
        // finish() must run before the writer is destroyed, as its result is the last chance to
        // report a failed write. Without a writer m_lastError stays as it was, so a second Close
        // keeps the first one's result.
        m_lastError = m_writer->finish() ? EngineError::kNone : EngineError::kWriteFailed;
        m_writer.reset();
    }
    m_durationMs = 0;
    m_reader.reset();
}

} // namespace sonvale
