#include "AudioReader.h"

#include "MusepackHeader.h"
#include "engine/AudioEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

namespace sonvale {

namespace {

// The audio types of the player's file filter, by demuxer.
constexpr const char* kAllowedDemuxers =
    "mp3,wav,asf,ogg,flac,mpc,mpc8,au,aiff,avi,gsm,dss,mpeg,s16le";
// And the audio codecs those files hold, by decoder: nothing else of FFmpeg's decoder tree
// ever sees the bytes of a file the user opens.
constexpr const char* kAllowedDecoders =
    "mp1,mp1float,mp2,mp2float,mp3,mp3float,vorbis,opus,flac,wmav1,wmav2,wmapro,mpc7,mpc8,gsm,"
    "gsm_ms,"
    "dss_sp,adpcm_ima_wav,adpcm_ms,adpcm_ima_qt,adpcm_yamaha,pcm_alaw,pcm_mulaw,pcm_u8,pcm_s8,"
    "pcm_s16le,pcm_s16be,pcm_s24le,pcm_s24be,pcm_s32le,pcm_s32be,pcm_f32le,pcm_f32be,pcm_f64le,"
    "pcm_f64be";

bool decoderAllowed(const AVCodec* decoder) {
    const QByteArray name(decoder->name);
    return QByteArray(kAllowedDecoders).split(',').contains(name);
}
constexpr qint64 kOpenDeadlineMs = 10000;
constexpr int kMp3PrerollFrames = 10;
constexpr int kMaxDecodeErrors = 1000;

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrCloser {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct DictionaryCloser {
    void operator()(AVDictionary* d) const { av_dict_free(&d); }
};

QByteArray headOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

int interruptWhenLate(void* opaque) {
    const auto* timer = static_cast<const QElapsedTimer*>(opaque);
    return timer->isValid() && timer->elapsed() > kOpenDeadlineMs ? 1 : 0;
}

} // namespace

struct AudioReader::Handles {
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    const AVCodec* decoder = nullptr;
    std::unique_ptr<AVCodecContext, CodecCloser> codec;
    std::unique_ptr<SwrContext, SwrCloser> resampler;
    std::unique_ptr<AVPacket, PacketCloser> packet;
    std::unique_ptr<AVFrame, FrameCloser> frame;
    QElapsedTimer deadline;
    // What the converter was set up for: a damaged or hostile stream may change its sample
    // format, rate or channels from one frame to the next, and a converter fed a frame of
    // another shape reads past its planes.
    int inFormat = -1;
    int inRate = 0;
    AVChannelLayout inLayout{};

    ~Handles() { av_channel_layout_uninit(&inLayout); }

    // False for a frame that cannot be converted (it is skipped).
    bool fitConverter(AVFrame* frame, int outRate, int outChannels) {
        if (frame->nb_samples <= 0 || frame->sample_rate <= 0 ||
            frame->ch_layout.nb_channels <= 0 || frame->format < 0 || !frame->extended_data)
            return false;
        if (resampler && frame->format == inFormat && frame->sample_rate == inRate &&
            av_channel_layout_compare(&frame->ch_layout, &inLayout) == 0)
            return true;
        resampler.reset();
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, outChannels);
        SwrContext* swr = nullptr;
        if (swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, outRate, &frame->ch_layout,
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                nullptr) < 0 ||
            !swr)
            return false;
        resampler.reset(swr);
        if (swr_init(swr) < 0) {
            resampler.reset();
            return false;
        }
        av_channel_layout_uninit(&inLayout);
        if (av_channel_layout_copy(&inLayout, &frame->ch_layout) < 0) {
            resampler.reset();
            return false;
        }
        inFormat = frame->format;
        inRate = frame->sample_rate;
        return true;
    }
};

AudioReader::AudioReader() : m_h(std::make_unique<Handles>()) {}

AudioReader::~AudioReader() = default;

std::unique_ptr<AudioReader> AudioReader::open(const QString& path, EngineError& error) {
    // Damaged files are answered with a clean failure; FFmpeg's own warnings about them
    // would only clutter the terminal.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    Q_UNUSED(quiet);
    std::unique_ptr<AudioReader> reader(new AudioReader()); // private constructor
    if (!reader->openStream(path, error))
        return nullptr;
    error = EngineError::kNone;
    return reader;
}

bool AudioReader::openStream(const QString& path, EngineError& error) {
    const QFileInfo info(path);
    // Each step sets the error it fails with; the first that fails ends the opening, and is
    // named on the terminal, so a file that will not play says where it stopped.
    const struct {
        const char* name;
        EngineError error;
        bool (AudioReader::*step)(const QFileInfo&);
    } steps[] = {
        {"reading the file", EngineError::kCannotOpen, &AudioReader::checkReadable},
        {"finding anything in it", EngineError::kNotAudio, &AudioReader::checkNotEmpty},
        {"opening the container", EngineError::kCannotOpen, &AudioReader::openContainer},
        {"finding the sound", EngineError::kNotAudio, &AudioReader::chooseAudioStream},
        {"opening the decoder", EngineError::kNotAudio, &AudioReader::startDecoding},
        {"measuring the length", EngineError::kNotAudio, &AudioReader::measureLength},
        {"decoding the first sound", EngineError::kNotAudio, &AudioReader::decodeFirstFrame}};
    for (const auto& step : steps) {
        error = step.error;
        if (!(this->*step.step)(info)) {
            qInfo("Not played: %s: it failed at %s", qPrintable(QDir::toNativeSeparators(path)),
                  step.name);
            return false;
        }
    }
    return true;
}

bool AudioReader::checkReadable(const QFileInfo& info) {
    return info.isFile() && info.isReadable();
}

bool AudioReader::checkNotEmpty(const QFileInfo& info) {
    return info.size() > 0;
}

bool AudioReader::openContainer(const QFileInfo& info) {
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        return false;
    m_h->deadline.start();
    raw->interrupt_callback.callback = interruptWhenLate;
    raw->interrupt_callback.opaque = &m_h->deadline;
    raw->format_whitelist = av_strdup(kAllowedDemuxers);
    raw->codec_whitelist = av_strdup(kAllowedDecoders);
    raw->probesize = 2 * 1024 * 1024;
    raw->max_analyze_duration = 5 * AV_TIME_BASE;

    AVDictionary* optionsRaw = nullptr;
    const AVInputFormat* forced = nullptr;
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("raw") || suffix == QLatin1String("pcm")) {
        // Headerless PCM: the recorder's own capture format.
        forced = av_find_input_format("s16le");
        av_dict_set(&optionsRaw, "sample_rate", "44100", 0);
        av_dict_set(&optionsRaw, "ch_layout", "stereo", 0);
    }
    std::unique_ptr<AVDictionary, DictionaryCloser> options(optionsRaw);
    const QByteArray encoded = QFile::encodeName(info.filePath());
    AVDictionary* pass = options.release();
    const int opened = avformat_open_input(&raw, encoded.constData(), forced, &pass);
    options.reset(pass);
    if (opened < 0) // avformat_open_input frees the context on failure
        return false;
    m_h->format.reset(raw);
    return true;
}

bool AudioReader::chooseAudioStream(const QFileInfo&) {
    AVFormatContext* raw = m_h->format.get();
    if (avformat_find_stream_info(raw, nullptr) < 0)
        return false;
    const AVCodec* decoder = nullptr;
    m_streamIndex = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (m_streamIndex < 0 || !decoder || !decoderAllowed(decoder))
        return false;
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        if (static_cast<int>(i) != m_streamIndex)
            raw->streams[i]->discard = AVDISCARD_ALL;
    }
    m_h->decoder = decoder;
    return true;
}

bool AudioReader::startDecoding(const QFileInfo&) {
    if (!openDecoder())
        return false;
    const AVCodecContext* codec = m_h->codec.get();
    if (codec->sample_rate <= 0 || codec->ch_layout.nb_channels <= 0)
        return false;
    m_rate = codec->sample_rate;
    m_channels = codec->ch_layout.nb_channels == 1 ? 1 : 2;
    // The converter is set up from the first decoded frame (see fitConverter).
    m_h->packet.reset(av_packet_alloc());
    m_h->frame.reset(av_frame_alloc());
    return m_h->packet && m_h->frame;
}

bool AudioReader::measureLength(const QFileInfo& info) {
    // Exact from an MP3's Info frame, else from the container.
    const AVFormatContext* raw = m_h->format.get();
    const AVStream* stream = raw->streams[m_streamIndex];
    const AVCodecContext* codec = m_h->codec.get();
    const QString path = info.filePath();
    if (std::strcmp(raw->iformat->name, "mp3") == 0) {
        m_file.setFileName(path);
        if (m_file.open(QIODevice::ReadOnly))
            m_mp3 = readMp3Layout(m_file);
        if (m_mp3) {
            m_mp3Index = std::async(std::launch::async, [path, layout = *m_mp3] {
                QFile file(path);
                return file.open(QIODevice::ReadOnly) ? indexMp3Frames(file, layout)
                                                      : std::vector<std::int64_t>();
            });
        }
    }
    if (m_mp3 && m_mp3->exactSampleCount()) {
        m_sampleCount = *m_mp3->exactSampleCount();
        m_countExact = true;
        // A file cut short (a crash, a full disk, a copy broken off) holds less than its Info
        // frame says: its length is then what its bytes hold, estimated, and reading simply
        // ends where the sound ends.
        const std::int64_t present = m_file.size() - m_mp3->infoFrameStart;
        if (m_mp3->infoBytes > 0 && present < m_mp3->infoBytes) {
            const std::int64_t audioBytes =
                m_mp3->infoBytes - (m_mp3->audioStart - m_mp3->infoFrameStart);
            const std::int64_t presentAudio = m_file.size() - m_mp3->audioStart;
            if (audioBytes > 0)
                m_sampleCount =
                    m_sampleCount * std::max<std::int64_t>(presentAudio, 0) / audioBytes;
            m_countExact = false;
        }
    } else if (const auto musepack = std::strcmp(raw->iformat->name, "mpc8") == 0
                                         ? musepack8SampleCount(headOf(path))
                                         : std::nullopt) {
        m_sampleCount = *musepack;
        m_countExact = true;
        // FFmpeg's index of a Musepack file places its packets a step late, so seeks count
        // from the start instead.
        m_decodeFromStart = true;
    } else if (stream->duration > 0) {
        m_sampleCount = av_rescale_q(stream->duration, stream->time_base, AVRational{1, m_rate});
        // An Ogg Opus stream's length counts the encoder's lead-in (its pre-skip, in 48 kHz
        // frames), which the decoder drops.
        if (codec->codec_id == AV_CODEC_ID_OPUS && stream->codecpar->initial_padding > 0)
            m_sampleCount = std::max<std::int64_t>(
                m_sampleCount - av_rescale(stream->codecpar->initial_padding, m_rate, 48000), 0);
        m_countExact =
            codec->codec_id >= AV_CODEC_ID_PCM_S16LE && codec->codec_id < AV_CODEC_ID_ADPCM_IMA_QT;
    } else if (raw->duration > 0) {
        m_sampleCount = av_rescale(raw->duration, m_rate, AV_TIME_BASE);
    }
    return true;
}

bool AudioReader::decodeFirstFrame(const QFileInfo&) {
    // Decoding the first frame proves the file really is audio.
    m_h->deadline.restart();
    if (!decodeNext() && m_buffer.empty())
        return false;
    m_h->deadline.invalidate();
    return true;
}

bool AudioReader::decodeNext(std::int64_t* framePts) {
    AVFormatContext* format = m_h->format.get();
    AVCodecContext* codec = m_h->codec.get();
    AVPacket* packet = m_h->packet.get();
    AVFrame* frame = m_h->frame.get();
    if (!codec) // a decoder that could not be opened again after a seek
        return false;
    int errors = 0;
    while (true) {
        const int received = avcodec_receive_frame(codec, frame);
        if (received == 0) {
            if (!m_h->fitConverter(frame, m_rate, m_channels)) {
                av_frame_unref(frame);
                if (++errors > kMaxDecodeErrors)
                    return false;
                continue;
            }
            const int inSamples = frame->nb_samples;
            const int outSamples =
                std::max(swr_get_out_samples(m_h->resampler.get(), inSamples), 0);
            const std::size_t keep = m_buffer.size() - m_bufferRead;
            if (keep > 0) // an empty buffer may have no storage at all
                std::memmove(m_buffer.data(), m_buffer.data() + m_bufferRead,
                             keep * sizeof(std::int16_t));
            m_buffer.resize(keep + static_cast<std::size_t>(outSamples) * m_channels);
            m_bufferRead = 0;
            uint8_t* out = reinterpret_cast<uint8_t*>(m_buffer.data() + keep);
            const int converted =
                swr_convert(m_h->resampler.get(), &out, outSamples,
                            const_cast<const uint8_t**>(frame->extended_data), inSamples);
            m_buffer.resize(keep + static_cast<std::size_t>(std::max(converted, 0)) * m_channels);
            if (framePts)
                *framePts = frame->best_effort_timestamp;
            av_frame_unref(frame);
            return true;
        }
        if (received == AVERROR_EOF) {
            m_drained = true;
            return false;
        }
        if (received != AVERROR(EAGAIN) && ++errors > kMaxDecodeErrors)
            return false;
        if (m_endOfStream) {
            if (m_drained)
                return false;
            avcodec_send_packet(codec, nullptr);
            m_drained = true;
            continue;
        }
        const int read = av_read_frame(format, packet);
        if (read < 0) {
            m_endOfStream = true;
            continue;
        }
        if (packet->stream_index == m_streamIndex) {
            if (avcodec_send_packet(codec, packet) < 0 && ++errors > kMaxDecodeErrors) {
                av_packet_unref(packet);
                return false;
            }
        }
        av_packet_unref(packet);
    }
}

std::int64_t AudioReader::read(std::int16_t* out, std::int64_t frames) {
    if (m_countExact)
        frames = std::min(frames, m_sampleCount - m_position);
    std::int64_t done = 0;
    while (done < frames) {
        std::size_t available = (m_buffer.size() - m_bufferRead) / m_channels;
        if (available == 0) {
            if (!decodeNext())
                break;
            continue;
        }
        const auto take =
            std::min<std::int64_t>(frames - done, static_cast<std::int64_t>(available));
        const auto values = static_cast<std::size_t>(take) * m_channels;
        std::memcpy(out + done * m_channels, m_buffer.data() + m_bufferRead,
                    values * sizeof(std::int16_t));
        m_bufferRead += values;
        done += take;
    }
    m_position += done;
    return done;
}

void AudioReader::discardUntil(std::int64_t target, std::int64_t bufferStart) {
    // m_buffer (unread part) begins at bufferStart; drop what lies before the target.
    const std::int64_t drop = target - bufferStart;
    const auto unread = static_cast<std::int64_t>((m_buffer.size() - m_bufferRead) / m_channels);
    m_bufferRead +=
        static_cast<std::size_t>(std::clamp<std::int64_t>(drop, 0, unread)) * m_channels;
}

bool AudioReader::rewind() {
    AVStream* stream = m_h->format->streams[m_streamIndex];
    const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    if (av_seek_frame(m_h->format.get(), m_streamIndex, start, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(m_h->format.get(), m_streamIndex, INT64_MIN, start, start, 0) < 0)
        return false;
    resetDecoding();
    m_position = 0;
    return true;
}

bool AudioReader::skipTo(std::int64_t frame) {
    while (m_position < frame) {
        const auto unread =
            static_cast<std::int64_t>((m_buffer.size() - m_bufferRead) / m_channels);
        if (unread == 0) {
            if (!decodeNext())
                return false;
            continue;
        }
        const std::int64_t take = std::min(frame - m_position, unread);
        m_bufferRead += static_cast<std::size_t>(take) * m_channels;
        m_position += take;
    }
    return true;
}

bool AudioReader::openDecoder() {
    m_h->codec.reset(avcodec_alloc_context3(m_h->decoder));
    AVCodecParameters* parameters = m_h->format->streams[m_streamIndex]->codecpar;
    if (!m_h->codec || avcodec_parameters_to_context(m_h->codec.get(), parameters) < 0 ||
        avcodec_open2(m_h->codec.get(), m_h->decoder, nullptr) < 0) {
        m_h->codec.reset();
        return false;
    }
    return true;
}

void AudioReader::resetDecoding() {
    // A fresh decoder rather than a flushed one: flushing keeps some decoders' filter memory
    // (Musepack's), which colours the first samples after a seek.
    openDecoder();
    m_buffer.clear();
    m_bufferRead = 0;
    m_endOfStream = false;
    m_drained = false;
}

bool AudioReader::seekMp3(std::int64_t frame) {
    const Mp3Layout& layout = *m_mp3;
    const std::int64_t raw = frame + layout.startSkip();
    const std::int64_t target = raw / layout.samplesPerFrame;
    const std::int64_t first = target - kMp3PrerollFrames;
    if (first <= 0) // near the start the demuxer's own trimming applies
        return rewind() && skipTo(frame);
    if (m_mp3Frames.empty())
        m_mp3Frames = m_mp3Index.valid() ? m_mp3Index.get() : indexMp3Frames(m_file, layout);
    if (target >= static_cast<std::int64_t>(m_mp3Frames.size()))
        return rewind() && skipTo(frame);
    if (av_seek_frame(m_h->format.get(), m_streamIndex, m_mp3Frames[first], AVSEEK_FLAG_BYTE) < 0)
        return false;
    resetDecoding();
    // One decoded frame per packet: the preroll frames rebuild the decoder's state and are
    // thrown away; the target frame is kept from the wanted sample on.
    for (std::int64_t index = first; index <= target; ++index) {
        m_buffer.clear();
        m_bufferRead = 0;
        if (!decodeNext())
            return false;
    }
    discardUntil(raw, target * layout.samplesPerFrame);
    m_position = frame;
    return true;
}

bool AudioReader::seekByTimestamp(std::int64_t frame) {
    AVStream* stream = m_h->format->streams[m_streamIndex];
    const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const std::int64_t ts = start + av_rescale_q(frame, AVRational{1, m_rate}, stream->time_base);
    if (av_seek_frame(m_h->format.get(), m_streamIndex, ts, AVSEEK_FLAG_BACKWARD) < 0)
        return rewind() && skipTo(frame);
    resetDecoding();
    while (true) {
        m_buffer.clear();
        m_bufferRead = 0;
        std::int64_t pts = AV_NOPTS_VALUE;
        if (!decodeNext(&pts)) { // past the end: nothing more to read, which is no error
            m_position = frame;
            return true;
        }
        if (pts == AV_NOPTS_VALUE) // cannot place this frame: start over and count
            return rewind() && skipTo(frame);
        const std::int64_t frameStart =
            av_rescale_q(pts - start, stream->time_base, AVRational{1, m_rate});
        if (frameStart > frame) // landed past the target
            return rewind() && skipTo(frame);
        const auto decoded = static_cast<std::int64_t>(m_buffer.size() / m_channels);
        if (frameStart + decoded > frame) {
            discardUntil(frame, frameStart);
            m_position = frame;
            return true;
        }
    }
}

bool AudioReader::seek(std::int64_t frame) {
    frame = std::max<std::int64_t>(frame, 0);
    if (m_countExact && frame >= m_sampleCount) {
        // Nothing follows the end, so nothing needs decoding to stand there (reads give
        // nothing; a later seek starts the decoder afresh).
        m_position = m_sampleCount;
        return true;
    }
    if (m_mp3)
        return seekMp3(frame);
    if (m_decodeFromStart)
        return rewind() && skipTo(frame);
    return seekByTimestamp(frame);
}

} // namespace sonvale
