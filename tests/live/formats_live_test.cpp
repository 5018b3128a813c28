// WAV and Ogg Vorbis recordings by the whole recorder on the real engine and the private
// sound server: each file holds the tone the server carried, at the rate and channels
// chosen, for as long as from Record to Stop.

#include "AudioCheck.h"
#include "LiveAudio.h"
#include "LiveRecorder.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

using namespace sonvale;
using test::runUntil;

using LiveRecorder = test::LiveRecorder;

TEST(FormatsLive, EachFormatHoldsTheToneAtItsRateAndChannelsForAsLongAsItRecorded) {
    test::LivePlayer player;
    ASSERT_TRUE(player.play({"60", "sine", "997", "vol", "0.5"}));

    struct Row {
        const char* name;
        QMap<QString, QString> settings;
        const char* extension;
        int rate;
        int channels;
    };
    const Row rows[] = {
        {"WAV 44100 Hz stereo 16 bit",
         {{"RecMode", "WAV"}, {"WavRate", "44100"}, {"WavChan", "2"}, {"WavBits", "16"}},
         ".wav",
         44100,
         2},
        {"WAV 8000 Hz mono 8 bit",
         {{"RecMode", "WAV"}, {"WavRate", "8000"}, {"WavChan", "1"}, {"WavBits", "8"}},
         ".wav",
         8000,
         1},
        {"OGG level 0 mono",
         {{"RecMode", "OGG"}, {"OGGqual", "0"}, {"OGGchan", "1"}},
         ".ogg",
         44100,
         1},
        {"OGG level 10 stereo",
         {{"RecMode", "OGG"}, {"OGGqual", "1000"}, {"OGGchan", "2"}},
         ".ogg",
         44100,
         2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LiveRecorder rig(row.settings);
        test::ReferenceCapture reference(44100);
        const test::Moment started =
            reference.around([&] { rig.app->recorder().cmdRecMan_Click(); });
        ASSERT_TRUE(rig.app->state().IsRecording);
        LiveRecorder::wait(3000);
        const test::Moment stopped =
            reference.around([&] { rig.app->recorder().cmdStopMan_Click(); });
        EXPECT_TRUE(rig.messages.shown.empty());

        ASSERT_EQ(rig.files().size(), 1);
        EXPECT_TRUE(rig.files()[0].endsWith(QString::fromLatin1(row.extension)));
        int rate = 0;
        int channels = 0;
        const SampleBlock samples = test::decodeAll(rig.path(rig.files()[0]), &rate, &channels);
        EXPECT_EQ(rate, row.rate);
        EXPECT_EQ(channels, row.channels);
        ASSERT_GT(channels, 0);
        // As long as what the server carried from Record to Stop (the reference's frames are
        // 44.1 kHz ones), by the file's own account of its length: the last granule of an
        // Ogg stream, which libvorbis's reader decodes to the frame. FFmpeg, which decodes
        // it here, trims a short Vorbis file whose sound lies in one or two pages by up to
        // a block wrongly (measured: 128 frames short, or 999 long); what it decodes stays
        // within a long block of that account.
        std::int64_t counted = 0;
        {
            CodecAudioFile file;
            file.Open(rig.path(rig.files()[0]), 0, 1);
            counted = file.SampleCount();
        }
        const auto decoded = static_cast<std::int64_t>(samples.size()) / channels;
        const bool ogg = QByteArray(row.extension) == ".ogg";
        EXPECT_NEAR(static_cast<double>(decoded), static_cast<double>(counted), ogg ? 2048 : 0);
        const double frames = static_cast<double>(counted) * 44100 / rate;
        test::expectLengthBetween(frames, started, stopped, test::kTimingSlackSeconds * 44100,
                                  "the file's length");
        // The tone as the server carried it over the same time: a player starved on a loaded
        // machine leaves gaps in both alike.
        const SampleBlock sameTime = test::heardBetween(reference, started, stopped);
        EXPECT_NEAR(test::dominantFrequency(samples, rate, channels),
                    test::dominantFrequency(sameTime, 44100, 2), 2.0);
        EXPECT_GT(test::peakOf(samples), 0.3);
    }
    player.stop();
}

TEST(FormatsLive, TheFilesOfASplitWavJoinWithoutAGap) {
    test::LivePlayer player;
    ASSERT_TRUE(player.play({"30", "whitenoise", "vol", "0.4"}));
    // 176,400 bytes a second: the 1 MB split comes after about six seconds.
    LiveRecorder rig({{"RecMode", "WAV"},
                      {"WavRate", "44100"},
                      {"LimitLenSize", "1"},
                      {"OptLimitIndex", "5"},
                      {"CustMB", "1"},
                      {"AddDT", "False"}});
    test::ReferenceCapture reference(44100);
    const test::Moment started = reference.around([&] { rig.app->recorder().cmdRecMan_Click(); });
    LiveRecorder::wait(8000);
    const test::Moment stopped = reference.around([&] { rig.app->recorder().cmdStopMan_Click(); });
    player.stop();

    ASSERT_EQ(rig.files(), QStringList({"FreeTirel.wav", "FreeTirel-1.wav"}));
    SampleBlock joined = test::decodeAll(rig.path("FreeTirel.wav"));
    const SampleBlock second = test::decodeAll(rig.path("FreeTirel-1.wav"));
    joined.insert(joined.end(), second.begin(), second.end());
    const auto frames = static_cast<std::int64_t>(joined.size()) / 2;
    // At the server's own rate and sample size nothing is resampled: the two files together
    // are, sample for sample, what the reference heard from Record to Stop.
    const SampleBlock& heard = reference.samples();
    const std::int64_t at =
        test::locate(joined, 2, 0, 4410, heard, 2, started.before - 4410, started.after + 4410);
    test::expectWithin(static_cast<double>(at), started, test::kTimingSlackSeconds * 44100,
                       "the first sample");
    test::expectWithin(static_cast<double>(at + frames), stopped, test::kTimingSlackSeconds * 44100,
                       "the last sample");
    std::int64_t same = 0;
    while (same < frames && at + same < static_cast<std::int64_t>(heard.size()) / 2 &&
           joined[static_cast<std::size_t>(same * 2)] ==
               heard[static_cast<std::size_t>((at + same) * 2)])
        ++same;
    EXPECT_EQ(same, frames) << "the files follow the server's sound up to frame " << same
                            << "; the join is at "
                            << (frames - static_cast<std::int64_t>(second.size()) / 2);
}
