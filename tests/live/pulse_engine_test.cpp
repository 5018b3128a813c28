// The real engine against a private sound server (started by the CTest fixture).

#include "AudioCheck.h"
#include "EventWait.h"
#include "LiveAudio.h"
#include "LivePlayer.h"
#include "engine/codec/CodecAudioFile.h"
#include "engine/pulse/PulseAudioPlayer.h"
#include "engine/pulse/PulseAudioRecord.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

using namespace sonvale;
using test::decodeAll;
using test::indexOfInput;
using test::runUntil;
using test::selectInput;
using namespace sonvale::pulse;

namespace {

// Records the selected input into an MP3 for the given number of one-second blocks.
struct Recording {
    QString path;
    int blocks = 0;
    int rate = 0;
    int channels = 0;
};

Recording recordBlocks(PulseAudioRecord& record, CodecAudioFile& file, const QString& path,
                       int blocks, const std::function<void()>& whileRunning = {}) {
    Recording result{path};
    file.Create(path, FileKind::kMp3);
    EXPECT_EQ(file.LastError(), EngineError::kNone);
    result.rate = file.Format();
    result.channels = file.SubFormat();
    record.SetFormat(file.Format(), file.SubFormat());
    record.SetBlockSize(record.TimeToSamples(1000));
    EXPECT_EQ(record.CutTo(&file), EngineError::kNone);
    record.Start();
    EXPECT_FALSE(failed(record.LastError()));
    if (whileRunning)
        whileRunning();
    // The engine writes on its own; a Stop without a cut leaves the unfinished block out.
    EXPECT_TRUE(runUntil([&] { return file.Duration() >= blocks * 1000; }));
    record.Stop();
    result.blocks = static_cast<int>(file.Duration() / 1000);
    file.Close();
    return result;
}

// A file on a disk that stops taking writes (a stalled network share, a dying USB stick):
// once armed, the next write hangs until the test lets it go (or, should the test never get
// there, a while later, so a failing run ends). Armed only after Start: the first fragment
// may arrive, and be written, while Start still waits for the stream.
class HangingDiskFile final : public AudioFile {
public:
    void arm() {
        const std::lock_guard lock(m_mutex);
        m_armed = true;
    }
    bool waitUntilHanging() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_hanging; });
    }
    bool hanging() {
        const std::lock_guard lock(m_mutex);
        return m_hanging;
    }
    void letGo() {
        const std::lock_guard lock(m_mutex);
        m_letGo = true;
        m_changed.notify_all();
    }

    void WriteArray(const SampleBlock&) override {
        std::unique_lock lock(m_mutex);
        if (!m_armed || m_letGo)
            return;
        m_hanging = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_letGo; });
        m_letGo = true; // for good: a failing run must not hang at every block
        m_hanging = false;
    }
    void SetEncoder(Mp3LameEncoder*) override {}
    void Create(const QString&, FileKind) override {}
    qint64 Duration() override { return 0; }
    void Open(const QString&, int, int) override {}
    qint64 SampleCount() override { return 0; }
    SampleBlock ReadArray(int) override { return {}; }
    qint64 Seek(qint64, int) override { return 0; }
    int Format() override { return 32000; }
    int SubFormat() override { return 2; }
    AudioFormat FormatOf(FileKind) override { return {32000, 2}; }
    EngineError LastError() const override { return EngineError::kNone; }
    void Close() override {}

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed = false;
    bool m_hanging = false;
    bool m_letGo = false;
};

} // namespace

TEST(PulseEngine, ListsTheServersDevicesAndInputs) {
    PulseAudioRecord record;
    ASSERT_EQ(record.DeviceCount(), 1);
    record.SelectDevice(1);
    EXPECT_TRUE(record.DeviceUsable());
    EXPECT_EQ(record.SelectedDevice(), 1);
    EXPECT_EQ(record.DeviceName(), QStringLiteral("Sine source at 440 Hz"));
    ASSERT_EQ(record.SourceCount(), 3);
    record.SelectSource(1);
    EXPECT_EQ(record.SourceName(), QStringLiteral("What you hear: Speakers"));
    record.SelectSource(2);
    EXPECT_EQ(record.SourceName(), QStringLiteral("Sine source at 440 Hz"));
    record.SelectSource(3);
    EXPECT_EQ(record.SourceName(), QStringLiteral("Microphone and what you hear: Speakers"));
    record.SelectDevice(0);
    EXPECT_EQ(record.DeviceName(), QStringLiteral("Default recording device"));
}

TEST(PulseEngine, RecordVolumeRoundTripsOnTheServer) {
    PulseAudioRecord record;
    selectInput(record, QStringLiteral("Sine source at 440 Hz"));
    for (int volume : {40000, 0, 65535, 32768}) {
        record.SetSourceVolume(volume);
        EXPECT_NEAR(record.SourceVolume(), volume, 1);
        // Set again once the listing holds it, so from what the listing says.
        ASSERT_TRUE(runUntil([&] { return record.listingIsRecent(); }));
        record.SetSourceVolume(volume / 2);
        EXPECT_NEAR(record.SourceVolume(), volume / 2, 1);
    }
    // A volume changed by someone else (another client of the server) reaches what the
    // recorder reads; pactl would do, but a fork is not allowed under ThreadSanitizer.
    ASSERT_TRUE(runUntil([&] { return record.listingIsRecent(); }));
    PulseAudioRecord someoneElse;
    selectInput(someoneElse, QStringLiteral("Sine source at 440 Hz"));
    someoneElse.SetSourceVolume(30000);
    EXPECT_TRUE(runUntil([&] { return std::abs(record.SourceVolume() - 30000) <= 1; }))
        << record.SourceVolume();
    // A volume set just before its connection ends still reaches the server.
    {
        PulseAudioRecord leaving;
        selectInput(leaving, QStringLiteral("Sine source at 440 Hz"));
        ASSERT_TRUE(runUntil([&] { return leaving.listingIsRecent(); }));
        leaving.SetSourceVolume(20000);
    }
    EXPECT_TRUE(runUntil([&] { return std::abs(record.SourceVolume() - 20000) <= 1; }))
        << record.SourceVolume();
    record.SetSourceVolume(32768); // left at half, as the other tests hear it
}

// The thread that writes the recording is the one that takes it from the server; the
// device lists and the volume the window asks for go another way and are answered while that
// thread hangs on the disk.
TEST(PulseEngine, ADiskThatHangsHoldsUpNoListingOrVolumeOfTheWindow) {
    HangingDiskFile file; // outlives the engine that writes into it
    PulseAudioRecord record;
    selectInput(record, QStringLiteral("Sine source at 440 Hz"));
    record.SetFormat(file.Format(), file.SubFormat());
    record.SetBlockSize(record.TimeToSamples(10));
    ASSERT_EQ(record.CutTo(&file), EngineError::kNone);
    record.Start();
    ASSERT_FALSE(failed(record.LastError()));
    file.arm();
    ASSERT_TRUE(file.waitUntilHanging());
    EXPECT_EQ(record.DeviceCount(), 1);
    record.SelectDevice(1);
    record.SelectSource(indexOfInput(record, QStringLiteral("Sine source at 440 Hz")));
    record.SetSourceSelected(true);
    record.SetSourceVolume(40000);
    EXPECT_NEAR(record.SourceVolume(), 40000, 1);
    EXPECT_TRUE(file.hanging()); // all of it answered while the write still hung
    file.letGo();
    record.Stop();
}

TEST(PulseEngine, RecordsTheSineSourceToAnMp3) {
    QTemporaryDir dir;
    PulseAudioRecord record;
    selectInput(record, QStringLiteral("Sine source at 440 Hz"));
    record.SetSourceVolume(65535);
    CodecAudioFile file;
    int timerEvents = 0;
    int loudest = 0;
    QObject::connect(&record, &AudioRecord::Timer, &record, [&](qint64, int left, int right) {
        ++timerEvents;
        loudest = std::max({loudest, left, right});
    });
    const Recording made = recordBlocks(record, file, dir.filePath("sine.mp3"), 2);
    EXPECT_GT(timerEvents, 10);
    EXPECT_GT(loudest, 70); // the sine source is loud
    EXPECT_EQ(record.droppedSamples(), 0u);
    int rate = 0, channels = 0;
    const SampleBlock decoded = decodeAll(made.path, &rate, &channels);
    EXPECT_EQ(rate, made.rate);
    EXPECT_GE(made.blocks, 2);
    EXPECT_EQ(static_cast<int>(decoded.size()), made.blocks * made.rate * made.channels);
    EXPECT_NEAR(test::dominantFrequency(decoded, rate, channels), 440.0, 5.0);
}

// The cuts of a split come from the window's thread while the engine's own thread writes:
// a sine played into the speakers, recorded across two files, joins into one unbroken sine,
// every sample in its place (a sample lost or doubled anywhere breaks the sine's recurrence).
namespace {
void joinsCutFilesUnbroken(const QString& input, int latencyMs, bool placed);
} // namespace

TEST(PulseEngine, CutsWhileCaptureRunsJoinTheFilesWithoutASampleLostOrDoubled) {
    // What the speakers play, and the player alone (paplay names itself so). The player asks
    // for a long buffer, so a busy machine never starves it; for the player alone as long as
    // desktop players ask at most: with a second's buffer PulseAudio mixes that far ahead, and
    // a stream that joins one player's sound there hears a break once, where it caught up.
    // Placed: the cut placed first (PlaceCut, as the window's buttons do), made on CutPlaced.
    struct Row {
        const char* input;
        int latencyMs;
        bool placed;
    };
    const Row rows[] = {{"What you hear: Speakers", 1000, false},
                        {"Application: paplay", 200, false},
                        {"What you hear: Speakers", 1000, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        SCOPED_TRACE(row.placed ? "placed first" : "made at once");
        joinsCutFilesUnbroken(QString::fromLatin1(row.input), row.latencyMs, row.placed);
    }
}

namespace {

// Places a cut and waits for the engine to say it lies there.
void placeCut(PulseAudioRecord& record) {
    int placed = 0;
    const QMetaObject::Connection told = QObject::connect(
        &record, &AudioRecord::CutPlaced, [&placed](int marker) { placed = marker; });
    const int marker = record.PlaceCut();
    ASSERT_GT(marker, 0) << "the server held nothing";
    EXPECT_TRUE(runUntil([&] { return placed == marker; }));
    QObject::disconnect(told);
}

void joinsCutFilesUnbroken(const QString& input, int latencyMs, bool placed) {
    QTemporaryDir dir;
    test::LivePlayer player; // with room enough that a busy machine never starves it
    // A pitch whose cycles fit no whole number of blocks: a lost stretch of whole blocks
    // leaves the sine's phase broken.
    constexpr double kPitch = 437.3;
    ASSERT_TRUE(player.play({"20", "sine", QString::number(kPitch), "vol", "0.5"}, latencyMs));
    PulseAudioRecord record;
    selectInput(record, input);
    record.SetSourceVolume(65535);
    CodecAudioFile file;
    file.SetFileFormat({32000, 2, 16, 6});
    const QString first = dir.filePath("first.wav");
    const QString second = dir.filePath("second.wav");
    file.Create(first, FileKind::kWav);
    ASSERT_EQ(file.LastError(), EngineError::kNone);
    record.SetFormat(file.Format(), file.SubFormat());
    record.SetBlockSize(record.TimeToSamples(10));
    ASSERT_EQ(record.CutTo(&file), EngineError::kNone);
    record.Start();
    ASSERT_FALSE(failed(record.LastError()));
    ASSERT_TRUE(runUntil([&] { return file.Duration() >= 1000; }));

    if (placed)
        placeCut(record);
    ASSERT_EQ(record.CutAndHold(), EngineError::kNone);
    file.Close();
    // A third of a second waits while no file is open.
    const qint64 heldFrom = record.CurrentSamples();
    ASSERT_TRUE(runUntil([&] { return record.CurrentSamples() >= heldFrom + 32000 / 3; }));
    file.Create(second, FileKind::kWav);
    ASSERT_EQ(record.CutTo(&file), EngineError::kNone);
    ASSERT_TRUE(runUntil([&] { return file.Duration() >= 1000; }));
    if (placed)
        placeCut(record);
    ASSERT_EQ(record.CutTo(nullptr), EngineError::kNone);
    record.Stop();
    file.Close();
    EXPECT_EQ(record.droppedSamples(), 0u);

    SampleBlock joined = decodeAll(first);
    const SampleBlock after = decodeAll(second);
    // At least the second waited for (exactly that when the server held nothing more).
    ASSERT_GE(after.size(), 32000u * 2);
    joined.insert(joined.end(), after.begin(), after.end());
    // x[n] = 2 cos(w) x[n-1] - x[n-2] holds for a sine; past the stream's first tenth of a
    // second, what is left over is rounding only.
    const double twoCos = 2.0 * std::cos(2.0 * M_PI * kPitch / 32000.0);
    const std::size_t frames = joined.size() / 2;
    int loudest = 0;
    double worst = 0;
    std::size_t worstAt = 0;
    for (std::size_t n = 3200; n < frames; ++n) {
        const double x = joined[2 * n];
        loudest = std::max(loudest, std::abs(static_cast<int>(joined[2 * n])));
        const double rest = std::abs(x - twoCos * joined[2 * (n - 1)] + joined[2 * (n - 2)]);
        if (rest > worst) {
            worst = rest;
            worstAt = n;
        }
    }
    ASSERT_GT(loudest, 3000);
    EXPECT_LT(worst, 0.02 * loudest)
        << "the sine breaks at frame " << worstAt << " of " << frames
        << ", the second file beginning at " << frames - after.size() / 2;
}

} // namespace

TEST(PulseEngine, WhatYouHearRecordsWhatThePlayerPlays) {
    QTemporaryDir dir;
    PulseAudioRecord record;
    selectInput(record, QStringLiteral("What you hear: Speakers"));
    record.SetSourceVolume(65535);
    PulseAudioPlayer player;
    player.SetFormat(44100, 2);
    bool ended = false;
    QObject::connect(&player, &AudioPlayer::EndPlay, &player, [&] { ended = true; });
    int requests = 0;
    QObject::connect(&player, &AudioPlayer::RequestOnLoadArray, &player, [&] { ++requests; });
    test::ReferenceCapture reference(44100);
    CodecAudioFile file;
    const Recording made = recordBlocks(record, file, dir.filePath("heard.mp3"), 3, [&] {
        player.Start();
        EXPECT_FALSE(failed(player.LastError()));
        player.QueueArray(test::sine(1000, 44100, 2, 44100 * 4, 0.5));
    });
    EXPECT_TRUE(runUntil([&] { return ended; }));
    EXPECT_GE(requests, 1);
    EXPECT_GT(player.SamplesToTime(player.CurrentSamples()), 3500);
    player.Stop();
    int rate = 0, channels = 0;
    const SampleBlock decoded = decodeAll(made.path, &rate, &channels);
    EXPECT_GE(made.blocks, 3);
    EXPECT_EQ(static_cast<int>(decoded.size()), made.blocks * made.rate * made.channels);
    // The middle second is all tone, at the pitch the server carried (a player starved on a
    // busy machine leaves its gaps in both).
    const SampleBlock middle(decoded.begin() + rate * channels,
                             decoded.begin() + 2 * rate * channels);
    EXPECT_NEAR(test::dominantFrequency(middle, rate, channels),
                test::dominantFrequency(reference.samples(), 44100, 2), 10.0);
    EXPECT_GT(test::peakOf(middle), 0.3);
}

TEST(PulseEngine, SoundActivationHoldsOnSilenceAndResumesOnSound) {
    PulseAudioRecord record;
    selectInput(record, QStringLiteral("What you hear: Speakers"));
    record.SetSourceVolume(65535);
    record.SetSoundActivation(true);
    record.SetActivationMode(1);
    record.SetAttackLevel(-30);
    record.SetReleaseLevel(-30);
    record.SetReleaseTime(200);
    record.SetFormat(44100, 2);
    record.SetBlockSize(0);
    PulseAudioPlayer player;
    player.SetFormat(44100, 2);
    std::vector<qint64> counts;
    QObject::connect(&record, &AudioRecord::Timer, &record,
                     [&](qint64 samples, int, int) { counts.push_back(samples); });
    record.Start();
    ASSERT_FALSE(failed(record.LastError()));
    // Silence from the start: after the release time nothing more is counted.
    ASSERT_TRUE(runUntil([&] { return counts.size() >= 20; }));
    const qint64 heldAt = record.CurrentSamples();
    EXPECT_LE(heldAt, 44100 / 2);
    const size_t before = counts.size();
    ASSERT_TRUE(runUntil([&] { return counts.size() >= before + 10; }));
    EXPECT_EQ(record.CurrentSamples(), heldAt);
    // Sound: capture resumes and counts on.
    player.Start();
    player.QueueArray(test::sine(1000, 44100, 2, 44100, 0.5));
    EXPECT_TRUE(runUntil([&] { return record.CurrentSamples() > heldAt + 44100 / 2; }));
    record.Stop();
    player.Stop();
}

TEST(PulseEngine, LosingTheServerEndsCaptureAndKeepsTheFile) {
    // A server of this test's own, so stopping it leaves the shared one alone.
    QTemporaryDir runtime;
    const QString script = QStringLiteral(SONVALE_PULSE_SCRIPT);
    ASSERT_EQ(QProcess::execute("sh", {script, "start", runtime.path()}), 0);
    const QByteArray shared = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + runtime.path().toUtf8() + "/pulse/native");

    QTemporaryDir dir;
    PulseAudioRecord record;
    selectInput(record, QStringLiteral("Sine source at 440 Hz"));
    CodecAudioFile file;
    const QString path = dir.filePath("cut.mp3");
    file.Create(path, FileKind::kMp3);
    record.SetFormat(file.Format(), file.SubFormat());
    record.SetBlockSize(record.TimeToSamples(1000));
    EngineError failure = EngineError::kNone;
    QObject::connect(&record, &AudioRecord::CaptureFailed, &record,
                     [&](EngineError error) { failure = error; });
    ASSERT_EQ(record.CutTo(&file), EngineError::kNone);
    record.Start();
    ASSERT_FALSE(failed(record.LastError()));
    ASSERT_TRUE(runUntil([&] { return file.Duration() >= 1000; }));
    QProcess::execute("sh", {script, "stop", runtime.path()});
    EXPECT_TRUE(runUntil([&] { return failed(failure); }));
    EXPECT_TRUE(failed(failure));
    EXPECT_TRUE(failed(record.LastError()));
    const auto captured = static_cast<std::size_t>(record.CurrentSamples() * file.SubFormat());
    file.Close();
    EXPECT_FALSE(failed(file.LastError()));
    // Every sample that arrived before the server went, the unfinished block too.
    const SampleBlock decoded = decodeAll(path);
    EXPECT_EQ(decoded.size(), captured);
    EXPECT_GE(captured, static_cast<std::size_t>(file.Format()) * 2);

    // No server at all: no devices, and capture cannot start.
    PulseAudioRecord orphan;
    EXPECT_EQ(orphan.DeviceCount(), 0);
    orphan.Start();
    EXPECT_TRUE(failed(orphan.LastError()));
    qputenv("PULSE_SERVER", shared);
}

TEST(PulseEngine, AServerThatStopsAnsweringCostsOneDeadline) {
    QTemporaryDir runtime;
    const QString script = QStringLiteral(SONVALE_PULSE_SCRIPT);
    ASSERT_EQ(QProcess::execute("sh", {script, "start", runtime.path()}), 0);
    QFile pidFile(runtime.path() + "/pulse/pid");
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const QString pid = QString::fromLatin1(pidFile.readAll()).trimmed();
    const QByteArray shared = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + runtime.path().toUtf8() + "/pulse/native");
    constexpr pa_usec_t kDeadline = 300 * PA_USEC_PER_MSEC;
    {
        SCOPED_TRACE("frozen before the first connection");
        QProcess::execute("kill", {"-STOP", pid}); // alive, listening, silent
        PulseAudioRecord record;
        record.setAnswerTimeout(kDeadline);
        EXPECT_EQ(record.DeviceCount(), 0);
        record.Start();
        EXPECT_TRUE(failed(record.LastError()));
        EXPECT_EQ(record.DeviceCount(), 0);
        EXPECT_EQ(record.serverTimeouts(), 1); // not one per call
        QProcess::execute("kill", {"-CONT", pid});
    }
    {
        SCOPED_TRACE("frozen in the middle of the work");
        PulseAudioRecord record;
        record.setAnswerTimeout(kDeadline);
        selectInput(record, QStringLiteral("Sine source at 440 Hz"));
        ASSERT_TRUE(runUntil([&] { return record.listingIsRecent(); }));
        QProcess::execute("kill", {"-STOP", pid});
        // The window's lists and volume go on from the latest listing, without a wait.
        EXPECT_EQ(record.DeviceCount(), 1);
        record.SetSourceVolume(1000);
        EXPECT_EQ(record.serverTimeouts(), 0);
        // Start does not wait for the server: the capture's own connection was made with the
        // listing's, the stream's deadline runs on the server's thread, and its end is told
        // afterwards.
        record.SetFormat(44100, 2);
        EngineError refused = EngineError::kNone;
        QObject::connect(&record, &AudioRecord::StartFailed, &record,
                         [&](EngineError error) { refused = error; });
        // Nothing captured, no level told (the automatic level would raise the volume).
        int ticks = 0;
        QObject::connect(&record, &AudioRecord::Timer, &record, [&] { ++ticks; });
        record.Start();
        EXPECT_FALSE(failed(record.LastError()));
        EXPECT_TRUE(record.Starting());
        EXPECT_EQ(record.serverTimeouts(), 0);
        EXPECT_TRUE(runUntil([&] { return failed(refused); }));
        EXPECT_EQ(ticks, 0);
        EXPECT_FALSE(record.capturing());
        EXPECT_EQ(record.serverTimeouts(), 1);
        record.Start(); // fails at once
        EXPECT_TRUE(failed(record.LastError()));
        EXPECT_EQ(record.serverTimeouts(), 1);
        QProcess::execute("kill", {"-CONT", pid});
        // Once the quiet spell is over, the server is asked again and answers.
        EXPECT_TRUE(runUntil([&] { return record.DeviceCount() == 1; }, 20000));
    }
    QProcess::execute("sh", {script, "stop", runtime.path()});
    qputenv("PULSE_SERVER", shared);
}

TEST(PulseEngine, ARemovedSourceEndsCapture) {
    QProcess load;
    load.start("pactl", {"load-module", "module-null-sink", "sink_name=usbdock",
                         "sink_properties=device.description=Dock"});
    ASSERT_TRUE(load.waitForFinished());
    const QString module = QString::fromUtf8(load.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(module.isEmpty());

    PulseAudioRecord record;
    selectInput(record, QStringLiteral("What you hear: Dock")); // appears at the next listing
    record.SetFormat(44100, 2);
    record.SetBlockSize(44100);
    EngineError failure = EngineError::kNone;
    QObject::connect(&record, &AudioRecord::CaptureFailed, &record,
                     [&](EngineError error) { failure = error; });
    record.Start();
    ASSERT_FALSE(failed(record.LastError()));
    // Removed once capture runs (removed before the server took it, the start is refused:
    // AFailedStartLeavesNoStreamBehind).
    ASSERT_TRUE(runUntil([&] { return !record.Starting(); }));
    ASSERT_TRUE(record.capturing());
    QProcess::execute("pactl", {"unload-module", module});
    EXPECT_TRUE(runUntil([&] { return failed(failure); }));
    // Gone from the listing too, once the server's news of it is in.
    EXPECT_TRUE(runUntil([&] { return record.DeviceCount() == 1; }));
}

TEST(PulseEngine, DevicesComingAndGoingAreReportedWithoutARestart) {
    PulseAudioRecord record;
    int news = 0;
    QObject::connect(&record, &AudioRecord::DevicesChanged, &record, [&] { ++news; });
    const int devices = record.DeviceCount(); // connects, and from then on listens
    auto inputs = [&] {
        QStringList names;
        record.DeviceCount();
        record.SelectDevice(0);
        for (int i = 1; i <= record.SourceCount(); ++i) {
            record.SelectSource(i);
            names << record.SourceName();
        }
        return names;
    };
    ASSERT_FALSE(inputs().contains(QStringLiteral("What you hear: Extra")));

    QProcess load;
    load.start("pactl", {"load-module", "module-null-sink", "sink_name=extra",
                         "sink_properties=device.description=Extra"});
    ASSERT_TRUE(load.waitForFinished());
    const QString module = QString::fromUtf8(load.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(module.isEmpty());
    ASSERT_TRUE(runUntil([&] { return news > 0; }, 20000)) << "no event for a new output";
    EXPECT_TRUE(inputs().contains(QStringLiteral("What you hear: Extra")));

    news = 0;
    ASSERT_EQ(QProcess::execute("pactl", {"unload-module", module}), 0);
    ASSERT_TRUE(runUntil([&] { return news > 0; }, 20000)) << "no event for an output gone";
    EXPECT_FALSE(inputs().contains(QStringLiteral("What you hear: Extra")));
    EXPECT_EQ(record.DeviceCount(), devices);
    // A volume change is no change of the lists.
    test::runUntil([] { return false; }, 300); // the removal's last events
    news = 0;
    record.SelectSource(1);
    const int volume = record.SourceVolume();
    record.SetSourceVolume(volume / 2 + 1);
    test::runUntil([] { return false; }, 300);
    EXPECT_EQ(news, 0);
    record.SetSourceVolume(volume); // the later tests hear this input at its own volume
}

namespace {

int streamsOnServer(const char* kind) {
    QProcess pactl;
    pactl.start("pactl", {"list", "short", kind});
    pactl.waitForFinished();
    return static_cast<int>(
        QString::fromUtf8(pactl.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size());
}

} // namespace

TEST(PulseEngine, AFailedStartLeavesNoStreamBehind) {
    // A server of this test's own, whose only output and its monitor are taken away.
    QTemporaryDir runtime;
    const QString script = QStringLiteral(SONVALE_PULSE_SCRIPT);
    ASSERT_EQ(QProcess::execute("sh", {script, "start", runtime.path()}), 0);
    const QByteArray shared = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + runtime.path().toUtf8() + "/pulse/native");
    {
        PulseAudioRecord record;
        selectInput(record, QStringLiteral("What you hear: Speakers"));
        record.SetFormat(44100, 2);
        PulseAudioPlayer player;
        player.SetFormat(44100, 2);
        ASSERT_EQ(QProcess::execute("pactl", {"unload-module", "module-null-sink"}), 0);

        EngineError refused = EngineError::kNone;
        QObject::connect(&record, &AudioRecord::StartFailed, &record,
                         [&](EngineError error) { refused = error; });
        record.Start(); // its source is gone: the server says so a moment later
        EXPECT_TRUE(runUntil([&] { return failed(refused); }));
        EXPECT_EQ(record.LastError(), EngineError::kDeviceFailed);
        EXPECT_FALSE(record.capturing());
        player.Start(); // no output to play to
        EXPECT_TRUE(failed(player.LastError()));
        EXPECT_FALSE(player.playing());
        EXPECT_EQ(streamsOnServer("source-outputs"), 0);
        EXPECT_EQ(streamsOnServer("sink-inputs"), 0);
        // Nothing of them is left to call back: events go on and the objects can go.
        test::runUntil([] { return false; }, 300);
    }
    QProcess::execute("sh", {script, "stop", runtime.path()});
    qputenv("PULSE_SERVER", shared);
}

TEST(PulseEngine, PlayerAsksForBlocksResetsAndEndsAfterTheLastIsHeard) {
    // The speakers kept busy with silence by a player of their own, so the reference hears
    // them all the time, from before this player starts until after it ends. Started first:
    // under ThreadSanitizer a fork must come before any sound server thread of this test.
    test::LivePlayer quiet;
    ASSERT_TRUE(quiet.play({"30", "sine", "440", "vol", "0"}));
    PulseAudioPlayer player;
    player.SetFormat(44100, 2);
    const int block = player.TimeToSamples(300);
    EXPECT_EQ(block, 13230);
    EXPECT_EQ(player.SamplesToTime(44100), 1000);
    int blocksDone = 0;
    int requests = 0;
    int ends = 0;
    int timerEvents = 0;
    QObject::connect(&player, &AudioPlayer::EndArrayPlay, &player, [&] { ++blocksDone; });
    QObject::connect(&player, &AudioPlayer::RequestOnLoadArray, &player, [&] { ++requests; });
    QObject::connect(&player, &AudioPlayer::EndPlay, &player, [&] { ++ends; });
    QObject::connect(&player, &AudioPlayer::Timer, &player,
                     [&](qint64, int, int) { ++timerEvents; });

    test::ReferenceCapture reference(44100);
    // A stopped player takes no blocks: each run begins with what is queued after its Start.
    player.QueueArray(test::sine(440, 44100, 2, block, 0.3));
    player.Start();
    ASSERT_FALSE(failed(player.LastError()));
    // Three 300 ms blocks of noise: each is taken, the player asks for more, and ends once
    // all is heard.
    const SampleBlock played = test::noise(2, 3 * block, 0.3, 11);
    for (int i = 0; i < 3; ++i) {
        const auto from = played.begin() + static_cast<std::ptrdiff_t>(i) * block * 2;
        player.QueueArray(SampleBlock(from, from + block * 2));
    }
    player.QueueArray(SampleBlock{7}); // a block of one element is no sound: ignored
    ASSERT_TRUE(runUntil([&] { return ends > 0; }));
    const std::int64_t endedAt = reference.mark();
    EXPECT_EQ(blocksDone, 3);
    EXPECT_GE(requests, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_GT(timerEvents, 5);
    // All of it was heard, sample for sample (nothing resamples or scales it on the way; the
    // silent player's dither may add a step or two), before the end was told. A stream that
    // joins a running null sink loses the few milliseconds the sink had already mixed ahead
    // (paplay loses them too: 184 frames in a check with parec), so the comparison begins
    // where the speakers' sound first follows the file.
    const SampleBlock& heard = reference.samples();
    const auto heardFrames = static_cast<std::int64_t>(heard.size()) / 2;
    const std::int64_t at = test::locate(played, 2, 4410, 4410, heard, 2, 0, heardFrames) - 4410;
    ASSERT_GE(at, 0);
    const auto matches = [&](std::int64_t frame) {
        return at + frame < heardFrames &&
               std::abs(heard[static_cast<std::size_t>((at + frame) * 2)] -
                        played[static_cast<std::size_t>(frame * 2)]) <= 2;
    };
    std::int64_t from = 0;
    while (from < 882 && !(matches(from) && matches(from + 1) && matches(from + 2)))
        ++from;
    EXPECT_LT(from, 882) << "more than 20 ms missing at the start";
    std::int64_t same = from;
    while (same < 3 * block && matches(same))
        ++same;
    EXPECT_EQ(same, 3 * block) << "the speakers heard the sound as given up to frame " << same;
    EXPECT_GE(endedAt, at + 3 * block);
    // The position stops at the end of what was given, though the server's clock runs on.
    EXPECT_LE(player.CurrentSamples(), 3 * block);
    EXPECT_NEAR(player.CurrentSamples(), 3 * block, 44100 / 10);

    // Reset drops what is queued and counts from 0 again while playback goes on.
    player.QueueArray(test::sine(440, 44100, 2, 44100 * 3, 0.3));
    ends = 0;
    ASSERT_TRUE(runUntil([&] { return player.CurrentSamples() > 3 * block + 44100 / 2; }));
    player.Reset();
    EXPECT_LT(player.CurrentSamples(), 44100 / 10);
    player.QueueArray(test::sine(440, 44100, 2, block, 0.3));
    ASSERT_TRUE(runUntil([&] { return ends > 0; }));
    EXPECT_LE(player.CurrentSamples(), block);
    EXPECT_NEAR(player.CurrentSamples(), block, 44100 / 10);
    player.Stop();
    EXPECT_FALSE(player.playing());
}
