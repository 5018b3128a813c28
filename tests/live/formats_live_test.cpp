// WAV and Ogg Vorbis recordings by the whole recorder on the real engine and the private
// sound server: each file holds the tone that was played, at the rate and channels chosen,
// for as long as Record to Stop took.

#include "AudioCheck.h"
#include "LiveAudio.h"
#include "LiveRecorder.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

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
        QElapsedTimer elapsed;
        rig.app->recorder().cmdRecMan_Click();
        elapsed.start();
        ASSERT_TRUE(rig.app->state().IsRecording);
        LiveRecorder::wait(3000);
        rig.app->recorder().cmdStopMan_Click();
        const double recordedFor = elapsed.elapsed() / 1000.0;
        EXPECT_TRUE(rig.messages.shown.empty());

        ASSERT_EQ(rig.files().size(), 1);
        EXPECT_TRUE(rig.files()[0].endsWith(QString::fromLatin1(row.extension)));
        int rate = 0;
        int channels = 0;
        const SampleBlock samples = test::decodeAll(rig.path(rig.files()[0]), &rate, &channels);
        EXPECT_EQ(rate, row.rate);
        EXPECT_EQ(channels, row.channels);
        ASSERT_GT(channels, 0);
        EXPECT_NEAR(static_cast<double>(samples.size()) / channels / rate, recordedFor, 0.1);
        EXPECT_NEAR(test::steadyFrequency(samples, rate, channels), 997.0, 5.0);
        EXPECT_GT(test::peakOf(samples), 0.3);
    }
    player.stop();
}

TEST(FormatsLive, TheFilesOfASplitWavJoinWithoutAGap) {
    // 997 Hz is no whole number of samples per period, so a gap shows as a jump in phase.
    test::LivePlayer player;
    ASSERT_TRUE(player.play({"30", "sine", "997", "vol", "0.5"}));
    // 176,400 bytes a second: the 1 MB split comes after about six seconds.
    LiveRecorder rig({{"RecMode", "WAV"},
                      {"WavRate", "44100"},
                      {"LimitLenSize", "1"},
                      {"OptLimitIndex", "5"},
                      {"CustMB", "1"},
                      {"AddDT", "False"}});
    QElapsedTimer elapsed;
    rig.app->recorder().cmdRecMan_Click();
    elapsed.start();
    LiveRecorder::wait(8000);
    rig.app->recorder().cmdStopMan_Click();
    const double recordedFor = elapsed.elapsed() / 1000.0;
    player.stop();

    ASSERT_EQ(rig.files(), QStringList({"FreeTirel.wav", "FreeTirel-1.wav"}));
    SampleBlock joined = test::decodeAll(rig.path("FreeTirel.wav"));
    const auto joinFrame = static_cast<std::int64_t>(joined.size() / 2);
    const SampleBlock second = test::decodeAll(rig.path("FreeTirel-1.wav"));
    joined.insert(joined.end(), second.begin(), second.end());
    EXPECT_NEAR(static_cast<double>(joined.size()) / 2 / 44100, recordedFor, 0.1);
    // The sine's phase, fitted on each side of the join on one time line, goes straight on.
    const double omega = 2 * std::numbers::pi * 997.0 / 44100;
    auto phaseAt = [&](std::int64_t from, std::int64_t to) {
        double sinSum = 0, cosSum = 0;
        for (std::int64_t n = from; n < to; ++n) {
            sinSum += joined[static_cast<std::size_t>(2 * n)] * std::sin(omega * n);
            cosSum += joined[static_cast<std::size_t>(2 * n)] * std::cos(omega * n);
        }
        return std::atan2(cosSum, sinSum);
    };
    const double turn = std::remainder(phaseAt(joinFrame + 1, joinFrame + 3000) -
                                           phaseAt(joinFrame - 3000, joinFrame - 1),
                                       2 * std::numbers::pi);
    EXPECT_NEAR(turn, 0.0, 0.1) << "a gap of about " << turn / omega << " samples";
}
