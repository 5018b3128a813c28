// The WAV, Ogg Vorbis, FLAC, Opus and MP3 writers behind the engine's file interface, on real
// files read back through FFmpeg: exact samples, a header that is right after every block,
// exclusive creation, the guard at the WAV header's limit, and the tags of every format.

#include "AudioCheck.h"
#include "LiveAudio.h"
#include "engine/codec/CodecAudioFile.h"
#include "engine/codec/Mp3Writer.h"
#include "engine/codec/WavWriter.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sonvale;

namespace {

// Reads the raw bytes, so header fields and stored samples can be checked without a decoder in
// between.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Writes `samples` in 50 ms blocks as the recorder does.
void writeInBlocks(AudioFile& file, const SampleBlock& samples, int rate, int channels) {
    // The division comes before the multiplication, so a block always holds whole frames: 11025 Hz
    // stereo gives 551 * 2 = 1102 samples, where the other order could split a frame between two
    // blocks.
    const auto block = static_cast<std::size_t>(rate / 20 * channels);
    for (std::size_t at = 0; at < samples.size(); at += block) {
        // The last block may be short: 14332 stereo frames at 11025 Hz make 26 full blocks and one
        // of 6 frames.
        const std::size_t end = std::min(samples.size(), at + block);
        file.WriteArray(SampleBlock(samples.begin() + static_cast<std::ptrdiff_t>(at),
                                    samples.begin() + static_cast<std::ptrdiff_t>(end)));
        // A failed assertion leaves only this helper; the calling test goes on to its own checks.
        ASSERT_FALSE(failed(file.LastError()));
    }
}

// What ffprobe says about a file beyond its plain report: empty for a sound file.
QString ffprobeWarnings(const QString& path) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "warning", "-hide_banner", path});
    probe.waitForFinished(30000);
    // A failing exit gives a text of its own, so comparing with an empty string fails even if
    // ffprobe printed nothing.
    if (probe.exitCode() != 0)
        return QStringLiteral("exit code %1").arg(probe.exitCode());
    return QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
}

// The tags ffprobe reads from a file, container's and stream's, by lower-case name.
QMap<QString, QString> ffprobeTags(const QString& path) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "format_tags:stream_tags", "-of",
                            "default=noprint_wrappers=1", path});
    probe.waitForFinished(30000);
    QMap<QString, QString> tags;
    for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (line.startsWith(QLatin1String("TAG:")) && equals > 4)
            tags.insert(line.mid(4, equals - 4).toLower(), line.mid(equals + 1));
    }
    return tags;
}

// One stream's value as ffprobe reports it ("codec_name", "bits_per_raw_sample", ...).
QString ffprobeStream(const QString& path, const QString& entry) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                            "stream=" + entry, "-of", "default=noprint_wrappers=1:nokey=1", path});
    probe.waitForFinished(30000);
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

std::uint16_t le16(const QByteArray& bytes, int at) {
    // Each byte is made unsigned before it is widened. Where char is signed, a byte of 0x80 or
    // above would otherwise extend its sign and fill the upper bits of the result.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

} // namespace

// The rows pair both sample sizes with mono and stereo. Each file is checked twice, as raw bytes
// for the header and through the decoder for the sound.
TEST(Writers, WavHoldsTheSamplesAtItsRateChannelsAndSampleSize) {
    struct Row {
        int rate;
        int channels;
        int bits;
    };
    for (const Row row :
         {Row{44100, 2, 16}, Row{8000, 1, 8}, Row{48000, 1, 16}, Row{11025, 2, 8}}) {
        SCOPED_TRACE(testing::Message() << row.rate << " " << row.channels << " " << row.bits);
        QTemporaryDir dir;
        const QString path = dir.filePath("take.wav");
        const SampleBlock written = test::noise(row.channels, row.rate * 13 / 10);
        {
            CodecAudioFile file;
            file.SetFileFormat({row.rate, row.channels, row.bits, 6});
            file.Create(path, FileKind::kWav);
            ASSERT_EQ(file.LastError(), EngineError::kNone);
            // Here Format is the sample rate and SubFormat the channel count.
            EXPECT_EQ(file.Format(), row.rate);
            EXPECT_EQ(file.SubFormat(), row.channels);
            writeInBlocks(file, written, row.rate, row.channels);
            // Samples become frames first, then whole milliseconds rounded down: 14332 frames at
            // 11025 Hz are 1299 ms, not 1300.
            EXPECT_EQ(file.Duration(),
                      static_cast<qint64>(written.size()) / row.channels * 1000 / row.rate);
            file.Close();
            EXPECT_EQ(file.LastError(), EngineError::kNone);
        }
        const QByteArray bytes = bytesOf(path);
        // The checks below index fixed header offsets, so a shorter file has to end the test here.
        ASSERT_GE(bytes.size(), 44);
        EXPECT_EQ(bytes.left(4), "RIFF");
        EXPECT_EQ(bytes.mid(8, 4), "WAVE");
        EXPECT_EQ(le16(bytes, 20), 1); // PCM
        EXPECT_EQ(le16(bytes, 34), row.bits);
        // The exact size rules out any extra chunk or padding: 10400 mono samples of 8 bits make
        // 10444 bytes.
        EXPECT_EQ(bytes.size(), 44 + static_cast<qsizetype>(written.size()) * row.bits / 8);
        int rate = 0;
        int channels = 0;
        const SampleBlock read = test::decodeAll(path, &rate, &channels);
        EXPECT_EQ(rate, row.rate);
        EXPECT_EQ(channels, row.channels);
        ASSERT_EQ(read.size(), written.size());
        if (row.bits == 16) {
            EXPECT_TRUE(read == written);
            continue;
        }
        // 8-bit WAV is unsigned: silence is 128. Each sample keeps its top eight bits.
        EXPECT_EQ(static_cast<unsigned char>(bytes[44]),
                  static_cast<unsigned char>((written[0] >> 8) + 128));
        // The decoder hands back 16-bit values, so the kept byte returns as a multiple of 256:
        // 1000 is stored as 131 and read as 768, and -1 is stored as 127 and read as -256.
        // Mismatches are counted to give one failure instead of thousands.
        std::size_t off = 0;
        for (std::size_t i = 0; i < read.size(); ++i)
            off += read[i] != static_cast<std::int16_t>((written[i] >> 8) * 256) ? 1 : 0;
        EXPECT_EQ(off, 0u);
    }
}

// The file stays open throughout, so each copy shows what has reached the disk without any help
// from Close.
TEST(Writers, AWavCutOffAtAnyBlockOpensWithEverythingWrittenUntilThen) {
    QTemporaryDir dir;
    const QString path = dir.filePath("running.wav");
    CodecAudioFile file;
    file.SetFileFormat({22050, 2, 16, 6});
    file.Create(path, FileKind::kWav);
    ASSERT_EQ(file.LastError(), EngineError::kNone);
    const std::size_t block = 22050 / 20 * 2;
    const SampleBlock written = test::noise(2, 40 * (22050 / 20)); // forty whole blocks
    for (std::size_t at = 0; at < written.size(); at += block) {
        file.WriteArray(SampleBlock(written.begin() + static_cast<std::ptrdiff_t>(at),
                                    written.begin() + static_cast<std::ptrdiff_t>(at + block)));
        // Copies are taken after blocks 5, 18 and 31, counted from zero; checking all forty would
        // only cost time.
        if ((at / block) % 13 != 5)
            continue;
        // What the disk holds at this moment, as a kill would leave it.
        const QString copy = dir.filePath(QStringLiteral("cut-%1.wav").arg(at / block));
        ASSERT_TRUE(QFile::copy(path, copy));
        EXPECT_EQ(ffprobeWarnings(copy), QString());
        const SampleBlock read = test::decodeAll(copy);
        // The block just written counts too: after block 5 the copy must hold 6 * 2204 = 13224
        // samples.
        ASSERT_EQ(read.size(), at + block);
        EXPECT_TRUE(std::equal(read.begin(), read.end(), written.begin()));
    }
    file.Close();
}

TEST(Writers, ATakenNameIsNeverWrittenOver) {
    for (const FileKind kind :
         {FileKind::kWav, FileKind::kOgg, FileKind::kFlac, FileKind::kOpus, FileKind::kMp3}) {
        SCOPED_TRACE(static_cast<int>(kind));
        QTemporaryDir dir;
        const QString path = dir.filePath("taken");
        QFile other(path);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("another program's file");
        other.close();
        CodecAudioFile file;
        file.Create(path, kind);
        EXPECT_EQ(file.LastError(), EngineError::kAlreadyExists);
        file.WriteArray(SampleBlock(100));
        file.Close();
        EXPECT_EQ(bytesOf(path), "another program's file");
        // A folder that is not there: a plain failure, and nothing made.
        file.Create(dir.filePath("gone/take"), kind);
        EXPECT_EQ(file.LastError(), EngineError::kCannotCreate);
    }
}

TEST(Writers, AWavRefusesTheBlockThatWouldPassItsSizeLimit) {
    QTemporaryDir dir;
    const QString path = dir.filePath("full.wav");
    sonvale::EngineError error = sonvale::EngineError::kNone;
    // 8000 bytes a second; the limit leaves room for the header and one second.
    auto writer = WavWriter::create(path, {8000, 1, 8, 4096 + 8000}, {}, error);
    ASSERT_TRUE(writer);
    const SampleBlock second = test::noise(1, 8000);
    EXPECT_TRUE(writer->write(second.data(), 4000));
    EXPECT_TRUE(writer->write(second.data() + 4000, 4000));
    EXPECT_FALSE(writer->write(second.data(), 1));
    EXPECT_FALSE(writer->finish());
    EXPECT_EQ(ffprobeWarnings(path), QString());
    EXPECT_EQ(test::decodeAll(path).size(), 8000u);
}

TEST(Writers, OggVorbisAtTheLevelAndChannelsChosen) {
    struct Row {
        int level;
        int channels;
    };
    // Kept outside the loop because each row's temporary folder is deleted when the row ends.
    qint64 sizes[2] = {};
    int i = 0;
    for (const Row row : {Row{0, 1}, Row{10, 2}}) {
        SCOPED_TRACE(row.level);
        QTemporaryDir dir;
        const QString path = dir.filePath("take.ogg");
        const int rate = 44100;
        {
            CodecAudioFile file;
            file.SetFileFormat({8000, row.channels, 8, row.level}); // the WAV values do not apply
            file.Create(path, FileKind::kOgg);
            ASSERT_EQ(file.LastError(), EngineError::kNone);
            // The rate stays 44100 although 8000 was set above.
            EXPECT_EQ(file.Format(), rate);
            EXPECT_EQ(file.SubFormat(), row.channels);
            writeInBlocks(file, test::sine(1000, rate, row.channels, rate * 3), rate, row.channels);
            EXPECT_EQ(file.Duration(), 3000);
            file.Close();
            EXPECT_EQ(file.LastError(), EngineError::kNone);
        }
        EXPECT_EQ(ffprobeWarnings(path), QString());
        int readRate = 0;
        int channels = 0;
        const SampleBlock read = test::decodeAll(path, &readRate, &channels);
        EXPECT_EQ(readRate, rate);
        EXPECT_EQ(channels, row.channels);
        // FFmpeg places libsndfile's first Vorbis page 128 frames later than libvorbis's own
        // reader does, and so ends 128 frames early; every frame before that is there.
        EXPECT_NEAR(static_cast<int>(read.size()) / channels, rate * 3, 128);
        EXPECT_NEAR(test::dominantFrequency(read, rate, channels), 1000.0, 2.0);
        sizes[i++] = QFile(path).size();
    }
    // Level 10 stereo spends far more than level 0 mono.
    EXPECT_GT(sizes[1], 3 * sizes[0]);
}

TEST(Writers, Mp3InTheChannelsChosenFromTheMomentItIsMade) {
    for (const int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        QTemporaryDir dir;
        const QString path = dir.filePath("take.mp3");
        // Declared outside the inner scope so that it outlives the file, which is given its
        // address.
        Mp3LameEncoder encoder;
        encoder.SetChannels(channels);
        encoder.SetConstantBitrate(true);
        encoder.SetBitrate(64);
        int rate = 0;
        {
            CodecAudioFile file;
            // The encoder has to be set before Create, since the new file reports its rate and
            // channels at once.
            file.SetEncoder(&encoder);
            file.Create(path, FileKind::kMp3);
            ASSERT_EQ(file.LastError(), EngineError::kNone);
            // Capture is set up from what the new file reports, before any sound is written.
            EXPECT_EQ(file.SubFormat(), channels);
            // The test does not choose the rate; it makes its tone at whatever rate the file
            // reports.
            rate = file.Format();
            ASSERT_GT(rate, 0);
            writeInBlocks(file, test::sine(1000, rate, channels, rate * 2), rate, channels);
            EXPECT_EQ(file.Duration(), 2000);
            file.Close();
            EXPECT_EQ(file.LastError(), EngineError::kNone);
        }
        EXPECT_EQ(ffprobeWarnings(path), QString());
        int readRate = 0;
        int readChannels = 0;
        const SampleBlock read = test::decodeAll(path, &readRate, &readChannels);
        EXPECT_EQ(readRate, rate);
        ASSERT_EQ(readChannels, channels);
        // MP3 stores fixed-size frames and the encoder adds delay, so the exact count comes back
        // only if the file also tells the decoder what to trim.
        EXPECT_EQ(static_cast<int>(read.size()) / channels, rate * 2);
        EXPECT_NEAR(test::dominantFrequency(read, rate, channels), 1000.0, 2.0);
    }
}

// An MP3 as a recorder killed after any block leaves it on the disk holds everything but
// what LAME keeps before it can make a frame of it: its look-ahead and the frame it is
// filling, under 3700 samples whatever the rate (found by where the decoded end lies in what
// was written; LAME 3.100 keeps 2500 to 3600 at 32 kHz). The writer itself holds nothing.
TEST(Writers, AnMp3LeftAsItLiesAfterAnyBlockHoldsAllButTheEncodersLookAhead) {
    struct Row {
        const char* what;
        int kbps;
        int channels;
    };
    for (const Row row : {Row{"80 kbit/s, at 32 kHz", 80, 2}, Row{"192 kbit/s", 192, 2},
                          Row{"mono at 32 kbit/s, MPEG-2", 32, 1}}) {
        SCOPED_TRACE(row.what);
        Mp3Writer::Settings settings;
        settings.bitrateKbps = row.kbps;
        settings.channels = row.channels;
        QTemporaryDir dir;
        const QString path = dir.filePath("take.mp3");
        EngineError error = EngineError::kNone;
        const auto writer = Mp3Writer::create(path, settings, {}, error);
        ASSERT_TRUE(writer);
        const int rate = writer->rate();
        const int channels = writer->channels();
        const SampleBlock sound = test::noise(channels, rate * 3);
        const auto block = static_cast<std::size_t>(rate / 100 * channels); // 10 ms
        const std::int64_t frameSamples = rate > 24000 ? 1152 : 576;
        std::int64_t least = INT64_MAX, most = 0;
        for (std::size_t at = 0; at < sound.size(); at += block) {
            ASSERT_TRUE(writer->write(sound.data() + at, std::min(block, sound.size() - at)));
            // After blocks spread over the frames' phases, from the second second on.
            if (at < static_cast<std::size_t>(2 * rate * channels) || (at / block) % 7 != 0)
                continue;
            const QString copy = dir.filePath("left.mp3");
            QFile::remove(copy);
            ASSERT_TRUE(QFile::copy(path, copy));
            const SampleBlock decoded = test::decodeAll(copy);
            const std::int64_t frames = static_cast<std::int64_t>(decoded.size()) / channels;
            const std::int64_t piece = rate / 10;
            const std::int64_t written = static_cast<std::int64_t>(at + block) / channels;
            const std::int64_t found =
                test::locate(decoded, channels, frames - piece, piece, sound, channels,
                             written - piece - 4000, written - piece);
            least = std::min(least, written - (found + piece));
            most = std::max(most, written - (found + piece));
        }
        EXPECT_GE(least, frameSamples); // at least a frame is always held: it is measured
        EXPECT_LE(most, 3700);
        ASSERT_TRUE(writer->finish());
    }
}

TEST(Writers, FlacDecodesBitForBitToWhatAWavOfTheSameSoundHolds) {
    struct Row {
        int rate;
        int channels;
        int bits;
        int level;
    };
    for (const Row row :
         {Row{44100, 2, 16, 5}, Row{48000, 1, 24, 8}, Row{8000, 2, 16, 0}, Row{22050, 2, 24, 0}}) {
        SCOPED_TRACE(testing::Message() << row.rate << " " << row.channels << " " << row.bits);
        QTemporaryDir dir;
        const SampleBlock written = test::noise(row.channels, row.rate * 13 / 10);
        FileFormat format{row.rate, row.channels, 16, 6};
        format.flacBits = row.bits;
        format.flacLevel = row.level;
        const auto record = [&](FileKind kind, const QString& path) {
            CodecAudioFile file;
            file.SetFileFormat(format);
            file.Create(path, kind);
            ASSERT_EQ(file.LastError(), EngineError::kNone);
            EXPECT_EQ(file.Format(), row.rate);
            EXPECT_EQ(file.SubFormat(), row.channels);
            writeInBlocks(file, written, row.rate, row.channels);
            EXPECT_EQ(file.Duration(),
                      static_cast<qint64>(written.size()) / row.channels * 1000 / row.rate);
            file.Close();
            EXPECT_EQ(file.LastError(), EngineError::kNone);
        };
        const QString wav = dir.filePath("take.wav");
        const QString flac = dir.filePath("take.flac");
        record(FileKind::kWav, wav);
        record(FileKind::kFlac, flac);
        EXPECT_EQ(ffprobeWarnings(flac), QString());
        EXPECT_EQ(ffprobeStream(flac, "codec_name"), "flac");
        EXPECT_EQ(ffprobeStream(flac, "bits_per_raw_sample"), QString::number(row.bits));
        int rate = 0;
        int channels = 0;
        const SampleBlock fromFlac = test::decodeAll(flac, &rate, &channels);
        EXPECT_EQ(rate, row.rate);
        EXPECT_EQ(channels, row.channels);
        EXPECT_TRUE(fromFlac == test::decodeAll(wav));
        EXPECT_TRUE(fromFlac == written);
        // Lossless, yet smaller than the WAV even for noise.
        EXPECT_LT(QFile(flac).size(), QFile(wav).size());
    }
}

TEST(Writers, OpusAt48kHzInTheChannelsAndAtTheBitrateChosen) {
    struct Row {
        int channels;
        int bitrate;
    };
    for (const Row row : {Row{1, 32000}, Row{2, 128000}, Row{2, 16000}}) {
        SCOPED_TRACE(testing::Message() << row.channels << " " << row.bitrate);
        QTemporaryDir dir;
        const QString path = dir.filePath("take.opus");
        constexpr int kRate = 48000;
        constexpr int kSeconds = 4;
        {
            CodecAudioFile file;
            FileFormat format{44100, row.channels, 16, 6}; // the WAV rate does not apply
            format.opusBitrate = row.bitrate;
            file.SetFileFormat(format);
            EXPECT_EQ(file.FormatOf(FileKind::kOpus), (AudioFormat{kRate, row.channels}));
            file.Create(path, FileKind::kOpus);
            ASSERT_EQ(file.LastError(), EngineError::kNone);
            EXPECT_EQ(file.Format(), kRate);
            EXPECT_EQ(file.SubFormat(), row.channels);
            writeInBlocks(file, test::sine(1000, kRate, row.channels, kRate * kSeconds), kRate,
                          row.channels);
            EXPECT_EQ(file.Duration(), kSeconds * 1000);
            file.Close();
            EXPECT_EQ(file.LastError(), EngineError::kNone);
        }
        EXPECT_EQ(ffprobeWarnings(path), QString());
        EXPECT_EQ(ffprobeStream(path, "codec_name"), "opus");
        int rate = 0;
        int channels = 0;
        const SampleBlock read = test::decodeAll(path, &rate, &channels);
        EXPECT_EQ(rate, kRate);
        EXPECT_EQ(channels, row.channels);
        // The pre-skip and the last page's position trim the codec's delay exactly.
        EXPECT_EQ(static_cast<int>(read.size()) / row.channels, kRate * kSeconds);
        // The length the player shows is what decodes: the pre-skip is no sound.
        {
            CodecAudioFile opened;
            opened.Open(path, 0, 1);
            EXPECT_EQ(opened.SampleCount(), kRate * kSeconds);
        }
        EXPECT_NEAR(test::dominantFrequency(read, kRate, row.channels), 1000.0, 2.0);
        // The bitrate chosen, give or take the Ogg pages around the packets.
        const double bitrate = QFile(path).size() * 8.0 / kSeconds;
        EXPECT_GT(bitrate, row.bitrate * 0.8);
        EXPECT_LT(bitrate, row.bitrate * 1.25 + 4000);
    }
}

TEST(Writers, EveryFormatTellsItsTitleStartInputAndEncoder) {
    const FileTags tags{QStringLiteral("Café – take 1"),
                        QDateTime(QDate(2027, 1, 2), QTime(22, 11, 12)),
                        QStringLiteral("What you hear: Speakers"), QStringLiteral("sonvale 0.1")};
    struct Row {
        FileKind kind;
        const char* name;
        const char* date; // as ffprobe shows it: ID3v2.3 keeps the minute, not the second
    };
    for (const Row row : {Row{FileKind::kWav, "take.wav", "2027-01-02T22:11:12"},
                          Row{FileKind::kOgg, "take.ogg", "2027-01-02T22:11:12"},
                          Row{FileKind::kFlac, "take.flac", "2027-01-02T22:11:12"},
                          Row{FileKind::kOpus, "take.opus", "2027-01-02T22:11:12"},
                          Row{FileKind::kMp3, "take.mp3", "2027-01-02 22:11"}}) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(row.name));
        Mp3LameEncoder encoder;
        CodecAudioFile file;
        file.SetEncoder(&encoder);
        file.SetTags(tags);
        file.Create(path, row.kind);
        ASSERT_EQ(file.LastError(), EngineError::kNone);
        const int rate = file.Format();
        const int channels = file.SubFormat();
        writeInBlocks(file, test::sine(440, rate, channels, rate), rate, channels);
        file.Close();
        ASSERT_EQ(file.LastError(), EngineError::kNone);
        EXPECT_EQ(ffprobeWarnings(path), QString());
        const QMap<QString, QString> read = ffprobeTags(path);
        EXPECT_EQ(read.value("title"), tags.title);
        EXPECT_EQ(read.value("date"), QString::fromLatin1(row.date));
        EXPECT_EQ(read.value("comment"), tags.input);
        // libsndfile adds its own name to ours; in Ogg Vorbis and FLAC it names the field
        // SOFTWARE (Ogg Vorbis keeping ENCODER for itself).
        const QString encoderTag = read.value("software", read.value("encoder"));
        EXPECT_TRUE(encoderTag.startsWith(tags.encoder)) << qPrintable(encoderTag);
        // The tags take nothing from the sound (but for the 128 frames FFmpeg misses at the
        // end of libsndfile's Ogg Vorbis, as above).
        EXPECT_NEAR(static_cast<int>(test::decodeAll(path).size()) / channels, rate,
                    row.kind == FileKind::kOgg ? 128 : 0);
    }
}
