// The player with the real file reader (FFmpeg) on the simulated card: every type the file
// filter offers plays from its first sample to its last, and damaged files start nothing.

#include "AudioCheck.h"
#include "PlaybackRig.h"
#include "Tools.h"
#include "engine/codec/CodecAudioFile.h"

#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace sonvale;
using test::PlaybackRig;
using test::runTool;

namespace {

// The recorder on the simulated card, reading files through FFmpeg.
struct RealFileRig : PlaybackRig {
    // The hook has to be in place before start(), so the test is ready to run as soon as the rig
    // is constructed.
    RealFileRig() {
        // Assigning objects.file lets go of the reader it held, so sim.file is cleared rather than
        // left pointing at it.
        adjustEngine = [this](EngineObjects& objects) {
            objects.file = std::make_unique<CodecAudioFile>();
            sim.file = nullptr;
        };
        start();
    }
    // Lets the card play until the player has stopped; false if it never does.
    bool playToTheEnd() {
        // The 600 rounds are a ceiling: a player that never stops gives a false return instead of
        // hanging the test.
        for (int i = 0; i < 600 && state().IsPlaying; ++i)
            play(100);
        return !state().IsPlaying;
    }
};

// Samples are interleaved, so samples.size() / channels is the number of frames.
struct Decoded {
    SampleBlock samples;
    int rate = 0;
    int channels = 0;
};

// Gives the reference the player is measured against, read by a separate CodecAudioFile straight
// through without a card. Rate and channels are asked for only after Open; an empty block ends the
// loop.
Decoded decodeAll(const QString& path) {
    CodecAudioFile file;
    file.Open(path, 0, 1);
    Decoded out{{}, file.Format(), file.SubFormat()};
    for (SampleBlock b = file.ReadArray(4096); !b.empty(); b = file.ReadArray(4096))
        out.samples.insert(out.samples.end(), b.begin(), b.end());
    return out;
}

} // namespace

TEST(PlayerFiles, EveryTypeTheFilterOffersPlaysFromFirstToLastSample) {
    QTemporaryDir dir;
    const QString source = dir.filePath("source.wav");
    // One second at 44100 Hz in stereo makes 44100 frames, or 88200 samples, before any encoder
    // touches them.
    ASSERT_TRUE(runTool(
        "sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", source, "synth", "1", "sine", "440"}));
    struct Case {
        const char* name;
        QString program;
        QStringList arguments; // the output path is appended
    };
    const auto ffmpeg = [&](QStringList options) {
        return QStringList{"-v", "error", "-y", "-i", source} + options;
    };
    // Rate and channels are not listed here, because they come from decoding each result. The GSM
    // row is the only one resampled, to 8000 Hz mono, and the raw row has no header at all.
    const Case cases[] = {
        {"tone.mp3", "lame", {"--quiet", "-b", "128", source}},
        {"tone.wav", "sox", {source}},
        {"tone.mp2", "ffmpeg", ffmpeg({"-c:a", "mp2"})},
        {"tone.mpeg", "ffmpeg", ffmpeg({"-c:a", "mp2", "-f", "mpeg"})},
        {"tone.ogg", "ffmpeg", ffmpeg({"-c:a", "libvorbis"})},
        {"tone.wma", "ffmpeg", ffmpeg({"-c:a", "wmav2"})},
        {"tone.au", "ffmpeg", ffmpeg({"-c:a", "pcm_s16be"})},
        {"tone.aiff", "ffmpeg", ffmpeg({})},
        {"tone.avi", "ffmpeg", ffmpeg({"-c:a", "pcm_s16le"})},
        {"tone.mpc", "mpcenc", {"--silent", "--overwrite", source}},
        {"tone.gsm", "ffmpeg", ffmpeg({"-ar", "8000", "-ac", "1", "-c:a", "libgsm"})},
        {"tone.raw", "ffmpeg", ffmpeg({"-f", "s16le"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(runTool(c.program, c.arguments + QStringList{path}));
        // The encoded file is decoded, not source.wav: lossy encoders change the samples and may
        // pad the ends, so only this allows an exact comparison below.
        const Decoded expected = decodeAll(path);
        ASSERT_GT(expected.samples.size(), 0u);

        RealFileRig r;
        r.open(path);
        ASSERT_TRUE(r.state().IsPlaying);
        EXPECT_EQ(r.text("lblPlayFilename"), QString::fromLatin1(c.name));
        EXPECT_EQ(r.sim.player->format().rate, expected.rate);
        EXPECT_EQ(r.sim.player->format().channels, expected.channels);
        // A block is three tenths of a second: 13230 frames at 44100 Hz, 2400 at 8000 Hz.
        EXPECT_EQ(r.app->player().playBlockSize(), expected.rate * 3 / 10);
        // The slider spans the file (as closely as its container tells), and the total says
        // one second.
        const auto frames = static_cast<int>(expected.samples.size()) / expected.channels;
        // The tolerance is a tenth of a second, so 4410 frames at 44100 Hz and 800 at 8000 Hz.
        EXPECT_NEAR(r.slider().Max(), frames, expected.rate / 10);
        EXPECT_EQ(r.text("lblTotPlayTime"), QStringLiteral("0:01"));
        ASSERT_TRUE(r.playToTheEnd());
        // Reaching the end puts the elapsed time and the slider back to zero.
        EXPECT_EQ(r.text("lblElapsedTime"), QStringLiteral("0:00:00"));
        EXPECT_EQ(r.slider().Value(), 0);
        // Every sample once, in order: nothing dropped at block edges, nothing repeated.
        EXPECT_TRUE(r.sim.player->played == expected.samples)
            << r.sim.player->played.size() << " played, " << expected.samples.size()
            << " in the file";
        // The comparison above would also hold if both sides decoded the same wrong sound; finding
        // the 440 Hz tone ties the result to the source.
        EXPECT_NEAR(test::dominantFrequency(r.sim.player->played, expected.rate, expected.channels),
                    440.0, 8.0);
    }
}

TEST(PlayerFiles, DamagedFilesStartNothingAndACutFilePlaysWhatItHolds) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.mp3");
    const QString goodWav = dir.filePath("good.wav");
    ASSERT_TRUE(runTool(
        "sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", goodWav, "synth", "2", "sine", "440"}));
    ASSERT_TRUE(runTool("lame", {"--quiet", "-b", "128", goodWav, good}));
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    // The fixed seed gives the same noise on each run. 65536 bytes are 16384 whole 32-bit words,
    // so no byte is left unfilled.
    QByteArray random(64 * 1024, '\0');
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Thirty bytes of WAV hold the 12-byte RIFF header, the 8-byte chunk header and 10 bytes of a
    // format chunk that needs at least 16, so the sound data is never reached.
    const Case cases[] = {
        {"empty.mp3", QByteArray()},
        {"text.ogg", QByteArray("Shopping list: bread, milk.\n").repeated(200)},
        {"random.mp3", random},
        {"random.wav", random},
        {"cut-in-its-header.wav", bytesOf(goodWav).left(30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RealFileRig r;
        // A good file is set playing first, so that IsPlaying being false later proves the damaged
        // file ended it, not that nothing had ever started.
        r.open(r.makeFile("before.raw", 44100, 1));
        ASSERT_TRUE(r.state().IsPlaying);
        const QString path = dir.filePath(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        r.open(path);
        EXPECT_FALSE(r.state().IsPlaying);
        EXPECT_FALSE(r.sim.player->running());
        EXPECT_EQ(r.text("lblPlayFilename"), QString::fromLatin1(c.name));
        EXPECT_TRUE(r.enabled("cmdRecMan"));
        // An assertion rather than an expectation, since the next check indexes the first message.
        ASSERT_EQ(r.messages.shown.size(), 1u);
        // The second place in the text is filled with nothing and the last character dropped, so
        // the comparison covers the wording and the path but not what the player puts after them.
        EXPECT_TRUE(r.messages.shown[0].text.startsWith(
            Player::kCannotPlayText.arg(path, QString()).chopped(1)))
            << r.messages.shown[0].text.toStdString();
        // Play (Alt+A) on the same file asks for no other file and starts nothing either.
        const std::size_t asked = r.files.requests.size();
        r.click("cmdPlayInvis");
        EXPECT_FALSE(r.state().IsPlaying);
        EXPECT_EQ(r.files.requests.size(), asked);
    }

    // An MP3 cut off half way plays the sound it holds and ends cleanly.
    const QString cut = dir.filePath("cut.mp3");
    QFile cutFile(cut);
    ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
    const QByteArray whole = bytesOf(good);
    cutFile.write(whole.left(whole.size() / 2));
    cutFile.close();
    RealFileRig r;
    r.open(cut);
    ASSERT_TRUE(r.state().IsPlaying);
    ASSERT_TRUE(r.playToTheEnd());
    // Half of a two-second file at a constant bit rate is about one second. Dividing by the two
    // channels gives frames, expected within 4410 of 44100.
    EXPECT_NEAR(static_cast<double>(r.sim.player->played.size()) / 2, 44100, 44100 / 10);
    EXPECT_NEAR(test::dominantFrequency(r.sim.player->played, 44100, 2), 440.0, 8.0);
}

TEST(PlayerFiles, WavAndOggRecordingsPlayEverySampleOnce) {
    struct Row {
        const char* name;
        QMap<QString, QString> settings;
        int rate;
        int channels;
    };
    // Keys left out show the defaults: the last row names no channel count and expects stereo, and
    // neither OGG row names a rate.
    const Row rows[] = {
        {"WAV 44100 stereo 16", {{"RecMode", "WAV"}, {"WavRate", "44100"}}, 44100, 2},
        {"WAV 8000 mono 8",
         {{"RecMode", "WAV"}, {"WavRate", "8000"}, {"WavChan", "1"}, {"WavBits", "8"}},
         8000,
         1},
        {"OGG level 0 mono", {{"RecMode", "OGG"}, {"OGGqual", "0"}, {"OGGchan", "1"}}, 44100, 1},
        {"OGG level 10 stereo", {{"RecMode", "OGG"}, {"OGGqual", "1000"}}, 44100, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Recorded on the simulated card through the real writers, then played by Play.
        PlaybackRig r;
        r.memoryStore.values = row.settings;
        // The settings must also be stored before start(), so the hook is set here by hand;
        // RealFileRig would already have started in its constructor.
        r.adjustEngine = [&r](EngineObjects& objects) {
            objects.file = std::make_unique<CodecAudioFile>();
            r.sim.file = nullptr;
        };
        r.start();
        // A changing input makes a dropped or repeated block visible, which silence would hide.
        r.sim.record->rampInput = true;
        r.app->recorder().cmdRecMan_Click();
        // Forty ticks of 50 ms record two seconds, with the length check fired by hand every
        // fourth tick, or 200 ms.
        for (int tick = 1; tick <= 40; ++tick) {
            r.sim.record->advance(50);
            if (tick % 4 == 0)
                r.lengthCheckTimer().fire();
        }
        r.app->recorder().cmdStopMan_Click();
        // Read only after the stop, when the recording is complete and PlayPath leads to it.
        const Decoded recorded = decodeAll(r.state().PlayPath);
        EXPECT_EQ(recorded.rate, row.rate);
        EXPECT_EQ(recorded.channels, row.channels);
        // Guards the division in the next check.
        ASSERT_GT(recorded.channels, 0);
        EXPECT_NEAR(static_cast<int>(recorded.samples.size()) / recorded.channels, 2 * row.rate,
                    128);

        r.click("cmdPlay");
        ASSERT_TRUE(r.state().IsPlaying);
        EXPECT_EQ(r.sim.player->format().rate, row.rate);
        EXPECT_EQ(r.sim.player->format().channels, row.channels);
        for (int i = 0; i < 600 && r.state().IsPlaying; ++i)
            r.play(100);
        ASSERT_FALSE(r.state().IsPlaying);
        EXPECT_TRUE(r.sim.player->played == recorded.samples)
            << r.sim.player->played.size() << " played, " << recorded.samples.size()
            << " in the file";
    }
}
