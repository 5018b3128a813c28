// WAV, Ogg Vorbis, FLAC and Opus recordings by the whole recorder on the real engine and the
// private sound server: each file holds the tone the server carried, at the rate, channels
// and sample size chosen, for as long as from Record to Stop, and says in its tags what it
// is; a lossless one holds the server's sound sample for sample.

#include "AudioCheck.h"
#include "LiveAudio.h"
#include "LiveRecorder.h"

#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

using namespace sonvale;
using test::runUntil;

using LiveRecorder = test::LiveRecorder;

namespace {

// What ffprobe says of a file's first audio stream and its tags, one "key=value" a line, the
// tags' names in lower case ("tag:title=...").
QMap<QString, QString> probe(const QString& path) {
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                              "stream=codec_name,sample_rate,channels,bits_per_raw_sample:"
                              "format_tags:stream_tags",
                              "-of", "default=noprint_wrappers=1", path});
    ffprobe.waitForFinished(30000);
    QMap<QString, QString> found;
    for (const QString& line : QString::fromUtf8(ffprobe.readAllStandardOutput()).split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            found.insert(line.left(equals).toLower(), line.mid(equals + 1));
    }
    return found;
}

} // namespace

TEST(FormatsLive, EachFormatHoldsTheToneAtItsRateAndChannelsForAsLongAsItRecorded) {
    test::LivePlayer player;
    ASSERT_TRUE(player.play({"60", "sine", "997", "vol", "0.5"}));

    struct Row {
        const char* name;
        QMap<QString, QString> settings;
        const char* extension;
        int rate;
        int channels;
        const char* codec; // as ffprobe names it
        int bits;          // what ffprobe reports of a lossless file's samples; 0: nothing
    };
    const Row rows[] = {
        {"WAV 44100 Hz stereo 16 bit",
         {{"RecMode", "WAV"}, {"WavRate", "44100"}, {"WavChan", "2"}, {"WavBits", "16"}},
         ".wav",
         44100,
         2,
         "pcm_s16le",
         0},
        {"WAV 8000 Hz mono 8 bit",
         {{"RecMode", "WAV"}, {"WavRate", "8000"}, {"WavChan", "1"}, {"WavBits", "8"}},
         ".wav",
         8000,
         1,
         "pcm_u8",
         0},
        {"OGG level 0 mono",
         {{"RecMode", "OGG"}, {"OGGqual", "0"}, {"OGGchan", "1"}},
         ".ogg",
         44100,
         1,
         "vorbis",
         0},
        {"OGG level 10 stereo",
         {{"RecMode", "OGG"}, {"OGGqual", "1000"}, {"OGGchan", "2"}},
         ".ogg",
         44100,
         2,
         "vorbis",
         0},
        {"FLAC 44100 Hz stereo 16 bit",
         {{"RecMode", "FLAC"}, {"FLACrate", "44100"}, {"FLACchan", "2"}, {"FLACbits", "16"}},
         ".flac",
         44100,
         2,
         "flac",
         16},
        {"FLAC 48000 Hz mono 24 bit level 8",
         {{"RecMode", "FLAC"},
          {"FLACrate", "48000"},
          {"FLACchan", "1"},
          {"FLACbits", "24"},
          {"FLAClevel", "8"}},
         ".flac",
         48000,
         1,
         "flac",
         24},
        {"Opus 32 kbps mono",
         {{"RecMode", "OPUS"}, {"OPUSrate", "32000"}, {"OPUSchan", "1"}},
         ".opus",
         48000,
         1,
         "opus",
         0},
        {"Opus quality 8 stereo",
         {{"RecMode", "OPUS"}, {"OPUSmode", "1"}, {"OPUSqual", "8"}, {"OPUSchan", "2"}},
         ".opus",
         48000,
         2,
         "opus",
         0},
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

        // What the file says it is, and of itself.
        const QString path = rig.path(rig.files()[0]);
        const QMap<QString, QString> probed = probe(path);
        EXPECT_EQ(probed.value("codec_name"), QString::fromLatin1(row.codec));
        EXPECT_EQ(probed.value("sample_rate"), QString::number(row.rate));
        EXPECT_EQ(probed.value("channels"), QString::number(row.channels));
        if (row.bits > 0) {
            EXPECT_EQ(probed.value("bits_per_raw_sample"), QString::number(row.bits));
        }
        EXPECT_EQ(probed.value("tag:title"), QFileInfo(path).completeBaseName());
        EXPECT_EQ(probed.value("tag:date"), QStringLiteral("2023-12-13T14:44:13"));
        EXPECT_EQ(probed.value("tag:comment"), QStringLiteral("What you hear: Speakers"));
        EXPECT_TRUE(probed.value("tag:software", probed.value("tag:encoder"))
                        .startsWith(QStringLiteral("sonvale ")))
            << qPrintable(probed.value("tag:software", probed.value("tag:encoder")));
    }
    player.stop();
}

TEST(FormatsLive, AFlacRecordingHoldsSampleForSampleWhatTheServerCarried) {
    test::LivePlayer player;
    ASSERT_TRUE(player.play({"30", "whitenoise", "vol", "0.4"}));
    for (const char* bits : {"16", "24"}) {
        SCOPED_TRACE(bits);
        LiveRecorder rig({{"RecMode", "FLAC"},
                          {"FLACrate", "44100"},
                          {"FLACchan", "2"},
                          {"FLACbits", bits},
                          {"AddDT", "False"}});
        test::ReferenceCapture reference(44100);
        const test::Moment started =
            reference.around([&] { rig.app->recorder().cmdRecMan_Click(); });
        LiveRecorder::wait(3000);
        const test::Moment stopped =
            reference.around([&] { rig.app->recorder().cmdStopMan_Click(); });
        ASSERT_EQ(rig.files(), QStringList({"FreeTirel.flac"}));
        // At the server's rate and sample size, as a WAV would hold it: nothing resampled,
        // nothing lost, the 24-bit file holding the 16-bit sound in its upper bits.
        const SampleBlock file = test::decodeAll(rig.path("FreeTirel.flac"));
        const auto frames = static_cast<std::int64_t>(file.size()) / 2;
        const SampleBlock& heard = reference.samples();
        const std::int64_t at =
            test::locate(file, 2, 0, 4410, heard, 2, started.before - 4410, started.after + 4410);
        test::expectWithin(static_cast<double>(at), started, test::kTimingSlackSeconds * 44100,
                           "the first sample");
        test::expectWithin(static_cast<double>(at + frames), stopped,
                           test::kTimingSlackSeconds * 44100, "the last sample");
        std::int64_t same = 0;
        while (same < frames && at + same < static_cast<std::int64_t>(heard.size()) / 2 &&
               file[static_cast<std::size_t>(same * 2)] ==
                   heard[static_cast<std::size_t>((at + same) * 2)] &&
               file[static_cast<std::size_t>(same * 2 + 1)] ==
                   heard[static_cast<std::size_t>((at + same) * 2 + 1)])
            ++same;
        EXPECT_EQ(same, frames) << "the file follows the server's sound up to frame " << same;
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
