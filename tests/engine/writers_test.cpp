// The WAV, Ogg Vorbis and MP3 writers behind the engine's file interface, on real files read
// back through FFmpeg: exact samples, a header that is right after every block, exclusive
// creation, and the guard at the WAV header's limit.

#include "AudioCheck.h"
#include "LiveAudio.h"
#include "engine/codec/CodecAudioFile.h"
#include "engine/codec/WavWriter.h"

#include <QFile>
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

// Neither a format nor an encoder is set, so a taken name has to be reported without them, for MP3
// as well.
TEST(Writers, ATakenNameIsNeverWrittenOver) {
    for (const FileKind kind : {FileKind::kWav, FileKind::kOgg, FileKind::kMp3}) {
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
        // Writing and closing after the failed Create must leave the other file's bytes alone.
        file.WriteArray(SampleBlock(100));
        file.Close();
        EXPECT_EQ(bytesOf(path), "another program's file");
        // A folder that is not there: a plain failure, and nothing made.
        file.Create(dir.filePath("gone/take"), kind);
        // The same object is used again, so this also shows that a new Create replaces the earlier
        // error.
        EXPECT_EQ(file.LastError(), EngineError::kCannotCreate);
    }
}

TEST(Writers, AWavRefusesTheBlockThatWouldPassItsSizeLimit) {
    QTemporaryDir dir;
    const QString path = dir.filePath("full.wav");
    sonvale::EngineError error = sonvale::EngineError::kNone;
    // 8000 bytes a second; the limit leaves room for the header and one second.
    auto writer = WavWriter::create(path, {8000, 1, 8, 4096 + 8000}, error);
    ASSERT_TRUE(writer);
    const SampleBlock second = test::noise(1, 8000);
    // At one byte a sample, the two halves use up exactly the 8000 bytes that the limit leaves
    // above 4096.
    EXPECT_TRUE(writer->write(second.data(), 4000));
    EXPECT_TRUE(writer->write(second.data() + 4000, 4000));
    EXPECT_FALSE(writer->write(second.data(), 1));
    // The refusal is remembered and finish reports it, yet the file must still be valid and hold
    // all that was accepted before.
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
