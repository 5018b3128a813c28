// The player on the real engine and a private sound server: files are played into the
// server's "Speakers", and what the speakers' monitor hears is checked tone by tone.

#include "AudioCheck.h"
#include "EventWait.h"
#include "LiveAudio.h"
#include "TestHarness.h"
#include "Tools.h"
#include "engine/RealEngine.h"
#include "engine/codec/CodecAudioFile.h"
#include "ui/AudioDisplayWidget.h"
#include "ui/RealPlatform.h"

#include <QAbstractButton>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <tamlet/mavSlider.h>

#include <gtest/gtest.h>

using namespace sonvale;
using test::runTool;
using test::runUntil;

namespace {

constexpr int kCaptureRate = 44100;
constexpr double kFirstTone = 500.0;
constexpr double kSecondTone = 1200.0;

// A file of the first tone followed by the second, each `seconds` long.
QString makeTwoTones(const QString& folder, const QString& name, int rate, int channels,
                     double seconds) {
    const QStringList format = {"-r", QString::number(rate), "-c", QString::number(channels), "-b",
                                "16"};
    const QString first = folder + "/first.wav";
    const QString second = folder + "/second.wav";
    const QString both = folder + "/both.wav";
    const QString length = QString::number(seconds);
    if (!runTool("sox", QStringList{"-n"} + format +
                            QStringList{first, "synth", length, "sine", "500", "vol", "0.5"}) ||
        !runTool("sox", QStringList{"-n"} + format +
                            QStringList{second, "synth", length, "sine", "1200", "vol", "0.5"}) ||
        !runTool("sox", {first, second, both}))
        return {};
    const QString path = folder + "/" + name;
    if (name.endsWith(".mp3"))
        return runTool("lame", {"--quiet", "-b", "128", both, path}) ? path : QString();
    return QFile::copy(both, path) ? path : QString();
}

// Listens to the speakers' monitor, as a person in the room would: the reference capture,
// which shares no code with the player under test.
struct Listener {
    std::unique_ptr<test::ReferenceCapture> reference;
    std::int64_t from = 0; // frames of the reference before the last clear()

    bool start() {
        if (QProcess::execute("pactl", {"set-source-volume", "speakers.monitor", "100%"}) != 0)
            return false;
        reference = std::make_unique<test::ReferenceCapture>(kCaptureRate);
        return waitFor(0.3);
    }
    // Forgets what was heard so far.
    void clear() { from = reference->frames(); }
    SampleBlock heard() const {
        const SampleBlock& all = reference->samples();
        return SampleBlock(all.begin() + std::min<std::ptrdiff_t>(from * 2, std::ssize(all)),
                           all.end());
    }
    double seconds() const {
        return static_cast<double>(reference->frames() - from) / kCaptureRate;
    }
    // Waits until this much more has been heard.
    bool waitFor(double more) {
        const double until = seconds() + more;
        return runUntil([&] { return seconds() >= until; });
    }
    // One letter per 100 ms heard: 'a' the first tone, 'b' the second, '.' silence, '?' other
    // (a window where one tone turns into the other).
    QString tones() const {
        const SampleBlock heard = this->heard();
        QString letters;
        const std::size_t window = kCaptureRate / 10 * 2;
        for (std::size_t at = 0; at + window <= heard.size(); at += window) {
            const SampleBlock part(heard.begin() + static_cast<std::ptrdiff_t>(at),
                                   heard.begin() + static_cast<std::ptrdiff_t>(at + window));
            const double f = test::dominantFrequency(part, kCaptureRate, 2);
            if (test::peakOf(part) < 0.05)
                letters += '.';
            else if (std::abs(f - kFirstTone) < 25)
                letters += 'a';
            else if (std::abs(f - kSecondTone) < 50)
                letters += 'b';
            else
                letters += '?';
        }
        return letters;
    }
};

// The whole recorder on the real engine, its file dialog answering with a chosen file.
struct RealRecorder {
    QTemporaryDir home;
    test::FakeClock clock;
    test::CollectingMessages messages;
    test::FakeDisk disk;
    test::FakeDesktop desktop;
    QtTimers timers;
    test::FakeFileDialogs fileDialogs;
    test::MemoryStore store;
    test::FakeSleepGuard sleep;
    std::unique_ptr<RecorderApp> app;
    qint64 lastReported = -1; // CurrentSamples of the player's latest Timer event

    RealRecorder() {
        disk.home = home.path() + QLatin1Char('/');
        app = std::make_unique<RecorderApp>(
            Platform{clock, messages, disk, desktop, timers, fileDialogs, sleep}, store,
            createRealEngine);
        app->start();
        AudioPlayer* player = app->context().engine.player.get();
        QObject::connect(player, &AudioPlayer::Timer, player,
                         [this](qint64 samples, int, int) { lastReported = samples; });
    }
    RecorderState& state() { return app->state(); }
    QString text(const char* name) { return app->window().text(test::idNamed<MainControl>(name)); }
    void click(const char* name) {
        app->window().findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
    }
    void open(const QString& path) {
        fileDialogs.answer = path;
        click("cmdPlayOpen");
    }
    tamlet::mavSlider& slider() { return *app->window().positionSlider(); }
};

int sampleCountOf(const QString& path) {
    CodecAudioFile file;
    file.Open(path, 0, 1);
    return file.SampleCount();
}

} // namespace

TEST(PlayerEndToEnd, PlaysTheTonesInOrderAndEndsAtTheFilesEnd) {
    struct Case {
        const char* name;
        int rate;
        int channels;
    };
    for (const Case c : {Case{"tones.mp3", 44100, 2}, Case{"tones-8k-mono.wav", 8000, 1}}) {
        SCOPED_TRACE(c.name);
        RealRecorder r;
        const QString path = makeTwoTones(r.home.path(), c.name, c.rate, c.channels, 1.5);
        ASSERT_FALSE(path.isEmpty());
        Listener listener;
        ASSERT_TRUE(listener.start());
        listener.clear();

        r.open(path);
        ASSERT_TRUE(r.state().IsPlaying);
        EXPECT_EQ(r.text("lblTotPlayTime"), QStringLiteral("0:03"));
        ASSERT_TRUE(runUntil([&] { return !r.state().IsPlaying; }));
        ASSERT_TRUE(listener.waitFor(0.5));

        // The end: the position display is back at the start, the total stays.
        EXPECT_EQ(r.text("lblElapsedTime"), QStringLiteral("0:00:00"));
        EXPECT_EQ(r.slider().Value(), 0);
        EXPECT_TRUE(
            dynamic_cast<const AudioDisplayWidget&>(r.app->window().display()).shownData().empty());
        EXPECT_TRUE(r.app->window().button("cmdRecMan")->isEnabled());
        EXPECT_EQ(r.text("lblTotPlayTime"), QStringLiteral("0:03"));
        EXPECT_TRUE(r.messages.shown.empty());
        // The position the player last reported lies within one block of the file's end.
        EXPECT_NEAR(r.lastReported, sampleCountOf(path), r.app->player().playBlockSize());

        const QString tones = listener.tones();
        SCOPED_TRACE(qPrintable(tones));
        const QString sound = QString(tones).remove(QLatin1Char('.'));
        EXPECT_TRUE(QRegularExpression("^\\?*a{12,}\\??b{12,}\\?*$").match(sound).hasMatch());
        // No gap in the middle: the sound is one stretch.
        EXPECT_TRUE(QRegularExpression("^\\.*[^.]+\\.*$").match(tones).hasMatch());
    }
}

TEST(PlayerEndToEnd, APausedSeekToTheMiddleResumesWithTheSecondTone) {
    RealRecorder r;
    const QString path = makeTwoTones(r.home.path(), "tones.mp3", 44100, 2, 2.0);
    ASSERT_FALSE(path.isEmpty());
    Listener listener;
    ASSERT_TRUE(listener.start());

    r.open(path);
    ASSERT_TRUE(r.state().IsPlaying);
    ASSERT_TRUE(runUntil([&] { return r.slider().Value() > 44100 / 2; }));
    r.click("cmdPause");
    ASSERT_TRUE(r.state().IsPaused);
    ASSERT_TRUE(listener.waitFor(0.4));
    listener.clear();

    // Drag the thumb to the middle of the rail and let go.
    tamlet::mavSlider& slider = r.slider();
    const double middle = slider.ThumbWidth() / 2.0 + (slider.width() - slider.ThumbWidth()) / 2.0;
    slider.MouseDownAt(tamlet::mavSlider::kLeftButton, 0, middle, slider.height() / 2.0);
    slider.MouseUpAt(tamlet::mavSlider::kLeftButton, 0, middle, slider.height() / 2.0);
    EXPECT_NEAR(r.app->player().playOffset(), slider.Max() / 2, 1);
    EXPECT_TRUE(r.state().IsPaused);
    ASSERT_TRUE(listener.waitFor(0.3));
    EXPECT_EQ(QString(listener.tones()).remove(QLatin1Char('.')), QString()); // still paused

    listener.clear();
    r.click("cmdPause");
    EXPECT_FALSE(r.state().IsPaused);
    ASSERT_TRUE(listener.waitFor(1.2));
    const QString tones = listener.tones();
    SCOPED_TRACE(qPrintable(tones));
    EXPECT_TRUE(QRegularExpression("^\\.*\\??b{8,}").match(tones).hasMatch());
    EXPECT_FALSE(tones.contains(QLatin1Char('a')));
    EXPECT_GT(r.slider().Value(), slider.Max() / 2);
    r.click("cmdStopMan");
    EXPECT_FALSE(r.state().IsPlaying);
}

TEST(PlayerEndToEnd, AWindowBusyForASecondLeavesNoGapInTheSound) {
    RealRecorder r;
    // Three minutes of one tone; playing starts from the middle, so the seek's frame index of
    // the whole file is made on the way.
    const QString wav = r.home.path() + "/tone.wav";
    const QString path = r.home.path() + "/tone.mp3";
    ASSERT_TRUE(runTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "180",
                                "sine", "500", "vol", "0.5"}));
    ASSERT_TRUE(runTool("lame", {"--quiet", "-b", "128", wav, path}));
    Listener listener;
    ASSERT_TRUE(listener.start());

    r.open(path);
    ASSERT_TRUE(r.state().IsPlaying);
    ASSERT_TRUE(runUntil([&] { return r.slider().Value() > 44100 / 4; }));
    tamlet::mavSlider& slider = r.slider();
    const double middle = slider.ThumbWidth() / 2.0 + (slider.width() - slider.ThumbWidth()) / 2.0;
    slider.MouseDownAt(tamlet::mavSlider::kLeftButton, 0, middle, slider.height() / 2.0);
    slider.MouseUpAt(tamlet::mavSlider::kLeftButton, 0, middle, slider.height() / 2.0);
    ASSERT_TRUE(listener.waitFor(0.8));
    listener.clear();
    ASSERT_TRUE(listener.waitFor(0.5));

    QThread::msleep(1000); // the window is busy: no event of ours runs
    ASSERT_TRUE(listener.waitFor(1.5));
    EXPECT_GT(r.slider().Value(), slider.Max() / 2);
    r.click("cmdStopMan");

    // What the speakers gave out holds the tone throughout: a player not fed while the window
    // was busy would leave most of that second silent (about 150 of these 5 ms windows). A
    // machine loaded far past its cores may leave a moment of its own: one window was seen
    // once with two whole suites running beside each other, one of them compiling.
    constexpr int kQuietWindowsOfLoad = 4;
    const std::size_t window = kCaptureRate / 200 * 2;
    const SampleBlock heard = listener.heard();
    ASSERT_GT(heard.size(), window * 400);
    int quiet = 0;
    for (std::size_t at = 0; at + window <= heard.size(); at += window) {
        const SampleBlock part(heard.begin() + static_cast<std::ptrdiff_t>(at),
                               heard.begin() + static_cast<std::ptrdiff_t>(at + window));
        if (test::peakOf(part) < 0.2)
            ++quiet;
    }
    EXPECT_LE(quiet, kQuietWindowsOfLoad) << "of " << heard.size() / window << " windows of 5 ms";
}
