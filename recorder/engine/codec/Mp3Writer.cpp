#include "Mp3Writer.h"

#include <lame/lame.h>

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sonvale {

namespace {

constexpr int kCaptureRate = 44100;

MPEG_mode stereoMode(const Mp3Writer::Settings& settings) {
    if (settings.channels == 1)
        return MONO;
    switch (settings.stereoMode) {
    case 0:
        return STEREO;
    case 1:
        return JOINT_STEREO;
    default:
        // Leaves the choice to LAME.
        return NOT_SET;
    }
}

// LAME writes the Info frame at the stream's own bitrate for constant bitrate; at low rates
// such a frame is too small to hold the tag (side information + 156 bytes) and LAME leaves
// it out, losing the exact length. Those rates are written as average bitrate pinned to the
// one rate instead: every audio frame still has that bitrate, and the tag frame may be larger.
bool infoFrameFits(int kbps, int rate, int channels) {
    const bool mpeg1 = rate >= 32000;
    // For example, 128 kbps at 44100 Hz gives 417 bytes against the 192 needed for stereo, so it
    // fits; 32 kbps gives 104 and does not.
    const int frameBytes = (mpeg1 ? 144000 : 72000) * kbps / rate;
    const int sideInfo = 4 + (mpeg1 ? (channels == 1 ? 17 : 32) : (channels == 1 ? 9 : 17));
    return frameBytes >= sideInfo + 156;
}

void applySettings(lame_t lame, const Mp3Writer::Settings& settings, int inputRate,
                   bool pinAverage = false) {
    lame_set_in_samplerate(lame, inputRate);
    lame_set_num_channels(lame, settings.channels == 1 ? 1 : 2);
    lame_set_mode(lame, stereoMode(settings));
    lame_set_quality(lame, settings.algorithmQuality);
    if (settings.constantBitrate && pinAverage) {
        lame_set_VBR(lame, vbr_abr);
        lame_set_VBR_mean_bitrate_kbps(lame, settings.bitrateKbps);
        lame_set_VBR_min_bitrate_kbps(lame, settings.bitrateKbps);
        lame_set_VBR_max_bitrate_kbps(lame, settings.bitrateKbps);
        // Without this LAME may go below the minimum for silence, and the frames would no longer
        // share one bitrate.
        lame_set_VBR_hard_min(lame, 1);
    } else if (settings.constantBitrate) {
        lame_set_VBR(lame, vbr_off);
        lame_set_brate(lame, settings.bitrateKbps);
    } else {
        lame_set_VBR(lame, vbr_mtrh);
        lame_set_VBR_q(lame, settings.vbrQuality);
    }
    // Makes LAME put a placeholder frame at the start of the stream, which finish later
    // overwrites.
    lame_set_bWriteVbrTag(lame, 1);
}

// LAME takes ID3v2 texts as UTF-16 with a byte-order mark, ended by a 0.
std::vector<unsigned short> id3Text(const QString& text) {
    std::vector<unsigned short> units{0xFEFF};
    units.insert(units.end(), text.utf16(), text.utf16() + text.size());
    units.push_back(0);
    return units;
}

void setId3Tags(lame_t lame, const FileTags& tags) {
    id3tag_init(lame);
    id3tag_v2_only(lame);
    // Written by putId3Tag before the first frame, so the file's start is known at once.
    lame_set_write_id3tag_automatic(lame, 0);
    const auto text = [lame](const char* frame, const QString& value) {
        if (!value.isEmpty())
            id3tag_set_textinfo_utf16(lame, frame, id3Text(value).data());
    };
    text("TIT2", tags.title);
    text("TSSE", tags.encoder);
    // ID3v2.3 keeps a date in three frames: year, day and month (DDMM), time (HHMM).
    if (const QDateTime& start = tags.start; start.isValid()) {
        text("TYER", start.toString(QStringLiteral("yyyy")));
        text("TDAT", start.toString(QStringLiteral("ddMM")));
        text("TIME", start.toString(QStringLiteral("HHmm")));
    }
    if (!tags.input.isEmpty()) {
        id3tag_set_comment_utf16(lame, "eng", id3Text(QString()).data(),
                                 id3Text(tags.input).data());
    }
}

bool hasTags(const FileTags& tags) {
    return !(tags == FileTags{});
}

} // namespace

void Mp3Writer::LameDeleter::operator()(lame_global_struct* flags) const {
    lame_close(flags);
}

void Mp3Writer::FileCloser::operator()(std::FILE* file) const {
    std::fclose(file);
}

// Runs LAME's parameter setup on a throwaway encoder, because LAME lowers the output rate itself
// when the bitrate or quality calls for it. Falls back to the capture rate if LAME refuses.
int Mp3Writer::outputRate(const Settings& settings) {
    std::unique_ptr<lame_global_struct, LameDeleter> probe(lame_init());
    if (!probe)
        return kCaptureRate;
    applySettings(probe.get(), settings, kCaptureRate);
    if (lame_init_params(probe.get()) < 0)
        return kCaptureRate;
    return lame_get_out_samplerate(probe.get());
}

std::unique_ptr<Mp3Writer> Mp3Writer::create(const QString& path, const Settings& settings,
                                             const FileTags& tags, EngineError& error) {
    error = EngineError::kCannotCreate;
    std::unique_ptr<Mp3Writer> writer(new Mp3Writer()); // private constructor
    writer->m_rate = outputRate(settings);
    writer->m_channels = settings.channels == 1 ? 1 : 2;
    writer->m_lame.reset(lame_init());
    if (!writer->m_lame)
        return nullptr;
    const bool pinAverage =
        settings.constantBitrate &&
        !infoFrameFits(settings.bitrateKbps, writer->m_rate, writer->m_channels);
    applySettings(writer->m_lame.get(), settings, writer->m_rate, pinAverage);
    lame_set_out_samplerate(writer->m_lame.get(), writer->m_rate);
    if (hasTags(tags))
        setId3Tags(writer->m_lame.get(), tags);
    if (lame_init_params(writer->m_lame.get()) < 0)
        return nullptr;
    // Made exclusively, so another program's file of that name is never written over; read
    // access too, because the Info frame is written over the placeholder at the start.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        if (errno == EEXIST)
            error = EngineError::kAlreadyExists;
        return nullptr;
    }
    writer->m_file.reset(::fdopen(descriptor, "w+b"));
    if (!writer->m_file) {
        ::close(descriptor);
        return nullptr;
    }
    if (hasTags(tags) && !writer->putId3Tag()) {
        writer->m_file.reset();
        ::unlink(QFile::encodeName(path).constData()); // made just now by us
        return nullptr;
    }
    error = EngineError::kNone;
    return writer;
}

Mp3Writer::~Mp3Writer() {
    // A last resort for a writer dropped without finish; the result is lost here, so callers who
    // need it call finish themselves.
    if (m_file && m_lame && !m_finished)
        finish();
}

bool Mp3Writer::putBytes(const unsigned char* data, std::size_t size) {
    if (size == 0)
        return true;
    // Flushed with each block so that a full disk shows up during the recording rather than at the
    // end.
    if (std::fwrite(data, 1, size, m_file.get()) != size || std::fflush(m_file.get()) != 0)
        m_failed = true;
    return !m_failed;
}

bool Mp3Writer::putId3Tag() {
    const std::size_t size = lame_get_id3v2_tag(m_lame.get(), nullptr, 0);
    if (size == 0)
        return true;
    std::vector<unsigned char> tag(size);
    if (lame_get_id3v2_tag(m_lame.get(), tag.data(), tag.size()) != size)
        return false;
    if (!putBytes(tag.data(), tag.size()))
        return false;
    m_audioStart = static_cast<long>(size);
    return true;
}

bool Mp3Writer::write(const std::int16_t* samples, std::size_t count) {
    if (m_failed || m_finished)
        return false;
    // count covers all channels: 2048 stereo samples are 1024 frames, for which the buffer below
    // gets 8480 bytes.
    const int frames = static_cast<int>(count / static_cast<std::size_t>(m_channels));
    if (frames == 0)
        return true;
    // LAME's worst case: 1.25 × samples + 7200 bytes.
    m_mp3.resize(static_cast<std::size_t>(frames) * 5 / 4 + 7200);
    auto* pcm = const_cast<short*>(reinterpret_cast<const short*>(samples)); // LAME only reads
    int bytes = 0;
    if (m_channels == 2) {
        bytes = lame_encode_buffer_interleaved(m_lame.get(), pcm, frames, m_mp3.data(),
                                               static_cast<int>(m_mp3.size()));
    } else {
        // This call takes one buffer per channel, so mono passes the same one twice.
        bytes = lame_encode_buffer(m_lame.get(), pcm, pcm, frames, m_mp3.data(),
                                   static_cast<int>(m_mp3.size()));
    }
    if (bytes < 0) {
        m_failed = true;
        return false;
    }
    // Counts frames handed to the encoder, even if writing their bytes then fails. LAME holds
    // samples back, so zero bytes here is normal.
    m_frames += frames;
    return putBytes(m_mp3.data(), static_cast<std::size_t>(bytes));
}

bool Mp3Writer::finish() {
    if (m_finished || !m_file || !m_lame)
        return !m_failed && m_finished;
    m_finished = true;
    m_mp3.resize(std::max<std::size_t>(m_mp3.size(), 7200));
    const int bytes = lame_encode_flush(m_lame.get(), m_mp3.data(), static_cast<int>(m_mp3.size()));
    if (bytes < 0 || !putBytes(m_mp3.data(), static_cast<std::size_t>(bytes)))
        m_failed = true;
    unsigned char tag[2880];
    const std::size_t tagSize = lame_get_lametag_frame(m_lame.get(), tag, sizeof tag);
    if (!m_failed && tagSize > 0 && tagSize <= sizeof tag) {
        if (std::fseek(m_file.get(), m_audioStart, SEEK_SET) != 0 || !putBytes(tag, tagSize))
            m_failed = true;
    }
    if (std::fclose(m_file.release()) != 0)
        m_failed = true;
    return !m_failed;
}

} // namespace sonvale
