// The whole recorder on the real engine and the private sound server, measured against a
// second capture of the same output: Stop, Pause and splits cut the sound where they happen.

#include "AudioCheck.h"
#include "LiveAudio.h"
#include "LiveRecorder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace sonvale;
using test::locate;
using test::locatePrecisely;
using test::ReferenceCapture;
using test::runUntil;

namespace {

// The recorder on the real engine, with a player playing into the private server's speakers.
struct LiveRig : test::LiveRecorder {
    test::LivePlayer player;

    using LiveRecorder::LiveRecorder;
    void play(const QStringList& synth) { ASSERT_TRUE(player.play(synth)); }
    SampleBlock decoded(const QString& name, int* rate) const {
        return test::decodeAll(path(name), rate);
    }
};

} // namespace

TEST(ExactRecordingLive, StopKeepsEverySampleUpToTheStop) {
    LiveRig rig;
    rig.play({"40", "whitenoise", "vol", "0.4"});
    ReferenceCapture reference(32000);
    rig.app->recorder().cmdRecMan_Click();
    const std::int64_t started = reference.mark();
    ASSERT_TRUE(rig.app->state().IsRecording);
    rig.wait(5500);
    rig.app->recorder().cmdStopMan_Click();
    const std::int64_t stop = reference.mark();
    ASSERT_TRUE(rig.messages.shown.empty());

    ASSERT_EQ(rig.files().size(), 1);
    int rate = 0;
    const SampleBlock file = rig.decoded(rig.files()[0], &rate);
    ASSERT_EQ(rate, 32000);
    const auto frames = static_cast<std::int64_t>(file.size()) / 2;
    EXPECT_NEAR(static_cast<double>(frames) / rate, static_cast<double>(stop - started) / rate,
                0.1);

    // The file's first and last quarter seconds lie in the second capture as far apart as
    // the file is long (nothing missing in between), and its end is the moment of Stop.
    const std::int64_t quarter = rate / 4;
    const double tail = locatePrecisely(file, 2, frames - quarter, quarter, reference.samples(), 2,
                                        stop - 2 * rate, stop);
    const auto around = static_cast<std::int64_t>(tail) - frames;
    const double head = locatePrecisely(file, 2, 0, quarter, reference.samples(), 2,
                                        around - rate / 2, around + rate / 2 + quarter);
    // Not a sample more or less: within half of one, the two captures' own offset aside.
    EXPECT_NEAR(tail + static_cast<double>(quarter) - head, static_cast<double>(frames), 0.5);
    EXPECT_NEAR((static_cast<double>(stop) - (tail + static_cast<double>(quarter))) / rate, 0.0,
                0.03);
}

TEST(ExactRecordingLive, PauseCutsWhereItIsPressed) {
    LiveRig rig;
    rig.play({"40", "whitenoise", "vol", "0.4"});
    ReferenceCapture reference(32000);
    // Times off the tenth-of-a-second grid, so a cut that fell on a block boundary shows.
    rig.app->recorder().cmdRecMan_Click();
    const std::int64_t started = reference.mark();
    rig.wait(2550);
    rig.app->recorder().cmdPause_Click();
    const std::int64_t paused = reference.mark();
    rig.wait(2030);
    rig.app->recorder().cmdPause_Click();
    const std::int64_t resumed = reference.mark();
    rig.wait(2470);
    rig.app->recorder().cmdStopMan_Click();
    const std::int64_t stopped = reference.mark();

    int rate = 0;
    const SampleBlock file = rig.decoded(rig.files()[0], &rate);
    const auto frames = static_cast<std::int64_t>(file.size()) / 2;
    // As long as what was heard while recording, by the second capture's count: a loaded
    // machine may stretch the waits, never the file against the sound.
    EXPECT_NEAR(static_cast<double>(frames) / rate,
                static_cast<double>((paused - started) + (stopped - resumed)) / rate, 0.1);

    // Pieces well before and well after the cut, found in the second capture, each tell
    // where in the file the cut lies: from Pause's side and from resume's side. They agree,
    // so the file holds the sound up to Pause followed directly by the sound from resume.
    const std::int64_t piece = rate / 5;
    const std::int64_t before = 2 * rate; // file position of a piece before the cut
    const std::int64_t after = 3 * rate;  // and of one after it
    const std::int64_t beforeAt =
        locate(file, 2, before, piece, reference.samples(), 2, paused - 2 * rate, paused);
    const std::int64_t afterAt =
        locate(file, 2, after, piece, reference.samples(), 2, resumed, resumed + 2 * rate);
    const std::int64_t cutSeenFromPause = before + (paused - beforeAt);
    const std::int64_t cutSeenFromResume = after - (afterAt - resumed);
    EXPECT_NEAR(static_cast<double>(cutSeenFromPause) / rate, 2.55, 0.1);
    // Within one of the server's 20 ms fragments: the second capture is marked just after
    // the recorder cuts, and a fragment may arrive in between.
    EXPECT_NEAR(static_cast<double>(cutSeenFromPause - cutSeenFromResume) / rate, 0.0, 0.025);
}

TEST(ExactRecordingLive, TheFilesOfASplitJoinWithoutAGap) {
    LiveRig rig({{"LimitLenSize", "1"}, {"OptLimitIndex", "4"}, {"CustMin", "1"}});
    // 997 Hz is no whole number of samples per period, so a gap shows as a jump in phase.
    rig.play({"110", "sine", "997", "vol", "0.5"});
    QElapsedTimer elapsed;
    rig.app->recorder().cmdRecMan_Click();
    elapsed.start();
    rig.wait(100000);
    rig.app->recorder().cmdStopMan_Click();
    const double recordedFor = elapsed.elapsed() / 1000.0;

    const QStringList files = rig.files();
    ASSERT_EQ(files.size(), 2);
    int rate = 0;
    SampleBlock first = rig.decoded(files[0], &rate);
    const SampleBlock second = rig.decoded(files[1], &rate);
    const double total = static_cast<double>(first.size() + second.size()) / 2 / rate;
    EXPECT_NEAR(total, recordedFor, 0.1);
    EXPECT_NEAR(static_cast<double>(first.size()) / 2 / rate, 60.0, 0.5);

    // Across the join the sine goes on in phase: fitted on a stretch of each file (away from
    // the few hundred samples an MP3 blurs at its ends) and set on one time line, the two
    // phases agree. Each sample missing or doubled at the join would turn it by 0.2 rad.
    const auto joinFrame = static_cast<std::int64_t>(first.size() / 2);
    first.insert(first.end(), second.begin(), second.end());
    const double omega = 2 * std::numbers::pi * 997.0 / rate;
    auto phaseAt = [&](std::int64_t from, std::int64_t to) {
        double sinSum = 0, cosSum = 0;
        for (std::int64_t n = from; n < to; ++n) {
            sinSum += first[static_cast<std::size_t>(2 * n)] * std::sin(omega * n);
            cosSum += first[static_cast<std::size_t>(2 * n)] * std::cos(omega * n);
        }
        return std::atan2(cosSum, sinSum);
    };
    const double before = phaseAt(joinFrame - 4000, joinFrame - 800);
    const double after = phaseAt(joinFrame + 800, joinFrame + 4000);
    const double turn = std::remainder(after - before, 2 * std::numbers::pi);
    EXPECT_NEAR(turn, 0.0, 0.1) << "a gap of about " << turn / omega << " samples";
    // The second file holds the tone throughout.
    EXPECT_NEAR(test::steadyFrequency(second, rate, 2), 997.0, 5.0);
}

namespace {

QString sourceVolume(const QString& source) {
    QProcess pactl;
    pactl.start("pactl", {"get-source-volume", source});
    pactl.waitForFinished();
    return QString::fromLocal8Bit(pactl.readAllStandardOutput()).simplified();
}

void setSourceVolume(const QString& source, const QString& volume) {
    ASSERT_EQ(QProcess::execute("pactl", {"set-source-volume", source, volume}), 0);
}

} // namespace

TEST(NothingLostLive, AFreshStartLeavesEverySourceVolumeAsItWas) {
    const QStringList sources = {"speakers.monitor", "sine"};
    setSourceVolume("speakers.monitor", "77%");
    setSourceVolume("sine", "33%");
    QStringList before;
    for (const QString& source : sources)
        before << sourceVolume(source);
    {
        LiveRig rig; // a fresh profile: its first start
        EXPECT_EQ(rig.app->state().RecSourceIndex, 1);
        EXPECT_FALSE(rig.app->state().FirstRun);
    }
    QStringList after;
    for (const QString& source : sources)
        after << sourceVolume(source);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(before[0].contains("77%")) << qPrintable(before[0]);
    for (const QString& source : sources)
        setSourceVolume(source, "100%");
}

TEST(NothingLostLive, AFolderRemovedWhileRecordingKeepsTheRecording) {
    LiveRig rig({{"AddDT", "False"}});
    rig.play({"20", "whitenoise", "vol", "0.4"});
    rig.app->recorder().cmdRecMan_Click();
    const QString path = rig.app->state().RecordPath;
    rig.wait(2000);
    ASSERT_TRUE(QDir(rig.disk.home + QStringLiteral("My Recordings")).removeRecursively());
    ASSERT_TRUE(runUntil([&] { return !rig.messages.shown.empty(); }, 5000));
    EXPECT_FALSE(rig.app->state().IsRecording);
    EXPECT_EQ(rig.messages.shown[0].title, QStringLiteral("Recording stopped"));
    EXPECT_TRUE(rig.messages.shown[0].text.endsWith(QStringLiteral("kept in:\n") + path))
        << qPrintable(rig.messages.shown[0].text);

    // Written again where it was, finished: its Info frame gives the length that decodes.
    int rate = 0;
    const std::int64_t frames = test::expectFinished(path, &rate);
    EXPECT_NEAR(static_cast<double>(frames) / std::max(rate, 1), 2.1, 0.2);
}
