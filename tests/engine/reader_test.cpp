/*
 * Makes sound files with the engine's own MP3 writer, with command-line tools or byte by byte, and
 * checks what the reading side says of their length, content, seeks and errors. One CodecAudioFile
 * serves both directions: Create, WriteArray and Close make a file, Open, ReadArray and Seek read
 * it, and LastError tells how a step ended. The tests that call runTool need sox, lame, ffmpeg or
 * mpcenc. Two tests change state of the whole process, the file size limit and the reader module's
 * path, and have to put it back before they end.
 */
#include "AudioCheck.h"
#include "Tools.h"
#include "engine/codec/CodecAudioFile.h"
#include "engine/codec/Mp3Layout.h"
#include "engine/codec/MusepackHeader.h"
#include "engine/codec/ReaderLoader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace sonvale;
using test::dominantFrequency;
using test::runTool;
using test::sine;

namespace {

struct EncoderChoice {
    const char* label;
    int channels;
    bool constant;
    int kbps;
    int vbrQuality;
};

Mp3LameEncoder encoderFor(const EncoderChoice& choice) {
    Mp3LameEncoder encoder;
    encoder.SetEncoderParamA(2);
    encoder.SetEncoderParamB(0);
    encoder.SetChannels(choice.channels);
    if (choice.constant) {
        encoder.SetConstantBitrate(true);
        encoder.SetBitrate(choice.kbps);
        encoder.SetEncoderParamC(2);
    } else {
        encoder.SetVbrQuality(choice.vbrQuality);
    }
    return encoder;
}

// Writes the frames of a 1 kHz tone in blocks of one second, as the recorder does.
int writeTone(CodecAudioFile& file, const QString& path, std::int64_t frames) {
    file.Create(path, FileKind::kMp3);
    if (failed(file.LastError()))
        return 0;
    // The file, not the caller, knows what Create settled on: Format is the sample rate and
    // SubFormat the channel count, and the tone is made to fit.
    const int rate = file.Format();
    const int channels = file.SubFormat();
    for (std::int64_t done = 0; done < frames; done += rate) {
        const std::int64_t count = std::min<std::int64_t>(rate, frames - done);
        // Starting each block's sine at frame done keeps the tone in step across blocks; a jump at
        // every second would disturb the frequency measured later.
        file.WriteArray(sine(1000, rate, channels, count, 0.5, done));
    }
    file.Close();
    return rate;
}

// Reads from wherever the file stands, so it has to follow Open directly to get the whole sound. A
// short block does not end the loop, an empty one does.
SampleBlock readAll(CodecAudioFile& file) {
    SampleBlock all;
    while (true) {
        SampleBlock block = file.ReadArray(4096);
        if (block.empty())
            break;
        all.insert(all.end(), block.begin(), block.end());
    }
    return all;
}

// The assertion leaves this helper but not the test that called it. The QFile closes on return, so
// the path can be opened right away.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(Mp3Writing, DecodesToExactlyTheSamplesWrittenForEveryEncoderChoice) {
    const EncoderChoice choices[] = {
        {"80 kbps stereo", 2, true, 80, 0}, {"8 kbps stereo", 2, true, 8, 0},
        {"32 kbps mono", 1, true, 32, 0},   {"56 kbps stereo", 2, true, 56, 0},
        {"VBR q0 stereo", 2, false, 0, 0},  {"VBR q9 mono", 1, false, 0, 9},
    };
    QTemporaryDir dir;
    for (const EncoderChoice& choice : choices) {
        // The same sound with and without an ID3v2 tag in front: the tag moves the Info
        // frame, but its delay and padding, and so the exact length, stay as they were.
        std::optional<Mp3Layout> untagged;
        // Untagged goes first because the tagged round compares its layout with the one stored
        // then.
        for (const bool tagged : {false, true}) {
            SCOPED_TRACE(testing::Message() << choice.label << (tagged ? " tagged" : ""));
            // Declared before the file that gets its address, the encoder is destroyed after it.
            Mp3LameEncoder encoder = encoderFor(choice);
            CodecAudioFile file;
            file.SetEncoder(&encoder);
            if (tagged) {
                file.SetTags({QStringLiteral("Café – take 1"),
                              QDateTime(QDate(2027, 1, 2), QTime(10, 11, 12)),
                              QStringLiteral("What you hear: Speakers"),
                              QStringLiteral("sonvale 0.1")});
            }
            const QString path =
                dir.filePath(QString::fromLatin1(choice.label) + (tagged ? "-tagged.mp3" : ".mp3"));
            // 28 frames of 1152 make 32256, which leaves 978 samples over. The encoder fills up
            // the last frame, and without the padding it records the count below would come out
            // too long.
            const std::int64_t frames = 2 * 16000 + 1234; // not a whole number of MP3 frames
            const int rate = writeTone(file, path, frames);
            ASSERT_GT(rate, 0);
            EXPECT_EQ(file.SubFormat(), choice.channels);

            file.Open(path, 0, 1);
            ASSERT_FALSE(failed(file.LastError()));
            EXPECT_EQ(file.Format(), rate);
            EXPECT_EQ(file.SubFormat(), choice.channels);
            EXPECT_EQ(file.SampleCount(), frames);
            const SampleBlock decoded = readAll(file);
            EXPECT_EQ(static_cast<std::int64_t>(decoded.size()), frames * choice.channels);
            // MP3 is lossy, so the content is judged by its strongest frequency rather than sample
            // by sample.
            EXPECT_NEAR(dominantFrequency(decoded, rate, choice.channels), 1000.0, 15.0);
            file.Close();

            QFile raw(path);
            ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
            EXPECT_EQ(raw.peek(3) == "ID3", tagged);
            const auto layout = readMp3Layout(raw);
            ASSERT_TRUE(layout.has_value());
            EXPECT_TRUE(layout->hasInfoFrame);
            EXPECT_TRUE(layout->hasEncoderTag);
            if (!tagged) {
                untagged = layout;
            } else if (untagged) {
                EXPECT_EQ(layout->encoderDelay, untagged->encoderDelay);
                EXPECT_EQ(layout->encoderPadding, untagged->encoderPadding);
                EXPECT_EQ(layout->infoFrames, untagged->infoFrames);
                EXPECT_GT(layout->infoFrameStart, untagged->infoFrameStart);
            }
            if (choice.constant) {
                // Reading four bytes at audioStart checks the offset itself: one byte out and they
                // would not be this frame's header.
                raw.seek(layout->audioStart);
                const QByteArray header = raw.read(4);
                const auto frame =
                    parseMpegHeader(reinterpret_cast<const unsigned char*>(header.constData()));
                ASSERT_TRUE(frame.has_value());
                EXPECT_EQ(frame->channels, choice.channels);
            }
        }
    }
}

TEST(Mp3Writing, DurationGrowsWithEachBlockAndReachesTheDisk) {
    QTemporaryDir dir;
    const QString path = dir.filePath("growing.mp3");
    CodecAudioFile file;
    file.Create(path, FileKind::kMp3);
    ASSERT_EQ(file.LastError(), EngineError::kNone);
    const int rate = file.Format();
    file.WriteArray(sine(440, rate, 2, rate));
    // Duration is in milliseconds and is read while the file is still open: one second of frames
    // gives 1000, half a second more 1500.
    EXPECT_EQ(file.Duration(), 1000);
    const qint64 afterOne = QFileInfo(path).size();
    EXPECT_GT(afterOne, 0); // already on disk, not held back until the close
    file.WriteArray(sine(440, rate, 2, rate / 2));
    EXPECT_EQ(file.Duration(), 1500);
    // A new QFileInfo is needed, since one object keeps the size it first read.
    EXPECT_GT(QFileInfo(path).size(), afterOne);
    file.Close();
}

TEST(Mp3Layout, ReadsTheEncoderDelayAndPaddingBitForBit) {
    // An Info frame built by hand, with a delay and padding that are not multiples of 16,
    // so every one of their twelve bits counts.
    struct Case {
        int delay;
        int padding;
    };
    for (const Case c : {Case{1105, 1234}, Case{576, 1}, Case{4095, 4095}, Case{1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.delay << "/" << c.padding);
        // 144 * 128000 / 44100 is 417.96, cut to 417 bytes for a frame without the padding byte.
        QByteArray frame(417, '\0'); // MPEG-1 layer III, 128 kbit/s, 44.1 kHz, stereo
        frame[0] = char(0xFF);
        frame[1] = char(0xFB);
        frame[2] = char(0x90);
        frame[3] = char(0x00);
        // Four header bytes, then the 32 bytes of side information that MPEG-1 has in stereo, put
        // the tag at 36.
        const int tag = 4 + 32; // after the side information
        frame.replace(tag, 4, "Info");
        // The flags and the frame count are four-byte numbers with the high byte first, so a small
        // value goes into the last byte, at +7 and at +11.
        frame[tag + 7] = 0x0F; // frames, bytes, table of contents, quality
        frame[tag + 11] = 10;  // 10 frames
        // After the name and flags come the four fields they announce: frames 4, bytes 4, table
        // 100, quality 4. That puts the encoder tag at byte 156.
        const int lame = tag + 8 + 4 + 4 + 100 + 4;
        frame.replace(lame, 9, "LAME3.100");
        // Two 12-bit numbers share three bytes. A delay of 1105 (0x451) and a padding of 1234
        // (0x4D2) become 45 14 D2: the middle byte has the delay's low four bits on top and the
        // padding's high four below.
        frame[lame + 21] = char(c.delay >> 4);
        frame[lame + 22] = char(((c.delay & 0x0F) << 4) | (c.padding >> 8));
        frame[lame + 23] = char(c.padding & 0xFF);
        QByteArray file = frame + frame; // the Info frame and one audio frame
        // Clearing the first letter of Info makes the copy an ordinary audio frame; its header
        // stays intact.
        file[417 + tag] = 0;             // the second holds no tag
        QBuffer buffer(&file);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        const auto layout = readMp3Layout(buffer);
        ASSERT_TRUE(layout.has_value());
        ASSERT_TRUE(layout->hasInfoFrame);
        EXPECT_EQ(layout->encoderDelay, c.delay);
        EXPECT_EQ(layout->encoderPadding, c.padding);
        // The length comes from the count in the tag, not from the single audio frame present:
        // 11520 - 1105 - 1234 is 9181 for the first case.
        EXPECT_EQ(layout->exactSampleCount(),
                  std::optional<std::int64_t>(10 * 1152 - c.delay - c.padding));
    }
}

TEST(Mp3Writing, FailuresAreReportedNotSwallowed) {
    CodecAudioFile file;
    file.Create("/nonexistent-folder/x.mp3", FileKind::kMp3);
    EXPECT_EQ(file.LastError(), EngineError::kCannotCreate);

    QTemporaryDir dir;
    const QString taken = dir.filePath("taken.mp3");
    {
        QFile other(taken);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("another program's file");
    }
    file.Create(taken, FileKind::kMp3); // never written over
    EXPECT_EQ(file.LastError(), EngineError::kAlreadyExists);
    QFile other(taken);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("another program's file"));

    // A file limit of 0 bytes fails every write, as a full disk does.
    file.Create(dir.filePath("full.mp3"), FileKind::kMp3);
    // The same object has failed twice by now, so this also shows that a new Create clears the old
    // error.
    ASSERT_EQ(file.LastError(), EngineError::kNone);
    const int rate = file.Format();
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    // Past the limit the system sends SIGXFSZ, which by default ends the process; ignored, it lets
    // the write fail with an error code instead. So it is ignored before the limit drops.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = original;
    // Only the soft limit is lowered, so the process may raise it again without special rights.
    full.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    for (int i = 0; i < 3; ++i)
        file.WriteArray(sine(440, rate, 2, rate));
    // Both errors are kept and checked after the limit is restored, because it holds for the whole
    // process, the test's own output to a file included.
    const EngineError writeError = file.LastError();
    file.Close();
    const EngineError closeError = file.LastError();
    setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(writeError, EngineError::kWriteFailed);
    EXPECT_EQ(closeError, EngineError::kWriteFailed); // its end could not be written either
    EXPECT_EQ(QFileInfo(dir.filePath("full.mp3")).size(), 0);
}

TEST(AudioReading, SampleCountAndSeekAreExactOnOurAndOtherFiles) {
    QTemporaryDir dir;
    const QString wav = dir.filePath("tone.wav");
    // The tone sweeps from 300 to 3000 Hz, so sound from a wrong position differs; a steady tone
    // would repeat and could hide it. At 44100 Hz, 4.1 s are the 180810 frames expected below.
    ASSERT_TRUE(runTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "4.1",
                                "sine", "300-3000"}));
    const QString lameCbr = dir.filePath("lame-cbr.mp3");
    const QString lameVbr = dir.filePath("lame-vbr.mp3");
    ASSERT_TRUE(runTool("lame", {"--quiet", "-b", "128", wav, lameCbr}));
    ASSERT_TRUE(runTool("lame", {"--quiet", "-V", "2", wav, lameVbr}));
    const QString ours = dir.filePath("ours.mp3");
    {
        CodecAudioFile writer;
        ASSERT_GT(writeTone(writer, ours, 5 * 32000 + 77), 0);
    }
    struct Case {
        QString path;
        std::int64_t frames;
    };
    // An Info frame without an encoder tag (its "LAME" wiped): decoders trim nothing, so its
    // length is every frame's samples, and seeks must land where plain decoding does.
    const QString foreign = dir.filePath("foreign-info.mp3");
    {
        QFile::copy(lameCbr, foreign);
        QFile file(foreign);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray head = file.read(4096);
        const qsizetype tag = head.indexOf("LAME");
        ASSERT_GT(tag, 0);
        // Four bytes replace four, so the frames keep their places and the file its size.
        head.replace(tag, 4, QByteArray(4, 'x'));
        file.seek(0);
        file.write(head);
    }
    const auto framesIn = [](const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // Delay and padding stay in this count. 1152 samples a frame is right for MPEG-1 layer
        // III, which covers 44.1 kHz.
        return readMp3Layout(file)->infoFrames * 1152;
    };
    const Case cases[] = {{wav, 180810},
                          {lameCbr, 180810},
                          {lameVbr, 180810},
                          {ours, 160077},
                          {foreign, framesIn(foreign)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(QFileInfo(c.path).fileName()));
        CodecAudioFile file;
        file.Open(c.path, 0, 1);
        ASSERT_FALSE(failed(file.LastError()));
        EXPECT_EQ(file.SampleCount(), c.frames);
        const int channels = file.SubFormat();
        // One pass from start to end is the reference: a lossy file cannot be compared with its
        // source, but a seek has to give what plain decoding gives there.
        const SampleBlock all = readAll(file);
        ASSERT_EQ(static_cast<std::int64_t>(all.size()), c.frames * channels);
        // The list has the last sample of the first 1152-sample frame, places near the end and the
        // end itself, where nothing is left to read. Going to 20000 after the last ten frames
        // makes a backward seek.
        const std::int64_t positions[] = {0,
                                          1,
                                          1151,
                                          5000,
                                          c.frames / 2,
                                          c.frames / 3 + 7,
                                          c.frames - 700,
                                          c.frames - 10,
                                          20000,
                                          c.frames};
        for (std::int64_t position : positions) {
            SCOPED_TRACE(position);
            EXPECT_EQ(file.Seek(static_cast<int>(position), 3), position);
            const SampleBlock got = file.ReadArray(600);
            const std::int64_t expectedFrames = std::min<std::int64_t>(600, c.frames - position);
            ASSERT_EQ(static_cast<std::int64_t>(got.size()), expectedFrames * channels);
            const auto from = all.begin() + position * channels;
            EXPECT_TRUE(std::equal(got.begin(), got.end(), from)) << "content differs";
        }
    }
}

TEST(AudioReading, DamagedAndForeignFilesFailCleanly) {
    QTemporaryDir dir;
    QByteArray random(64 * 1024, '\0');
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    const QString goodMp3 = dir.filePath("good.mp3");
    {
        CodecAudioFile writer;
        writeTone(writer, goodMp3, 32000);
    }
    QFile good(goodMp3);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = good.readAll();

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty.mp3", QByteArray()},
        {"random.mp3", random},
        {"random.wav", random},
        {"text.ogg", QByteArray("This is not sound at all.\n").repeated(100)},
        {"header-only.wav", QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16)},
        {"just-the-tag.mp3", goodBytes.left(200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        writeBytes(path, c.bytes);
        CodecAudioFile file;
        file.Open(path, 0, 1);
        EXPECT_TRUE(failed(file.LastError()));
        // After a failed Open the object can still be asked for its length and samples, and it
        // answers as an empty one.
        EXPECT_EQ(file.SampleCount(), 0);
        EXPECT_TRUE(file.ReadArray(100).empty());
    }

    // A container the player offers, holding a codec it does not: refused before any decoder
    // of that codec sees it.
    const QString g722 = dir.filePath("g722.wav");
    ASSERT_TRUE(runTool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=d=1", "-ar", "16000",
                                   "-c:a", "g722", g722}));
    {
        CodecAudioFile foreignCodec;
        foreignCodec.Open(g722, 0, 1);
        EXPECT_EQ(foreignCodec.LastError(), EngineError::kNotAudio);
    }

    CodecAudioFile file;
    file.Open(dir.filePath("missing.mp3"), 0, 1);
    EXPECT_EQ(file.LastError(), EngineError::kCannotOpen);
    file.Open(dir.path(), 0, 1);
    EXPECT_EQ(file.LastError(), EngineError::kCannotOpen);

    // A truncated recording still plays what it holds; a file with the wrong extension is
    // recognised by its content.
    const QString truncated = dir.filePath("truncated.mp3");
    writeBytes(truncated, goodBytes.left(goodBytes.size() / 2));
    file.Open(truncated, 0, 1);
    EXPECT_FALSE(failed(file.LastError()));
    // Half the bytes hold about half of the 32000 frames. The tolerance of 1500 leaves room for
    // one cut MP3 frame of 1152 samples.
    EXPECT_NEAR(file.SampleCount(), 16000, 1500); // what the remaining half holds
    EXPECT_NEAR(static_cast<double>(readAll(file).size()) / 2, file.SampleCount(), 1500);
    const QString renamed = dir.filePath("really-mp3.wav");
    writeBytes(renamed, goodBytes);
    file.Open(renamed, 0, 1);
    EXPECT_FALSE(failed(file.LastError()));
    EXPECT_EQ(file.SampleCount(), 32000);
}

TEST(AudioReading, OpensEveryTypeThePlayerOffers) {
    QTemporaryDir dir;
    const QString source = dir.filePath("source.wav");
    ASSERT_TRUE(runTool(
        "sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", source, "synth", "2", "sine", "440"}));
    struct Case {
        const char* name;
        // These go between input and output on ffmpeg's command line, so they shape the file that
        // is written; its type comes from the extension unless -f names it.
        QStringList ffmpegOptions;
        int rate;
        int channels;
    };
    // tone.raw has no header to tell a rate or channel count, so the reader has to arrive at 44100
    // and 2 without it. Opus decodes at 48000, so its two seconds are 96000 frames.
    const Case cases[] = {
        {"tone.ogg", {"-c:a", "libvorbis"}, 44100, 2},
        {"tone.wma", {"-c:a", "wmav2"}, 44100, 2},
        {"tone.au", {"-c:a", "pcm_s16be"}, 44100, 2},
        {"tone.aiff", {}, 44100, 2},
        {"tone.avi", {"-c:a", "pcm_s16le"}, 44100, 2},
        {"tone.mp2", {"-c:a", "mp2"}, 44100, 2},
        {"tone.mpeg", {"-c:a", "mp2", "-f", "mpeg"}, 44100, 2},
        {"tone.gsm", {"-ar", "8000", "-ac", "1", "-c:a", "libgsm"}, 8000, 1},
        {"adpcm.wav", {"-c:a", "adpcm_ima_wav"}, 44100, 2},
        {"tone.raw", {"-f", "s16le"}, 44100, 2},
        {"tone.flac", {"-c:a", "flac"}, 44100, 2},
        {"tone24.flac", {"-c:a", "flac", "-sample_fmt", "s32"}, 44100, 2},
        {"tone.opus", {"-c:a", "libopus", "-ac", "1"}, 48000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(runTool("ffmpeg", QStringList{"-v", "error", "-y", "-i", source} +
                                          c.ffmpegOptions + QStringList{path}));
        CodecAudioFile file;
        file.Open(path, 0, 1);
        ASSERT_FALSE(failed(file.LastError()));
        EXPECT_EQ(file.Format(), c.rate);
        EXPECT_EQ(file.SubFormat(), c.channels);
        EXPECT_NEAR(file.SampleCount(), 2 * c.rate, c.rate / 10);
        const SampleBlock decoded = readAll(file);
        EXPECT_NEAR(static_cast<double>(decoded.size()) / c.channels, 2.0 * c.rate, c.rate / 10.0);
        EXPECT_NEAR(dominantFrequency(decoded, c.rate, c.channels), 440.0, 8.0);
    }
}

TEST(AudioReading, MusepackLengthIsExactAndItsHeaderIsReadSafely) {
    QTemporaryDir dir;
    const QString source = dir.filePath("source.wav");
    const QString mpc = dir.filePath("tone.mpc");
    // Shorter than the 73,728-sample steps in which FFmpeg counts a Musepack file's length.
    ASSERT_TRUE(runTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", source, "synth", "1.2",
                                "sine", "440"}));
    ASSERT_TRUE(runTool("mpcenc", {"--silent", "--overwrite", source, mpc}));
    CodecAudioFile file;
    file.Open(mpc, 0, 1);
    ASSERT_FALSE(failed(file.LastError()));
    // 1.2 s at 44100 Hz; a length counted in whole steps of 73,728 could not give this.
    EXPECT_EQ(file.SampleCount(), 52920);
    const SampleBlock all = readAll(file);
    ASSERT_EQ(all.size(), 52920u * 2);
    EXPECT_NEAR(dominantFrequency(all, 44100, 2), 440.0, 5.0);
    // Sample-accurate seeks, in the first of its clock steps, past it, and near the end.
    const QString longer = dir.filePath("longer.mpc");
    ASSERT_TRUE(runTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", source, "synth", "4.1",
                                "sine", "300-3000"}));
    ASSERT_TRUE(runTool("mpcenc", {"--silent", "--overwrite", source, longer}));
    // In the longer file 73727 and 73728 lie on both sides of the first step; 52900 in the short
    // one leaves 20 frames, fewer than the 500 asked for.
    const std::pair<QString, std::vector<int>> seeks[] = {
        {mpc, {0, 1000, 30000, 52000, 52900}},
        {longer, {0, 1000, 73727, 73728, 100000, 150000, 160000, 180000}},
    };
    for (const auto& [path, positions] : seeks) {
        file.Open(path, 0, 1);
        const SampleBlock decoded = readAll(file);
        for (int position : positions) {
            SCOPED_TRACE(position);
            EXPECT_EQ(file.Seek(position, 3), position);
            const SampleBlock got = file.ReadArray(500);
            const auto expected = std::min<std::size_t>(
                1000, decoded.size() - static_cast<std::size_t>(position) * 2);
            ASSERT_EQ(got.size(), expected);
            EXPECT_TRUE(std::equal(got.begin(), got.end(), decoded.begin() + position * 2));
        }
    }

    const QByteArray header = [&] {
        QFile f(mpc);
        f.open(QIODevice::ReadOnly);
        return f.read(64);
    }();
    EXPECT_EQ(musepack8SampleCount(header), 52920);
    // Each entry has to give no value rather than a wrong count. Lengths are given where the bytes
    // hold zeros. In the row of 0xff each byte says that the size goes on, and in the last row the
    // real header comes after another packet.
    const std::pair<const char*, QByteArray> damaged[] = {
        {"empty", QByteArray()},
        {"magic only", QByteArray("MPCK")},
        {"cut inside the header", header.left(12)},
        {"packet of size 0", QByteArray("MPCKSH\x00", 7) + QByteArray(20, '\0')},
        {"endless size", QByteArray("MPCKSH") + QByteArray(20, '\xff')},
        {"count unknown", QByteArray("MPCKSH\x0a\x00\x00\x00\x00\x08\x00\x00", 13)},
        {"audio before a header", QByteArray("MPCKAP\x03") + header.mid(4)},
    };
    for (const auto& [label, bytes] : damaged)
        EXPECT_EQ(musepack8SampleCount(bytes), std::nullopt) << label;
}

TEST(ReaderModule, AMissingOrForeignModuleFailsEachOpenCleanlyAndSaysWhy) {
    QTemporaryDir dir;
    const QString tone = dir.filePath(QStringLiteral("tone.mp3"));
    CodecAudioFile file;
    ASSERT_GT(writeTone(file, tone, 44100), 0);
    QFile foreign(dir.filePath(QStringLiteral("foreign.so")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a library");
    foreign.close();

    // The loader is one instance for the whole process; a path set here stays until it is set
    // again.
    ReaderLoader& loader = ReaderLoader::instance();
    for (const QString& module :
         {dir.filePath(QStringLiteral("missing/sonvale-reader.so")), foreign.fileName()}) {
        SCOPED_TRACE(module.toStdString());
        loader.setModulePath(module);
        // The second attempt shows that the first failure leaves nothing behind that would make
        // the next open look good or lose its message.
        for (int attempt = 0; attempt < 2; ++attempt) {
            file.Open(tone, 0, 1);
            EXPECT_EQ(file.LastError(), EngineError::kCannotOpen);
            EXPECT_EQ(file.SampleCount(), 0);
            EXPECT_TRUE(file.ReadArray(1000).empty());
            // What the player tells the user.
            EXPECT_EQ(file.OpenProblem(), loader.problem());
        }
        EXPECT_TRUE(loader.problem().contains(module)) << loader.problem().toStdString();
    }
    // The module where the program keeps it: the build tree's library folder.
    loader.setModulePath(ReaderLoader::defaultModulePath());
    // The same loader and file work again after four failed opens, and tests that run later in
    // this process find the default module path.
    file.Open(tone, 0, 1);
    EXPECT_EQ(file.LastError(), EngineError::kNone);
    EXPECT_EQ(file.SampleCount(), 44100);
    EXPECT_TRUE(loader.problem().isEmpty());
    EXPECT_TRUE(file.OpenProblem().isEmpty());
}
