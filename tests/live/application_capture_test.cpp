// Recording one application, and a microphone together with what you hear, on the private
// sound server: the real engine, real players that name themselves, the server's own modules.

#include "AudioCheck.h"
#include "EventWait.h"
#include "LiveAudio.h"
#include "NamedPlayer.h"
#include "engine/codec/CodecAudioFile.h"
#include "engine/pulse/MixModules.h"
#include "engine/pulse/PulseAudioRecord.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

using namespace sonvale;
using namespace sonvale::pulse;
using test::NamedPlayer;
using test::runUntil;

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

double toneLevel(const SampleBlock& samples, double frequency, std::int64_t from = 0,
                 std::int64_t to = -1) {
    return test::toneLevel(samples, kRate, kChannels, frequency, from, to);
}

std::vector<double> windowLevels(const SampleBlock& samples, double frequency) {
    return test::toneLevels(samples, kRate, kChannels, frequency);
}

using test::meanOf;

double decibels(double ratio) {
    return 20 * std::log10(std::max(ratio, 1e-9));
}

// Lists the inputs until the named one is there; its number, or 0.
int waitForInput(PulseAudioRecord& record, const QString& name) {
    int found = 0;
    runUntil(
        [&] {
            record.DeviceCount();
            record.SelectDevice(1);
            found = test::indexOfInput(record, name);
            return found > 0;
        },
        20000);
    return found;
}

// Waits until what plays reaches a new listener of the speakers' monitor. The private server's
// "speakers" are a null sink: idle, it mixes two seconds ahead, and for a moment after a player
// starts a monitor joining it still hears nothing (a sound card's output does not do that).
bool speakersSettled() {
    test::ReferenceCapture listener(kRate);
    return runUntil([&] {
        const SampleBlock& heard = listener.samples();
        const auto second = static_cast<std::ptrdiff_t>(kRate * kChannels);
        return static_cast<std::ptrdiff_t>(heard.size()) > second &&
               test::peakOf(SampleBlock(heard.end() - second, heard.end())) > 0.1;
    });
}

// The speakers' monitor at full volume: a program test before this one may have left its
// record volume on "What you hear: Speakers", and these tests measure levels through it.
void monitorAtFullVolume() {
    ASSERT_EQ(QProcess::execute("pactl", {"set-source-volume", "speakers.monitor", "100%"}), 0);
}

struct WavRecording {
    CodecAudioFile file;
    QString path;
    void begin(PulseAudioRecord& record, const QString& where) {
        path = where;
        FileFormat format;
        format.rate = kRate;
        format.channels = kChannels;
        file.SetFileFormat(format);
        file.Create(path, FileKind::kWav);
        ASSERT_EQ(file.LastError(), EngineError::kNone);
        record.SetFormat(file.Format(), file.SubFormat());
        record.SetBlockSize(record.TimeToSamples(100));
        ASSERT_EQ(record.CutTo(&file), EngineError::kNone);
        record.Start();
        ASSERT_FALSE(failed(record.LastError()));
        // The server's answer (and a mix's modules) come a moment later.
        ASSERT_TRUE(runUntil([&] { return !record.Starting(); }));
        ASSERT_TRUE(record.IsRunning());
    }
    SampleBlock end(PulseAudioRecord& record) {
        EXPECT_EQ(record.CutTo(nullptr), EngineError::kNone);
        record.Stop();
        file.Close();
        return test::decodeAll(path);
    }
};

} // namespace

TEST(ApplicationCapture, RecordsOnlyThatApplicationAndItsNextStreamWithTheTimeBetween) {
    monitorAtFullVolume();
    QTemporaryDir dir;
    NamedPlayer chosen(dir.path(), "ToneA", 660, 1.5);
    NamedPlayer other(dir.path(), "ToneB", 1500, 12);
    // The server's own time, from a second capture of the speakers: what a busy machine
    // delays, it delays for both. It runs before the players, and the output settles after
    // the first starts (the private server's null sink mixes far ahead while idle).
    test::ReferenceCapture reference(kRate);
    PulseAudioRecord record;
    other.play();
    test::waitMs(2000);
    chosen.play();
    ASSERT_GT(waitForInput(record, QStringLiteral("Application: ToneB")), 0);
    const int input = waitForInput(record, QStringLiteral("Application: ToneA"));
    ASSERT_GT(input, 0) << "the playing application is not listed";
    record.SelectSource(input);
    record.SetSourceSelected(true);

    WavRecording recording;
    const test::Moment started =
        reference.around([&] { recording.begin(record, dir.filePath("a.wav")); });
    ASSERT_TRUE(record.recordedStream().has_value()) << "not on the application's stream";
    // Its stream ends; the recording goes on in silence, then takes its next stream.
    ASSERT_TRUE(runUntil([&] { return chosen.finished(); }));
    const std::int64_t firstEnded = reference.mark();
    ASSERT_TRUE(runUntil([&] { return !record.recordedStream(); }, 5000))
        << "the ended stream is still taken for the recorded one";
    test::waitMs(1000);
    EXPECT_TRUE(record.IsRunning());
    const test::Moment second = reference.around([&] { chosen.play(); });
    ASSERT_TRUE(runUntil([&] { return record.recordedStream().has_value(); }, 5000))
        << "the application's next stream is not recorded";
    ASSERT_TRUE(runUntil([&] { return chosen.finished(); }));
    test::waitMs(300);
    SampleBlock sound;
    const test::Moment stopped = reference.around([&] { sound = recording.end(record); });

    const auto frames = static_cast<std::int64_t>(sound.size()) / kChannels;
    // The silence kept the time: the file is as long as the recording lasted.
    test::expectLengthBetween(static_cast<double>(frames), started, stopped, 0.35 * kRate,
                              "the file's length against the server's time");
    // The first stream, the silence, the second stream: the chosen tone in two stretches with
    // silence between, as long as the application played nothing at least (the players'
    // own start-up may add to it), and the other's at least 40 dB below it throughout.
    const std::vector<double> levels = windowLevels(sound, 660);
    const auto tone = [&levels](std::size_t from, bool heard) {
        std::size_t i = from;
        while (i < levels.size() && (levels[i] > 0.1) != heard)
            ++i;
        return i;
    };
    const std::size_t firstBegin = tone(0, true), firstEnd = tone(firstBegin, false);
    const std::size_t secondBegin = tone(firstEnd, true), secondEnd = tone(secondBegin, false);
    EXPECT_GE(firstEnd - firstBegin, 8u) << "the first stream is short";
    // Of each stream what it played before the recorder took it (a tick, a listing and a
    // connection: a tenth of a second or two, more under a sanitizer) is not in the file.
    EXPECT_GE(secondEnd - secondBegin, 9u) << "the second stream is not in the file";
    EXPECT_GE(static_cast<double>(secondBegin - firstEnd) / 10.0,
              static_cast<double>(second.before - firstEnded) / kRate - 0.3)
        << "the time the application played nothing is missing";
    EXPECT_EQ(tone(secondEnd, true), levels.size()) << "a third stretch of tone";
    const double level = meanOf(levels, firstBegin, firstEnd);
    EXPECT_GT(level, 0.3);
    EXPECT_LT(decibels(toneLevel(sound, 1500) / level), -40.0) << "the other application is heard";

    // An application listed before it stops: the chosen one stays chosen by its name, though
    // its place in the list moves.
    record.DeviceCount();
    record.SelectDevice(1);
    record.SelectSource(test::indexOfInput(record, QStringLiteral("Application: ToneA")));
    other.stop();
    PulseAudioRecord observer;
    EXPECT_TRUE(runUntil(
        [&] {
            observer.DeviceCount();
            observer.SelectDevice(1);
            return test::indexOfInput(observer, QStringLiteral("Application: ToneB")) == 0;
        },
        5000));
    record.DeviceCount();
    EXPECT_EQ(record.SourceName(), QStringLiteral("Application: ToneA"));
    EXPECT_EQ(record.droppedSamples(), 0u);
}

TEST(ApplicationCapture, AnApplicationNotPlayingIsRecordedOnceItPlaysAndStaysListed) {
    monitorAtFullVolume();
    QTemporaryDir dir;
    NamedPlayer later(dir.path(), "LateTone", 880, 2.0);
    // Another application plays meanwhile, as on a desktop: the private server's speakers are
    // then no idle null sink that would hide a new player from a monitor for two seconds.
    NamedPlayer background(dir.path(), "Background", 1500, 15);
    background.play();
    ASSERT_TRUE(speakersSettled());
    PulseAudioRecord record;
    ASSERT_GE(record.DeviceCount(), 1);
    record.SelectDevice(1);
    // Remembered from an earlier run, it is offered though it plays nothing.
    EXPECT_FALSE(record.OfferInput(QStringLiteral("What you hear: Speakers")));
    ASSERT_TRUE(record.OfferInput(QStringLiteral("Application: LateTone")));
    const int input = test::indexOfInput(record, QStringLiteral("Application: LateTone"));
    ASSERT_GT(input, 0);
    record.SelectSource(input);
    record.SetSourceSelected(true);
    WavRecording recording;
    recording.begin(record, dir.filePath("late.wav"));
    EXPECT_TRUE(record.IsRunning());
    EXPECT_FALSE(record.recordedStream());
    test::waitMs(500);
    later.play();
    ASSERT_TRUE(runUntil([&] { return record.recordedStream().has_value(); }, 5000));
    ASSERT_TRUE(runUntil([&] { return later.finished(); }));
    const SampleBlock sound = recording.end(record);
    const std::vector<double> levels = windowLevels(sound, 880);
    // All but what it played before the recorder took its stream (see above).
    EXPECT_GT(std::count_if(levels.begin(), levels.end(), [](double l) { return l > 0.3; }), 12)
        << "the tone is not in the file";
    EXPECT_LT(meanOf(levels, 0, 4), 0.01) << "sound before it played";
    // Still listed after it stopped.
    record.DeviceCount();
    record.SelectDevice(1);
    EXPECT_GT(test::indexOfInput(record, QStringLiteral("Application: LateTone")), 0);
}

TEST(MicrophoneAndWhatYouHear, BothInOneFileWithoutClippingAndNoModuleLeft) {
    monitorAtFullVolume();
    QTemporaryDir dir;
    // A modules of a recorder that was killed: found by its name and removed.
    QProcess leftover;
    leftover.start("pactl", {"load-module", "module-null-sink",
                             QStringLiteral("sink_name=%1999999_1").arg(MixModules::kSinkPrefix)});
    leftover.waitForFinished();
    ASSERT_EQ(leftover.exitCode(), 0);
    ASSERT_EQ(test::recordersModulesOnServer().size(), 1);

    NamedPlayer speakers(dir.path(), "Loud", 1000, 6);
    PulseAudioRecord record;
    ASSERT_EQ(record.DeviceCount(), 1);
    EXPECT_TRUE(test::recordersModulesOnServer().isEmpty()) << "a killed recorder's modules stay";
    record.SelectDevice(1);
    const int input =
        test::indexOfInput(record, QStringLiteral("Microphone and what you hear: Speakers"));
    ASSERT_GT(input, 0);
    record.SelectSource(input);
    record.SetSourceSelected(true);
    record.SetSourceVolume(65535);
    // Playing before Record, as the other side of a call does.
    speakers.play();
    ASSERT_GT(waitForInput(record, QStringLiteral("Application: Loud")), 0);
    ASSERT_TRUE(speakersSettled());
    record.SelectSource(input);
    record.SetSourceSelected(true);
    WavRecording recording;
    recording.begin(record, dir.filePath("both.wav"));
    EXPECT_EQ(test::recordersModulesOnServer().size(), 3); // a null sink and two loopbacks
    test::waitMs(2500);
    const SampleBlock sound = recording.end(record);
    EXPECT_TRUE(test::recordersModulesOnServer().isEmpty())
        << test::recordersModulesOnServer().join('\n').toStdString();
    // Stopped while its modules are still being made: Stop does not wait for them, and they
    // go as soon as they are there.
    record.Start();
    record.Stop();
    EXPECT_FALSE(record.IsRunning());
    EXPECT_TRUE(runUntil([] { return test::recordersModulesOnServer().isEmpty(); }))
        << test::recordersModulesOnServer().join('\n').toStdString();

    // After the loopbacks' start: both tones, at comparable levels, and no sample clipped.
    const std::int64_t from = kRate, to = static_cast<std::int64_t>(sound.size()) / kChannels;
    const double microphone = meanOf(windowLevels(sound, 440), from / (kRate / 10), to);
    const double heard = meanOf(windowLevels(sound, 1000), from / (kRate / 10), to);
    EXPECT_GT(microphone, 0.05);
    EXPECT_GT(heard, 0.05);
    EXPECT_LT(std::abs(decibels(microphone / heard)), 10.0)
        << "microphone " << microphone << ", what you hear " << heard;
    // The sum at half volume each; measured once the loopbacks run, as the levels are (their
    // volumes are set just after they start, and PipeWire's may glitch while it starts them
    // on a loaded machine).
    EXPECT_LT(test::peakOf(SampleBlock(
                  sound.begin() + static_cast<std::ptrdiff_t>(from * kChannels), sound.end())),
              0.999);
}

namespace {

// Where each burst of a tone begins, in seconds: the first moment in each second of the
// recording at which the tone reaches half its strength there (1 ms steps, 5 ms windows).
std::vector<double> burstOnsets(const SampleBlock& sound, double frequency, int seconds) {
    constexpr std::int64_t kStep = kRate / 1000, kWindow = kRate / 200;
    std::vector<double> onsets;
    for (int second = 0; second < seconds; ++second) {
        std::vector<double> levels;
        for (std::int64_t at = second * kRate; at + kWindow <= (second + 1) * std::int64_t{kRate};
             at += kStep)
            levels.push_back(toneLevel(sound, frequency, at, at + kWindow));
        if (levels.empty())
            break;
        const double peak = *std::max_element(levels.begin(), levels.end());
        if (peak < 0.05)
            continue;
        const auto first = std::find_if(levels.begin(), levels.end(),
                                        [peak](double level) { return level >= peak / 2; });
        onsets.push_back(second + static_cast<double>(first - levels.begin()) / 1000.0);
    }
    return onsets;
}

} // namespace

// One player sends bursts of 1 kHz on the left and, at the same moments, 3 kHz on the right;
// the "microphone" is the right channel of the speakers (a remapped source), so the file's
// left channel holds the 1 kHz from what you hear and the 3 kHz from the microphone, both
// sent at one moment. Their onsets stay within 20 ms of each other however long it lasts
// (SONVALE_ALIGNMENT_SECONDS, 20 by default; 600 measures ten minutes).
TEST(MicrophoneAndWhatYouHear, StayAlignedForTheWholeRecording) {
    const int seconds = qEnvironmentVariableIntValue("SONVALE_ALIGNMENT_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("SONVALE_ALIGNMENT_SECONDS")
                            : 20;
    QTemporaryDir dir;
    QProcess load;
    load.start("pactl", {"load-module", "module-remap-source", "source_name=clickmic",
                         "master=speakers.monitor", "master_channel_map=front-right",
                         "channel_map=mono", "source_properties=device.description=ClickMic"});
    ASSERT_TRUE(load.waitForFinished());
    const QString remap = QString::fromUtf8(load.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(remap.isEmpty()) << load.readAllStandardError().toStdString();
    struct Unload {
        QString module;
        ~Unload() { QProcess::execute("pactl", {"unload-module", module}); }
    } unload{remap};

    // The bursts: 40 ms, every second from half a second in, for the whole recording and more.
    const QString bursts = dir.filePath("bursts.wav");
    {
        SampleBlock samples(static_cast<std::size_t>(seconds + 3) * kRate * kChannels, 0);
        for (int second = 0; second < seconds + 3; ++second) {
            const std::int64_t begin = second * std::int64_t{kRate} + kRate / 2;
            for (std::int64_t i = 0; i < kRate / 25; ++i) {
                const double t = static_cast<double>(i) / kRate;
                const auto at = static_cast<std::size_t>((begin + i) * kChannels);
                samples[at] =
                    static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * 1000 * t));
                samples[at + 1] =
                    static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * 3000 * t));
            }
        }
        CodecAudioFile file;
        FileFormat format;
        format.rate = kRate;
        format.channels = kChannels;
        file.SetFileFormat(format);
        file.Create(bursts, FileKind::kWav);
        file.WriteArray(samples);
        file.Close();
    }
    QProcess player;
    player.start("paplay", {"--device=speakers", "--latency-msec=30",
                            "--property=application.name=Bursts", bursts});
    ASSERT_TRUE(player.waitForStarted());

    PulseAudioRecord record;
    ASSERT_GT(waitForInput(record, QStringLiteral("Application: Bursts")), 0);
    ASSERT_TRUE(speakersSettled());
    int device = 0;
    for (int i = 1; i <= record.DeviceCount() && device == 0; ++i) {
        record.SelectDevice(i);
        if (record.DeviceName() == QStringLiteral("ClickMic"))
            device = i;
    }
    ASSERT_GT(device, 0);
    const int input =
        test::indexOfInput(record, QStringLiteral("Microphone and what you hear: Speakers"));
    ASSERT_GT(input, 0);
    record.SelectSource(input);
    record.SetSourceSelected(true);
    WavRecording recording;
    recording.begin(record, dir.filePath("aligned.wav"));
    test::waitMs(seconds * 1000);
    const SampleBlock sound = recording.end(record);
    player.kill();
    player.waitForFinished();

    const std::vector<double> heard = burstOnsets(sound, 1000, seconds);
    const std::vector<double> spoken = burstOnsets(sound, 3000, seconds);
    ASSERT_GE(heard.size(), static_cast<std::size_t>(seconds - 2));
    ASSERT_EQ(heard.size(), spoken.size());
    // From the third second on: the two loopbacks start one after the other, and on a loaded
    // machine PipeWire's took up to a second to reach its pace.
    double worst = 0;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        if (heard[i] >= 2.0)
            worst = std::max(worst, std::abs(heard[i] - spoken[i]));
    }
    std::string apart;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        if (std::abs(heard[i] - spoken[i]) > 0.020)
            apart += QStringLiteral(" %1 s: %2 ms;")
                         .arg(heard[i], 0, 'f', 1)
                         .arg((spoken[i] - heard[i]) * 1000, 0, 'f', 0)
                         .toStdString();
    }
    std::fprintf(stderr,
                 "%d s: the microphone and what you hear %.1f to %.1f ms apart, at most %.1f ms "
                 "from the third second;%s\n",
                 seconds, (spoken.front() - heard.front()) * 1000,
                 (spoken.back() - heard.back()) * 1000, worst * 1000,
                 apart.empty() ? " never more than 20 ms" : apart.c_str());
    EXPECT_LT(worst, 0.020);
}
