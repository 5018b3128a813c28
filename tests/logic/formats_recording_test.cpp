// WAV, Ogg Vorbis, FLAC and Opus recordings on the simulated card, written by the real
// writers: the kind and name follow the stored format, capture follows the file, each file
// of a split tells its own start, the size split counts the file's bytes, Pause cuts
// exactly, and a WAV moves on to a new file before its header's limit.

#include "LiveAudio.h"
#include "RecordingRig.h"
#include "engine/capture/CapturePacing.h"
#include "engine/codec/CodecAudioFile.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace sonvale;

namespace {

constexpr int kRamp = sim::SimAudioRecord::kRampPeriod;

// The recorder on the simulated card, writing its files through the real writers.
struct RealWriterRig : test::Rig {
    explicit RealWriterRig(const QMap<QString, QString>& settings) {
        memoryStore.values = settings;
        adjustEngine = [this](EngineObjects& objects) {
            objects.file = std::make_unique<CodecAudioFile>();
            sim.file = nullptr;
        };
        start();
        sim.record->rampInput = true;
    }
    SampleBlock decoded(const QString& name, int* rate = nullptr, int* channels = nullptr) const {
        return test::decodeAll(out() + name, rate, channels);
    }
};

// The runs of consecutive frame numbers in the first channel: (first number, length).
using Spans = std::vector<std::pair<int, int>>;

Spans spansOf(const SampleBlock& samples, int channels) {
    Spans spans;
    int previous = -1;
    for (std::size_t i = 0; i < samples.size(); i += static_cast<std::size_t>(channels)) {
        const int frame = samples[i];
        if (previous >= 0 && frame == (previous + 1) % kRamp)
            ++spans.back().second;
        else
            spans.emplace_back(frame, 1);
        previous = frame;
    }
    return spans;
}

} // namespace

TEST(FormatRecording, TheStoredFormatNamesTheFileAndSetsTheCapture) {
    struct Row {
        QMap<QString, QString> settings;
        const char* extension;
        int rate;
        int channels;
    };
    const Row rows[] = {
        {{{"RecMode", "WAV"}, {"WavRate", "22050"}, {"WavChan", "1"}}, ".wav", 22050, 1},
        {{{"RecMode", "WAV"}, {"WavRate", "48000"}, {"WavChan", "2"}}, ".wav", 48000, 2},
        {{{"RecMode", "OGG"}, {"OGGchan", "1"}, {"WavRate", "8000"}}, ".ogg", 44100, 1},
        {{{"RecMode", "FLAC"}, {"FLACrate", "22050"}, {"FLACchan", "1"}, {"FLACbits", "24"}},
         ".flac",
         22050,
         1},
        {{{"RecMode", "FLAC"}, {"FLACrate", "96000"}, {"WavRate", "8000"}}, ".flac", 44100, 2},
        {{{"RecMode", "OPUS"}, {"OPUSchan", "1"}, {"WavRate", "8000"}}, ".opus", 48000, 1},
        {{{"RecMode", "WMA"}, {"MP3chan", "1"}}, ".mp3", 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.extension);
        RealWriterRig r(row.settings);
        // The name is taken already: the recording gets the next number.
        const QString name = QStringLiteral("FreeTirel 12-13-2023_2;44;13_PM");
        ASSERT_TRUE(QDir().mkpath(r.out()));
        QFile taken(r.out() + name + row.extension);
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        taken.close();
        r.record();
        r.run(1000);
        r.stop();
        const QString recorded = name + "-1" + row.extension;
        ASSERT_EQ(r.files(), QStringList({recorded, name + row.extension}));
        if (row.rate > 0) {
            EXPECT_EQ(r.sim.record->format().rate, row.rate);
        }
        EXPECT_EQ(r.sim.record->format().channels, row.channels);
        int rate = 0;
        int channels = 0;
        const SampleBlock samples = r.decoded(recorded, &rate, &channels);
        EXPECT_EQ(rate, r.sim.record->format().rate);
        EXPECT_EQ(channels, row.channels);
        EXPECT_NEAR(static_cast<double>(samples.size()) / channels / rate, 1.0, 0.06);
    }
}

TEST(FormatRecording, EachFileOfASplitTellsItsOwnNameStartAndInput) {
    for (const char* mode : {"FLAC", "OPUS", "WAV", "MP3"}) {
        SCOPED_TRACE(mode);
        RealWriterRig r({{"RecMode", mode},
                         {"AddDT", "False"},
                         {"LimitLenSize", "1"},
                         {"OptLimitIndex", "4"},
                         {"CustMin", "1"}});
        r.record();
        r.run(150000);
        r.stop();
        const QStringList files = r.files();
        ASSERT_EQ(files.size(), 3);
        const QString extension = QLatin1Char('.') + QString::fromLatin1(mode).toLower();
        // The start clock of the rig: 2:44:13 PM, then a minute later for each split.
        const char* starts[] = {"2023-12-13T14:44:13", "2023-12-13T14:45:13",
                                "2023-12-13T14:46:13"};
        const char* names[] = {"FreeTirel", "FreeTirel-1", "FreeTirel-2"};
        for (int i = 0; i < 3; ++i) {
            const QString path = r.out() + QString::fromLatin1(names[i]) + extension;
            ASSERT_TRUE(files.contains(QString::fromLatin1(names[i]) + extension))
                << qPrintable(files.join(", "));
            QProcess probe;
            probe.start("ffprobe", {"-v", "error", "-show_entries", "format_tags:stream_tags",
                                    "-of", "default=noprint_wrappers=1", path});
            ASSERT_TRUE(probe.waitForFinished(30000));
            const QString tags = QString::fromUtf8(probe.readAllStandardOutput()).toLower();
            EXPECT_TRUE(tags.contains("title=" + QString::fromLatin1(names[i]).toLower() + '\n'))
                << qPrintable(tags);
            // ID3v2.3 keeps the minute of the start.
            const QString start = QString::fromLatin1(starts[i]).toLower();
            EXPECT_TRUE(tags.contains("date=" + (QString::fromLatin1(mode) == "MP3"
                                                     ? start.left(16).replace('t', ' ')
                                                     : start)))
                << qPrintable(tags);
            EXPECT_TRUE(tags.contains("comment=" + r.sim.record->SourceName().toLower()))
                << qPrintable(tags);
        }
    }
}

TEST(FormatRecording, TheFormatChosenIsChosenAgainAfterARestart) {
    QMap<QString, QString> saved;
    {
        test::Harness h;
        h.start();
        // As the options dialog sets them.
        h.state().RecMode = QStringLiteral("OGG");
        h.state().OGGqual = 1000;
        h.state().OGGchan = 1;
        h.window().close();
        saved = h.memoryStore.values;
    }
    EXPECT_EQ(saved.value("RecMode"), QStringLiteral("OGG"));
    RealWriterRig r(saved);
    EXPECT_EQ(r.state().RecMode, QStringLiteral("OGG"));
    EXPECT_EQ(r.state().OGGqual, 1000);
    r.record();
    r.run(500);
    r.stop();
    ASSERT_EQ(r.files().size(), 1);
    EXPECT_TRUE(r.files()[0].endsWith(QStringLiteral(".ogg")));
    EXPECT_EQ(r.sim.record->format().channels, 1);
}

TEST(FormatRecording, PauseAndStopCutAWavExactly) {
    RealWriterRig r({{"RecMode", "WAV"}, {"WavRate", "44100"}, {"WavChan", "2"}});
    r.record();
    r.run(2550);
    r.pause();
    r.run(2000);
    r.pause();
    r.run(2550);
    r.stop();
    ASSERT_EQ(r.files().size(), 1);
    // 16-bit WAV holds the samples as they were captured: the frame numbers show the cut.
    const auto frames = [](int ms) { return 44100 * ms / 1000; };
    EXPECT_EQ(spansOf(r.decoded(r.files()[0]), 2),
              Spans({{0, frames(2550)}, {frames(4550) % kRamp, frames(2550)}}));
    EXPECT_EQ(r.state().TotalSeconds, 5);
}

TEST(FormatRecording, TheSizeSplitOfAWavCountsTheFilesBytes) {
    // 8000 bytes a second: 1 MB is 131 seconds, where two bytes a sample would split at 65.
    RealWriterRig r({{"RecMode", "WAV"},
                     {"WavRate", "8000"},
                     {"WavChan", "1"},
                     {"WavBits", "8"},
                     {"LimitLenSize", "1"},
                     {"OptLimitIndex", "5"},
                     {"CustMB", "1"}});
    r.record();
    r.run(150000);
    r.stop();
    ASSERT_EQ(r.files().size(), 2);
    const qint64 first = r.sizeOf(r.files()[0]);
    EXPECT_GE(first, 1024 * 1024);
    // Split at the first check that saw 1 MB: at most one check's sound (and a block) later.
    EXPECT_LE(first, 1024 * 1024 + 8000 / 4);
    // Nothing lost or doubled at the join.
    int rate = 0;
    const SampleBlock a = r.decoded(r.files()[0], &rate);
    const SampleBlock b = r.decoded(r.files()[1]);
    EXPECT_EQ(rate, 8000);
    EXPECT_EQ(static_cast<qint64>(a.size()), first - test::wavDataStart(r.out() + r.files()[0]));
    EXPECT_EQ(static_cast<int>(a.size() + b.size()), 150 * 8000);
}

TEST(FormatRecording, AWavMovesOnToANewFileBeforeItsHeaderCannotCountItsBytes) {
    for (const char* mode : {"WAV", "MP3"}) {
        SCOPED_TRACE(mode);
        RealWriterRig r({{"RecMode", mode},
                         {"WavRate", "8000"},
                         {"WavChan", "1"},
                         {"WavBits", "16"},
                         {"MP3rate", "8000"},
                         {"MP3chan", "1"}});
        r.app->context().wavSplitBytes = 100000; // stands for the 4 GB limit
        r.record();
        r.run(20000);
        r.stop();
        if (QByteArray(mode) == "MP3") {
            EXPECT_EQ(r.files().size(), 1); // an MP3 has no such limit
            continue;
        }
        // 16000 bytes a second: a new file every 6.25 s or so, each within a check of the mark.
        const QStringList files = r.files();
        ASSERT_EQ(files.size(), 4);
        // The files (named by the time they were made) join without a gap: capture ran on
        // through each change of file.
        SampleBlock joined;
        for (const QString& name : files) {
            if (name != files.last()) {
                EXPECT_GE(r.sizeOf(name), 100000);
                EXPECT_LE(r.sizeOf(name), 100000 + 16000 / 4);
            }
            const SampleBlock samples = r.decoded(name);
            joined.insert(joined.end(), samples.begin(), samples.end());
        }
        EXPECT_EQ(spansOf(joined, 1), Spans({{0, 20 * 8000}}));
        EXPECT_TRUE(r.messages.shown.empty());
    }
}

TEST(FormatRecording, SoundActivationStartsTheNextFileInTheSameFormat) {
    for (const char* mode : {"WAV", "OGG"}) {
        SCOPED_TRACE(mode);
        RealWriterRig r({{"RecMode", mode},
                         {"UseSoundActiv", "1"},
                         {"CrNewFile", "True"},
                         {"AttackDB", "-40"},
                         {"ReleaseDB", "-40"},
                         {"ReleaseMS", "1"},
                         {"AddDT", "False"}});
        r.sim.record->rampInput = false;
        r.sim.record->setInputLevel(60, 60);
        r.record();
        r.run(1000);
        r.sim.record->setInputLevel(0, 0);
        r.run(200 + 36 * capture::kTimerPeriodMs + 500); // the release time, then 36 silent ticks
        r.sim.record->setInputLevel(60, 60);
        r.run(1000);
        r.stop();
        const QString extension = QLatin1Char('.') + QString::fromLatin1(mode).toLower();
        ASSERT_EQ(r.files(), QStringList({"FreeTirel-1" + extension, "FreeTirel" + extension}));
        for (const QString& name : r.files())
            EXPECT_GT(r.decoded(name).size(), 0u) << qPrintable(name);
    }
}

TEST(FormatRecording, AFormatChangedDuringARecordingTakesEffectInItsNextFile) {
    // The WAV format is changed while recording with a one-minute split: the second file is
    // in the new format, and capture follows it, whether the rate or only the channels changed.
    struct Row {
        const char* label;
        const char* setting;
        int value;
        int rate;
        int channels;
    };
    for (const Row row : {Row{"channels only", "WavChan", 1, 8000, 1},
                          Row{"rate only", "WavRate", 11025, 11025, 2}}) {
        SCOPED_TRACE(row.label);
        RealWriterRig r({{"RecMode", "WAV"},
                         {"WavRate", "8000"},
                         {"WavChan", "2"},
                         {"WavBits", "16"},
                         {"LimitLenSize", "1"},
                         {"OptLimitIndex", "4"},
                         {"CustMin", "1"},
                         {"AddDT", "False"}});
        r.record();
        r.run(30000);
        // As the options dialog sets it.
        if (QByteArray(row.setting) == "WavChan")
            r.state().WavChan = row.value;
        else
            r.state().WavRate = row.value;
        r.run(40000);
        r.stop();
        ASSERT_EQ(r.files(), QStringList({"FreeTirel-1.wav", "FreeTirel.wav"}));
        int rate = 0;
        int channels = 0;
        r.decoded("FreeTirel.wav", &rate, &channels);
        EXPECT_EQ(rate, 8000);
        EXPECT_EQ(channels, 2);
        const SampleBlock next = r.decoded("FreeTirel-1.wav", &rate, &channels);
        EXPECT_EQ(rate, row.rate);
        ASSERT_EQ(channels, row.channels);
        EXPECT_EQ(r.sim.record->format().rate, row.rate);
        EXPECT_EQ(r.sim.record->format().channels, row.channels);
        // Capture starts again for the new format: one unbroken run of frames from there on,
        // the ten seconds or so after the split at 60 s.
        const Spans spans = spansOf(next, channels);
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_NEAR(static_cast<double>(spans[0].second) / row.rate, 10.0, 0.3);
    }
}
