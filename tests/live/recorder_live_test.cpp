// The whole recorder on the real engine and a private sound server: Record, a tone played
// into the output, Stop.

#include "AudioCheck.h"
#include "EventWait.h"
#include "LiveAudio.h"
#include "TestHarness.h"
#include "engine/RealEngine.h"
#include "engine/codec/CodecAudioFile.h"
#include "engine/pulse/PulseAudioPlayer.h"
#include "ui/RealPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace sonvale;
using test::runUntil;

TEST(RecorderEndToEnd, RecordsWhatIsPlayedIntoAnMp3OfTheElapsedLength) {
    QTemporaryDir home;
    test::FakeClock clock;
    test::CollectingMessages messages;
    test::FakeDisk disk;
    disk.home = home.path() + QLatin1Char('/');
    test::FakeDesktop desktop;
    QtTimers timers;
    test::FakeFileDialogs fileDialogs;
    test::MemoryStore store;
    test::FakeSleepGuard sleep;
    RecorderApp app(Platform{clock, messages, disk, desktop, timers, fileDialogs, sleep}, store,
                    createRealEngine);
    app.start();
    ASSERT_TRUE(messages.shown.empty());
    // A first run picks the "what you hear" input by itself.
    EXPECT_EQ(app.state().RecSourceIndex, 1);

    pulse::PulseAudioPlayer player;
    player.SetFormat(44100, 2);
    player.Start();
    ASSERT_FALSE(failed(player.LastError()));
    player.QueueArray(test::sine(1000, 44100, 2, 44100 * 10, 0.5));

    test::ReferenceCapture reference(44100);
    const test::Moment started = reference.around([&] { app.recorder().cmdRecMan_Click(); });
    ASSERT_TRUE(app.state().IsRecording);
    ASSERT_TRUE(runUntil([&] { return app.state().TotalSeconds >= 4; }));
    EXPECT_EQ(app.window().text(MainControl::lblElapsedTime), QStringLiteral("0:00:04"));
    const test::Moment stopped = reference.around([&] { app.recorder().cmdStopMan_Click(); });
    player.Stop();
    EXPECT_FALSE(app.state().IsRecording);
    EXPECT_TRUE(messages.shown.empty());

    const QString folder = disk.home + QStringLiteral("My Recordings/");
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0], QStringLiteral("FreeTirel 12-13-2023_2;44;13_PM.mp3"));
    CodecAudioFile file;
    file.Open(folder + files[0], 0, 1);
    ASSERT_FALSE(failed(file.LastError()));
    const int rate = file.Format();
    const int channels = file.SubFormat();
    SampleBlock all;
    for (SampleBlock b = file.ReadArray(8192); !b.empty(); b = file.ReadArray(8192))
        all.insert(all.end(), b.begin(), b.end());
    const double seconds = static_cast<double>(all.size()) / channels / rate;
    EXPECT_NEAR(seconds, app.state().TotalSeconds, 1.0);
    // The tone as the server carried it over the same time (a player starved on a loaded
    // machine leaves the same gaps in both).
    const SampleBlock sameTime = test::heardBetween(reference, started, stopped);
    EXPECT_NEAR(test::dominantFrequency(all, rate, channels),
                test::dominantFrequency(sameTime, 44100, 2), 2.0);
    const SampleBlock middle(all.begin() + rate * channels, all.begin() + 3 * rate * channels);
    // The first start left the input's volume as the server had it (full), so the tone
    // arrives as loud as it was played.
    EXPECT_NEAR(test::peakOf(middle), 0.5, 0.05);
}
