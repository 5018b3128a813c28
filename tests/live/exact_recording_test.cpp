// The whole recorder on the real engine and the private sound server, measured against a
// second capture of the same output: Stop, Pause and splits cut the sound where they happen.

#include "AudioCheck.h"
#include "LiveAudio.h"
#include "LiveRecorder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

using namespace sonvale;
using test::expectWithin;
using test::locatePrecisely;
using test::Moment;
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

namespace {

double slack(int rate) {
    return test::kTimingSlackSeconds * rate;
}

// Where the file's first and last quarter seconds lie in the reference, to a fraction of a
// frame: the file starts at `head` and ends at `tail` of the reference. The head is searched
// around `startedNear`.
struct Placement {
    double head = 0;
    double tail = 0;
};

Placement place(const SampleBlock& file, int rate, const ReferenceCapture& reference,
                std::int64_t startedNear) {
    const SampleBlock& heard = reference.samples();
    const auto frames = static_cast<std::int64_t>(file.size()) / 2;
    const std::int64_t quarter = rate / 4;
    Placement placement;
    placement.head = locatePrecisely(file, 2, 0, quarter, heard, 2, startedNear - rate / 2,
                                     startedNear + rate / 2);
    const auto near = static_cast<std::int64_t>(placement.head) + frames - quarter;
    placement.tail = locatePrecisely(file, 2, frames - quarter, quarter, heard, 2, near - rate / 2,
                                     near + rate / 2) +
                     static_cast<double>(quarter);
    return placement;
}

// A recording paused once: the file is two stretches of what the server carried, one from
// Record to Pause, one from resume to Stop, cut where each was pressed.
void expectCutWherePressed(const SampleBlock& file, int rate, const ReferenceCapture& reference,
                           const Moment& started, const Moment& paused, const Moment& resumed,
                           const Moment& stopped) {
    const auto frames = static_cast<std::int64_t>(file.size()) / 2;
    const SampleBlock& heard = reference.samples();
    // A piece well inside each stretch, found in the reference, tells where the stretch
    // lies: file frame x of the first is reference frame first + x, of the second second + x.
    const std::int64_t piece = rate / 5;
    const std::int64_t early = rate / 2;
    const std::int64_t late = frames - rate;
    const double first = locatePrecisely(file, 2, early, piece, heard, 2, started.before - rate,
                                         started.after + rate) -
                         static_cast<double>(early);
    const double second =
        locatePrecisely(file, 2, late, piece, heard, 2, stopped.before - 2 * rate, stopped.after) -
        static_cast<double>(late);
    expectWithin(first, started, slack(rate), "the first sample");
    expectWithin(second + static_cast<double>(frames), stopped, slack(rate), "the last sample");
    // The cut lies at one file frame, seen from both stretches: the reference frame where
    // the first ends lies in the moment of Pause, the one where the second begins in the
    // moment of resume. Each frame lost or doubled at the cut moves one window against the
    // other; the file frames both allow must overlap.
    const double cutFromPauseLow = static_cast<double>(paused.before) - first - slack(rate);
    const double cutFromPauseHigh = static_cast<double>(paused.after) - first + slack(rate);
    const double cutFromResumeLow = static_cast<double>(resumed.before) - second - slack(rate);
    const double cutFromResumeHigh = static_cast<double>(resumed.after) - second + slack(rate);
    EXPECT_LE(std::max(cutFromPauseLow, cutFromResumeLow),
              std::min(cutFromPauseHigh, cutFromResumeHigh))
        << "Pause allows the cut at file frames " << cutFromPauseLow << " to " << cutFromPauseHigh
        << ", resume at " << cutFromResumeLow << " to " << cutFromResumeHigh;
}

} // namespace

TEST(ExactRecordingLive, StopKeepsEverySampleUpToTheStop) {
    LiveRig rig;
    rig.play({"40", "whitenoise", "vol", "0.4"});
    ReferenceCapture reference(32000);
    const Moment started = reference.around([&] { rig.app->recorder().cmdRecMan_Click(); });
    ASSERT_TRUE(rig.app->state().IsRecording);
    rig.wait(5500);
    const Moment stopped = reference.around([&] { rig.app->recorder().cmdStopMan_Click(); });
    ASSERT_TRUE(rig.messages.shown.empty());

    ASSERT_EQ(rig.files().size(), 1);
    int rate = 0;
    const SampleBlock file = rig.decoded(rig.files()[0], &rate);
    ASSERT_EQ(rate, 32000);
    const auto frames = static_cast<double>(file.size()) / 2;
    // Its ends lie in the reference as far apart as the file is long (nothing missing or
    // doubled in between: not a sample more or less, within half of one, the two captures'
    // own offset aside), it starts when Record was clicked and ends when Stop was.
    const Placement placed = place(file, rate, reference, started.before);
    EXPECT_NEAR(placed.tail - placed.head, frames, 0.5);
    expectWithin(placed.head, started, slack(rate), "the first sample");
    expectWithin(placed.tail, stopped, slack(rate), "the last sample");
}

TEST(ExactRecordingLive, AWindowThreadThatIsBusyHoldsNothingBackAndLosesNothingAtStop) {
    LiveRig rig;
    rig.play({"40", "whitenoise", "vol", "0.4"});
    ReferenceCapture reference(32000);
    const Moment started = reference.around([&] { rig.app->recorder().cmdRecMan_Click(); });
    rig.wait(2000);
    // The window's thread busy for three seconds (a slow paint, a swapped-out page, a hung
    // service it called): the file goes on growing all the while, and Stop takes the rest.
    const QString path = rig.path(rig.files()[0]);
    const qint64 before = QFileInfo(path).size();
    QThread::msleep(3000);
    const qint64 during = QFileInfo(path).size() - before;
    // 32 kb/s: three seconds make 12 kB; a file that waited for the window would not grow.
    EXPECT_GT(during, 8000) << "the file grew by " << during << " bytes while the window slept";
    const Moment stopped = reference.around([&] { rig.app->recorder().cmdStopMan_Click(); });

    int rate = 0;
    const SampleBlock file = rig.decoded(rig.files()[0], &rate);
    const Placement placed = place(file, rate, reference, started.before);
    EXPECT_NEAR(placed.tail - placed.head, static_cast<double>(file.size()) / 2, 0.5);
    expectWithin(placed.tail, stopped, slack(rate), "the last sample");
}

TEST(ExactRecordingLive, PauseCutsWhereItIsPressed) {
    LiveRig rig;
    rig.play({"40", "whitenoise", "vol", "0.4"});
    ReferenceCapture reference(32000);
    // Times off the tenth-of-a-second grid, so a cut that fell on a block boundary shows.
    const Moment started = reference.around([&] { rig.app->recorder().cmdRecMan_Click(); });
    rig.wait(2550);
    const Moment paused = reference.around([&] { rig.app->recorder().cmdPause_Click(); });
    rig.wait(2030);
    const Moment resumed = reference.around([&] { rig.app->recorder().cmdPause_Click(); });
    rig.wait(2470);
    const Moment stopped = reference.around([&] { rig.app->recorder().cmdStopMan_Click(); });

    int rate = 0;
    const SampleBlock file = rig.decoded(rig.files()[0], &rate);
    expectCutWherePressed(file, rate, reference, started, paused, resumed, stopped);
}

// The window's own buttons: each press places the cut and returns, the window's thread
// free; busy right after Stop (three seconds), the file still ends at the press.
TEST(ExactRecordingLive, TheWindowsPauseAndStopCutWherePressedWithoutHoldingItsThread) {
    LiveRig rig;
    rig.play({"40", "whitenoise", "vol", "0.4"});
    ReferenceCapture reference(32000);
    Recorder& recorder = rig.app->recorder();
    const Moment started = reference.around([&] { recorder.cmdRecMan_Click(); });
    rig.wait(2550);
    const Moment paused = reference.around([&] { recorder.pauseFromWindow(); });
    EXPECT_TRUE(recorder.cutPending()) << "the press waited for the server";
    rig.wait(2030);
    EXPECT_TRUE(rig.app->state().IsPaused);
    const Moment resumed = reference.around([&] { recorder.pauseFromWindow(); });
    rig.wait(2470);
    EXPECT_FALSE(rig.app->state().IsPaused);
    const Moment stopped = reference.around([&] { recorder.stopFromWindow(); });
    EXPECT_TRUE(recorder.cutPending());
    QThread::msleep(3000);
    ASSERT_TRUE(runUntil([&] { return !rig.app->state().IsRecording; }, 5000));
    ASSERT_TRUE(rig.messages.shown.empty());

    int rate = 0;
    const SampleBlock file = rig.decoded(rig.files()[0], &rate);
    expectCutWherePressed(file, rate, reference, started, paused, resumed, stopped);
}

TEST(ExactRecordingLive, TheFilesOfASplitJoinWithoutAGap) {
    LiveRig rig({{"LimitLenSize", "1"}, {"OptLimitIndex", "4"}, {"CustMin", "1"}});
    rig.play({"110", "whitenoise", "vol", "0.4"});
    ReferenceCapture reference(32000);
    const Moment started = reference.around([&] { rig.app->recorder().cmdRecMan_Click(); });
    rig.wait(100000);
    const Moment stopped = reference.around([&] { rig.app->recorder().cmdStopMan_Click(); });

    const QStringList files = rig.files();
    ASSERT_EQ(files.size(), 2);
    int rate = 0;
    const SampleBlock first = rig.decoded(files[0], &rate);
    const SampleBlock second = rig.decoded(files[1], &rate);
    EXPECT_NEAR(static_cast<double>(first.size()) / 2 / rate, 60.0, 0.5);

    // Each file is one unbroken stretch of what the server carried, the second beginning
    // at the very frame after the first ends: the noise tells each frame's origin.
    const Placement one = place(first, rate, reference, started.before);
    const Placement two = place(second, rate, reference, static_cast<std::int64_t>(one.tail));
    EXPECT_NEAR(one.tail - one.head, static_cast<double>(first.size()) / 2, 0.5);
    EXPECT_NEAR(two.tail - two.head, static_cast<double>(second.size()) / 2, 0.5);
    EXPECT_NEAR(two.head - one.tail, 0.0, 0.5) << "frames missing (+) or doubled (-) at the join";
    expectWithin(one.head, started, slack(rate), "the first file's first sample");
    expectWithin(two.tail, stopped, slack(rate), "the second file's last sample");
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
    QElapsedTimer recording;
    recording.start();
    rig.app->recorder().cmdRecMan_Click();
    const QString path = rig.app->state().RecordPath;
    rig.wait(2000);
    ASSERT_TRUE(QDir(rig.disk.home + QStringLiteral("My Recordings")).removeRecursively());
    ASSERT_TRUE(runUntil([&] { return !rig.messages.shown.empty(); }, 20000));
    const double stoppedAt = static_cast<double>(recording.elapsed()) / 1000.0;
    EXPECT_FALSE(rig.app->state().IsRecording);
    EXPECT_EQ(rig.messages.shown[0].title, QStringLiteral("Recording stopped"));
    EXPECT_TRUE(rig.messages.shown[0].text.endsWith(QStringLiteral("kept in:\n") + path))
        << qPrintable(rig.messages.shown[0].text);

    // Written again where it was, finished: its Info frame gives the length that decodes.
    int rate = 0;
    const std::int64_t frames = test::expectFinished(path, &rate);
    // All of it: the two seconds before the folder went, and what came until the next
    // check noticed and stopped the recording.
    const double seconds = static_cast<double>(frames) / std::max(rate, 1);
    EXPECT_GE(seconds, 1.9);
    EXPECT_LE(seconds, stoppedAt + 0.1);
}
