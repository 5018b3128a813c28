// Recording on the simulated card where every frame carries its own number: Stop, Pause,
// splits and failures must cut the sound exactly where they happen, and nothing recorded
// may be lost.

#include "EventWait.h"
#include "RecordingRig.h"
#include "engine/capture/CapturePacing.h"
#include "recording/LengthCheck.h"
#include "shell/SessionEnd.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

using namespace sonvale;
using test::Rig;

namespace {

// The frame rate framesFor() uses to turn milliseconds into frames, so each expected length in
// these tests rests on the card delivering 44100 frames a second.
constexpr int kRate = 44100;
// The simulated card's frame numbers start again from 0 after this many frames, so each comparison
// of numbers has to be made modulo kRamp.
constexpr int kRamp = sim::SimAudioRecord::kRampPeriod;

// Turns a time into a count of whole frames, dropping any fraction: 5030 ms gives 221823. The
// product is formed in 64 bits because 44100 * 100050 = 4,412,205,000 does not fit an int,
// although the quotient 4,412,205 does.
int framesFor(int ms) {
    return static_cast<int>(static_cast<long long>(kRate) * ms / 1000);
}

// The runs of consecutive frame numbers in a file: (number of the run's first frame, length).
using Spans = std::vector<std::pair<int, int>>;

// Walks the samples once and opens a new span wherever a frame is not its predecessor plus one. A
// recording without gaps gives a single span, a cut-out piece gives two, and an empty file gives
// no spans, so one comparison checks both the position and the length of what was kept.
Spans spansOf(const std::vector<std::int16_t>& frames) {
    Spans spans;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The test on i keeps the first frame from looking at an element before the start, and
        // sends it to emplace_back, so spans.back() exists by the time a later frame continues a
        // run. The modulo lets a run go on from kRamp - 1 to 0.
        const bool continues = i > 0 && frames[i] == (frames[i - 1] + 1) % kRamp;
        if (continues)
            ++spans.back().second;
        else
            spans.emplace_back(frames[i], 1);
    }
    return spans;
}

// A span starting at the given frame of the capture (numbers wrap at the ramp's period).
std::pair<int, int> span(int firstFrame, int length) {
    // The start is reduced just as the card reduces its numbers, while the length stays whole,
    // since spansOf() counts a run on across the wrap.
    return {firstFrame % kRamp, length};
}

// A Rig whose input is the numbered ramp in place of a level, which is what makes spansOf()
// meaningful on its files.
struct RampRig : Rig {
    void startRamp() {
        // The simulated card is touched after start() and before record(), so that the first
        // recorded frame already carries number 0. Stored settings go into memoryStore.values
        // before this call.
        start();
        sim.record->rampInput = true;
    }
};

} // namespace

// Each block ends a recording in a different way and compares the file with the exact frames
// captured until then. A tail dropped at the end would shorten the span, and a block written twice
// would split it.
TEST(ExactRecording, StopAndPauseCutWhereTheyArePressed) {
    {
        SCOPED_TRACE("stop half-way through a block");
        RampRig r;
        r.startRamp();
        r.record();
        r.run(5030);
        r.stop();
        ASSERT_EQ(r.files().size(), 1);
        EXPECT_EQ(spansOf(r.framesOf(r.files()[0])), Spans({span(0, framesFor(5030))}));
    }
    {
        SCOPED_TRACE("pause and resume half-way through blocks");
        RampRig r;
        r.startRamp();
        r.record();
        r.run(2530);
        r.pause();
        // Taken after the pause, so the comparison 2 s later shows that the label stands still
        // while the card goes on capturing.
        const QString shown = r.text("lblElapsedTime");
        r.run(2000);
        EXPECT_EQ(r.text("lblElapsedTime"), shown); // the pause is not counted
        // The same call resumes: pause() toggles.
        r.pause();
        r.run(2530);
        r.stop();
        ASSERT_EQ(r.files().size(), 1);
        // The card goes on numbering during the pause, so the second span starts at 2530 + 2000 =
        // 4530 ms. Its start shows that exactly the paused frames were dropped, and its length
        // that nothing after the resume was.
        EXPECT_EQ(spansOf(r.framesOf(r.files()[0])),
                  Spans({span(0, framesFor(2530)), span(framesFor(4530), framesFor(2530))}));
        // The two pieces hold 2530 + 2530 = 5060 ms, counted as 5 whole seconds. With the pause
        // included it would be 7.
        EXPECT_EQ(r.state().TotalSeconds, 5);
    }
    {
        SCOPED_TRACE("the device goes away half-way through a block");
        RampRig r;
        r.startRamp();
        r.record();
        r.run(3030);
        // No run() follows, so the recording has to be ended and its file finished by the time
        // this call returns.
        r.sim.record->failCapture(EngineError::kServerGone);
        EXPECT_FALSE(r.state().IsRecording);
        ASSERT_EQ(r.files().size(), 1);
        EXPECT_EQ(spansOf(r.framesOf(r.files()[0])), Spans({span(0, framesFor(3030))}));
    }
}

// From the window's buttons the cut is placed where the button is pressed, and the stop or
// pause follows once the engine says so (here a period or five of the clock later); the window's
// thread does not wait meanwhile, and whatever comes in between waits for the cut.
TEST(ExactRecording, TheWindowsStopAndPauseCutWhereTheyArePressedWithoutWaiting) {
    {
        SCOPED_TRACE("stop");
        RampRig r;
        r.startRamp();
        r.sim.record->placedAfterPeriods = 1;
        r.record();
        r.run(5030);
        r.app->recorder().stopFromWindow();
        EXPECT_TRUE(r.state().IsRecording); // the cut is placed, the stop still to come
        EXPECT_TRUE(r.app->recorder().cutPending());
        r.run(200);
        EXPECT_FALSE(r.state().IsRecording);
        ASSERT_EQ(r.files().size(), 1);
        EXPECT_EQ(spansOf(r.framesOf(r.files()[0])), Spans({span(0, framesFor(5030))}));
    }
    {
        SCOPED_TRACE("pause and resume");
        RampRig r;
        r.startRamp();
        r.sim.record->placedAfterPeriods = 1;
        r.record();
        r.run(2530);
        r.app->recorder().pauseFromWindow();
        EXPECT_FALSE(r.state().IsPaused);
        r.run(2000);
        EXPECT_TRUE(r.state().IsPaused);
        r.app->recorder().pauseFromWindow();
        r.run(2530);
        EXPECT_FALSE(r.state().IsPaused);
        r.app->recorder().stopFromWindow();
        r.run(200);
        ASSERT_EQ(r.files().size(), 1);
        EXPECT_EQ(spansOf(r.framesOf(r.files()[0])),
                  Spans({span(0, framesFor(2530)), span(framesFor(4530), framesFor(2530))}));
    }
    {
        SCOPED_TRACE("Record, and the program closing, while the stop waits for its cut");
        RampRig r;
        r.memoryStore.values = {{"AddDT", "False"}};
        r.startRamp();
        r.sim.record->placedAfterPeriods = 1;
        r.record();
        r.run(3030);
        r.app->recorder().stopFromWindow();
        r.record(); // the stop comes first, then the next recording
        EXPECT_TRUE(r.state().IsRecording);
        ASSERT_EQ(r.files().size(), 2);
        EXPECT_EQ(spansOf(r.framesOf(QStringLiteral("FreeTirel.mp3"))),
                  Spans({span(0, framesFor(3030))}));
        r.run(1000);
        r.app->recorder().stopFromWindow();
        r.app->recorder().cmdStopMan_Click(); // as closing does: done when it returns
        EXPECT_FALSE(r.state().IsRecording);
        EXPECT_FALSE(r.app->recorder().cutPending());
        r.run(500); // the engine's late word on the cut changes nothing
        ASSERT_EQ(r.files().size(), 2);
        EXPECT_EQ(r.framesOf(QStringLiteral("FreeTirel-1.mp3")).size(),
                  static_cast<std::size_t>(framesFor(1000)));
        EXPECT_TRUE(r.messages.shown.empty());
    }
    {
        SCOPED_TRACE("the late word of a cut made already does not make the next one early");
        RampRig r;
        r.startRamp();
        r.sim.record->placedAfterPeriods = 2;
        r.record();
        r.run(1030);
        r.app->recorder().pauseFromWindow();
        r.app->recorder().cmdPause_Click(); // the pause made at once, then the resume
        EXPECT_FALSE(r.state().IsPaused);
        r.run(150);
        r.app->recorder().pauseFromWindow();
        r.run(50); // the first cut's word comes
        EXPECT_TRUE(r.app->recorder().cutPending());
        EXPECT_FALSE(r.state().IsPaused);
        r.run(100);
        EXPECT_TRUE(r.state().IsPaused);
        r.app->recorder().cmdPause_Click();
        r.run(1000);
        r.stop();
        EXPECT_EQ(spansOf(r.framesOf(r.files()[0])),
                  Spans({span(0, framesFor(1180)), span(framesFor(1330), framesFor(1000))}));
    }
    {
        SCOPED_TRACE("a write refused as the stop places its cut: one message, nothing left");
        RampRig r;
        r.memoryStore.values = {{"AddDT", "False"}};
        r.startRamp();
        r.sim.record->placedAfterPeriods = 1;
        r.record();
        r.run(2030);
        r.sim.file->failWrites = true;
        r.app->recorder().stopFromWindow();
        EXPECT_FALSE(r.state().IsRecording);
        EXPECT_FALSE(r.app->recorder().cutPending());
        EXPECT_EQ(r.messages.shown.size(), 1u);
        // The next recording runs as any does: no cut of the last one waits to stop it.
        r.sim.file->failWrites = false;
        r.messages.shown.clear();
        r.record();
        r.run(3000);
        EXPECT_TRUE(r.state().IsRecording);
        EXPECT_EQ(r.text("lblElapsedTime"), QStringLiteral("0:00:03"));
        r.stop();
        EXPECT_TRUE(r.messages.shown.empty());
    }
    {
        SCOPED_TRACE("a split by size: one change of file, the files joined");
        RampRig r;
        r.memoryStore.values = {{"LimitLenSize", "1"}, {"OptLimitIndex", "5"}, {"CustMB", "1"}};
        r.startRamp();
        // Longer than the quick checks' interval, which must not split again meanwhile.
        r.sim.record->placedAfterPeriods = 5;
        r.record();
        r.run(8000);
        r.stop();
        const QStringList files = r.files();
        ASSERT_EQ(files.size(), 2);
        const Spans first = spansOf(r.framesOf(files[0]));
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(spansOf(r.framesOf(files[1])),
                  Spans({span(first[0].second, framesFor(8000) - first[0].second)}));
    }
}

// The sound server takes a capture a moment after Record returns, or refuses it then: the
// window's thread does not wait for it. The file holds the sound from where the server
// began; a refusal ends the recording as one that could not begin.
TEST(ExactRecording, ACaptureTheServerBeginsLaterHoldsItsSoundAndARefusalLeavesNothing) {
    constexpr int kAnswerPeriods = 3;
    const int answerMs = kAnswerPeriods * capture::kTimerPeriodMs;
    {
        SCOPED_TRACE("taken later");
        RampRig r;
        r.startRamp();
        r.sim.record->startAfterPeriods = kAnswerPeriods;
        r.record();
        EXPECT_TRUE(r.sim.record->Starting()); // Record returned before the server answered
        EXPECT_TRUE(r.state().IsRecording);
        r.run(answerMs);
        EXPECT_FALSE(r.sim.record->Starting());
        r.run(2030);
        r.stop();
        ASSERT_EQ(r.files().size(), 1);
        EXPECT_EQ(spansOf(r.framesOf(r.files()[0])), Spans({span(0, framesFor(2030))}));
        EXPECT_TRUE(r.messages.shown.empty());
    }
    for (const bool pressedMeanwhile : {false, true}) {
        SCOPED_TRACE(pressedMeanwhile ? "refused, Pause pressed meanwhile" : "refused later");
        RampRig r;
        r.startRamp();
        r.record(); // a recording before, whose file Play offers afterwards
        r.run(1000);
        r.stop();
        const QString before = r.text("lblFileName");
        const QStringList filesBefore = r.files();
        r.messages.shown.clear();
        r.sim.record->startAfterPeriods = kAnswerPeriods;
        r.sim.record->startRefusal = EngineError::kDeviceFailed;
        r.record();
        ASSERT_TRUE(r.state().IsRecording);
        EXPECT_NE(r.text("lblFileName"), before);
        if (pressedMeanwhile)
            r.app->recorder().pauseFromWindow();
        r.run(answerMs);
        EXPECT_FALSE(r.state().IsRecording);
        EXPECT_FALSE(r.sim.record->running());
        EXPECT_FALSE(r.sim.file->isOpen());
        EXPECT_EQ(r.files(), filesBefore); // no empty recording left behind
        EXPECT_EQ(r.text("lblFileName"), before);
        EXPECT_TRUE(r.enabled("cmdRecMan"));
        EXPECT_TRUE(r.visible("asbRedOff"));
        EXPECT_FALSE(r.fakeSleep.held());
        EXPECT_FALSE(r.lengthCheckTimer().isEnabled());
        ASSERT_EQ(r.messages.shown.size(), 1u);
        EXPECT_EQ(r.messages.shown[0].title, QStringLiteral("Start device error"));
        EXPECT_TRUE(r.messages.shown[0].text.startsWith(
            QStringLiteral("The recording could not start: the recording device refused")));
        // The next Record, taken at once, records as always.
        r.sim.record->startAfterPeriods = 0;
        r.record();
        r.run(1030);
        r.stop();
        ASSERT_EQ(r.files().size(), filesBefore.size() + 1);
        EXPECT_EQ(spansOf(r.framesOf(r.files().last())), Spans({span(0, framesFor(1030))}));
    }
}

TEST(ExactRecording, TheFilesOfASplitJoinIntoTheRecording) {
    RampRig r;
    r.memoryStore.values = {{"LimitLenSize", "1"}, {"OptLimitIndex", "4"}, {"CustMin", "1"}};
    r.startRamp();
    r.record();
    r.run(100050);
    r.stop();
    const QStringList files = r.files();
    ASSERT_EQ(files.size(), 2);
    // Split at the minute's very sample.
    const int first = framesFor(60000);
    EXPECT_EQ(spansOf(r.framesOf(files[0])), Spans({span(0, first)}));
    EXPECT_EQ(spansOf(r.framesOf(files[1])), Spans({span(first, framesFor(100050) - first)}));
    EXPECT_EQ(r.sim.record->startCount(), 1); // capture ran on through the change of file
    EXPECT_EQ(r.state().TotalSeconds, 100);
}

TEST(ExactRecording, ElapsedTimeAndTheLimitFollowTheSoundWritten) {
    {
        SCOPED_TRACE("a stalled window catches up at its next check");
        RampRig r;
        r.startRamp();
        r.record();
        r.runStalled(5000);
        r.lengthCheckTimer().fire();
        EXPECT_EQ(r.text("lblElapsedTime"), QStringLiteral("0:00:05"));
        EXPECT_EQ(r.state().TotalSeconds, 5);
    }
    {
        SCOPED_TRACE("a length limit passed during a stall stops at once, at the limit");
        RampRig r;
        r.memoryStore.values = {{"mUnlimited", "False"}, {"mSpecify", "True"}, {"mRecordSec", "3"}};
        r.startRamp();
        r.record();
        r.runStalled(5000);
        r.lengthCheckTimer().fire();
        EXPECT_FALSE(r.state().IsRecording);
        EXPECT_EQ(spansOf(r.framesOf(r.files()[0])), Spans({span(0, framesFor(3000))}));
    }
}

// However late the check comes, the file ends on the limit's very sample.
TEST(ExactRecording, ALengthLimitEndsOnItsVerySampleAcrossPausesAndSplits) {
    {
        SCOPED_TRACE("paused on the way");
        RampRig r;
        r.memoryStore.values = {{"mUnlimited", "False"}, {"mSpecify", "True"}, {"mRecordSec", "5"}};
        r.startRamp();
        r.record();
        r.run(2030);
        r.pause();
        r.run(2000);
        r.pause();
        r.run(4000);
        EXPECT_FALSE(r.state().IsRecording);
        ASSERT_EQ(r.files().size(), 1);
        EXPECT_EQ(spansOf(r.framesOf(r.files()[0])),
                  Spans({span(0, framesFor(2030)), span(framesFor(4030), framesFor(2970))}));
        EXPECT_EQ(r.text("lblElapsedTime"), QStringLiteral("0:00:05"));
    }
    {
        SCOPED_TRACE("split every minute, a limit of a minute and a half, checks at rest");
        RampRig r;
        r.memoryStore.values = {{"LimitLenSize", "1"}, {"OptLimitIndex", "4"},
                                {"CustMin", "1"},      {"mUnlimited", "False"},
                                {"mSpecify", "True"},  {"mRecordMin", "1"},
                                {"mRecordSec", "30"}};
        r.startRamp();
        r.record();
        r.run(100000);
        EXPECT_FALSE(r.state().IsRecording);
        const QStringList files = r.files();
        ASSERT_EQ(files.size(), 2);
        EXPECT_EQ(spansOf(r.framesOf(files[0])), Spans({span(0, framesFor(60000))}));
        EXPECT_EQ(spansOf(r.framesOf(files[1])), Spans({span(framesFor(60000), framesFor(30000))}));
    }
}

// Pins the split to one tick: after 35 ticks in a row without new samples there is still one file,
// and the next tick makes the second.
TEST(ExactRecording, TheSilenceSplitComesOnThe36thStalledTick) {
    Rig r;
    r.memoryStore.values = {{"UseSoundActiv", "1"}, {"CrNewFile", "True"}, {"AttackDB", "-40"},
                            {"ReleaseDB", "-40"},   {"ReleaseMS", "1"},    {"AddDT", "False"}};
    r.start();
    r.sim.record->setInputLevel(60, 60);
    r.record();
    r.run(1000);
    // From here the input is below the -40 dB thresholds, so the sample count stops growing once
    // capture holds. The loop finds that moment itself instead of assuming how many ticks the
    // release takes.
    r.sim.record->setInputLevel(0, 0);
    int stalled = 0;
    qint64 last = r.sim.record->CurrentSamples();
    while (stalled < 35) {
        r.run(capture::kTimerPeriodMs); // one tick
        // A tick that still brought samples sets the count back to 0, so only ticks in an unbroken
        // row are counted.
        stalled = r.sim.record->CurrentSamples() == last ? stalled + 1 : 0;
        last = r.sim.record->CurrentSamples();
        ASSERT_EQ(r.files().size(), 1) << "split after " << stalled << " stalled ticks";
    }
    r.run(capture::kTimerPeriodMs);
    EXPECT_EQ(r.files().size(), 2);
}

TEST(ExactRecording, APauseOnItsWayWhenTheSilenceSplitIsDueIsNotOvertakenByIt) {
    Rig r;
    r.memoryStore.values = {{"UseSoundActiv", "1"}, {"CrNewFile", "True"}, {"AttackDB", "-40"},
                            {"ReleaseDB", "-40"},   {"ReleaseMS", "1"},    {"AddDT", "False"}};
    r.start();
    r.sim.record->placedAfterPeriods = 3;
    r.sim.record->setInputLevel(60, 60);
    r.record();
    r.run(1000);
    r.sim.record->setInputLevel(0, 0);
    r.run(35 * capture::kTimerPeriodMs + 50);
    ASSERT_EQ(r.files().size(), 1);
    r.app->recorder().pauseFromWindow(); // its cut placed as the split falls due
    r.run(5 * capture::kTimerPeriodMs);
    EXPECT_TRUE(r.state().IsPaused);
    // Paused, no split made it into a next file behind the pause's back.
    EXPECT_EQ(r.files().size(), 1);
}

TEST(ExactRecording, PresetSplitLimitsSplitExactlyAtTheirValues) {
    struct Case {
        int index;
        int seconds;
        double megabytes;
        bool split;
    };
    const Case cases[] = {
        {0, 4439, 0, false},      {0, 4440, 0, true},  {1, 4799, 0, false},     {1, 4800, 0, true},
        {2, 0, 649.9999, false},  {2, 0, 650.0, true}, {3, 0, 699.9999, false}, {3, 0, 700.0, true},
        {4, 119, 0, false},       {4, 120, 0, true},   {5, 0, 2.9999, false},   {5, 0, 3.0, true},
        {6, 99999, 99999, false},
    };
    Rig r;
    r.memoryStore.values = {{"CustMin", "2"}, {"CustMB", "3"}};
    r.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "index " << c.index << ", " << c.seconds << " s, " << c.megabytes << " MB");
        r.state().OptLimitIndex = c.index;
        r.state().WrittenSeconds = c.seconds;
        r.state().RecordedMB = c.megabytes;
        EXPECT_EQ(r.app->lengthCheck().splitLimitReached(), c.split);
    }

    // Run through, the 74-minute file ends at 4440 s exactly.
    Rig run;
    run.memoryStore.values = {{"LimitLenSize", "1"}, {"OptLimitIndex", "0"}, {"AddDT", "False"}};
    run.start();
    run.sim.file->rate = 1000;
    run.record();
    run.run(4445 * 1000);
    run.stop();
    ASSERT_EQ(run.files().size(), 2);
    EXPECT_DOUBLE_EQ(run.secondsIn(QStringLiteral("FreeTirel.mp3")), 4440.0);
}

TEST(ExactRecording, ARecordingOfThirtyHoursShowsItsTimeAndSplitsOnTime) {
    Rig r;
    r.memoryStore.values = {{"LimitLenSize", "1"}, {"OptLimitIndex", "0"}, {"AddDT", "False"}};
    r.start();
    // A card that hands over a second at a time, at a rate that keeps the run short.
    r.sim.file->rate = 1000;
    r.sim.file->keepSound = false;
    r.sim.record->timerPeriodMs = 1000;
    // Holds the largest sample count the card announced during the whole run, which shows whether
    // the count starts again at each split.
    qint64 highestCount = 0;
    QObject::connect(
        r.sim.record, &AudioRecord::Timer, r.sim.record,
        [&](qint64 samples, int, int) { highestCount = std::max(highestCount, samples); });
    r.record();
    constexpr int kSeconds = 30 * 3600;
    // Each turn moves the clock, the card and the length check on by the same second. They are
    // driven separately here because run() is not used, so leaving one out would let the displayed
    // time, the sound and the splits drift apart.
    for (int second = 0; second < kSeconds; ++second) {
        r.clock.current = r.clock.current.addSecs(1);
        r.sim.record->advance(1000);
        r.lengthCheckTimer().fire();
    }
    EXPECT_EQ(r.text("lblElapsedTime"), QStringLiteral("30:00:00"));
    EXPECT_TRUE(r.state().IsRecording);
    r.stop();
    // A file every 74 minutes: 24 whole ones and the rest of the time in the 25th.
    const QStringList files = r.files();
    // With one check per second a file ends at exactly 4440 s. 108,000 s make 24 such files, or
    // 106,560 s, and leave 1440 s for the last.
    EXPECT_EQ(files.size(), 25);
    EXPECT_EQ(r.sim.file->createCount, 25);
    // One second of slack over the 4440 s of a file. A count that ran on through the splits would
    // reach 108,000,000.
    EXPECT_LE(highestCount, qint64(4441) * 1000); // counted from 0 again in every file
}

TEST(NothingLost, ARemovedFileOrFolderIsWrittenAgainWithAMessage) {
    for (const bool wholeFolder : {false, true}) {
        SCOPED_TRACE(wholeFolder ? "folder removed" : "file removed");
        RampRig r;
        r.memoryStore.values = {{"AddDT", "False"}};
        r.startRamp();
        r.record();
        r.run(3000);
        const QString path = r.state().RecordPath;
        if (wholeFolder)
            QDir(r.out()).removeRecursively();
        else
            QFile::remove(path);
        // The next check notices; what was recorded until then is kept.
        while (r.state().IsRecording && r.elapsedMs < 3000 + LengthCheck::kRestingIntervalMs)
            r.run(50);
        EXPECT_FALSE(r.state().IsRecording);
        ASSERT_EQ(r.messages.shown.size(), 1u);
        EXPECT_EQ(r.messages.shown[0].title, QStringLiteral("Recording stopped"));
        EXPECT_EQ(r.messages.shown[0].text,
                  QStringLiteral("The recording's file or its folder was removed while "
                                 "recording.\n\nEverything recorded until then is kept in:\n") +
                      path);
        EXPECT_EQ(r.state().PlayPath, path);
        ASSERT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(spansOf(r.framesOf(QStringLiteral("FreeTirel.mp3"))),
                  Spans({span(0, framesFor(r.elapsedMs))}));
    }
}

TEST(NothingLost, ACopyCutShortInTheLostFolderIsWrittenWholeToTheDefaultFolder) {
    // The recording's own folder is removed; made again, its disk takes only the start of
    // the copy. The half copy goes, and the default folder gets the whole recording.
    RampRig r;
    const QString elsewhere = r.folder.path() + QStringLiteral("/Elsewhere/");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    r.memoryStore.values = {{"AddDT", "False"}, {"OutLoc", elsewhere}};
    r.startRamp();
    r.record();
    r.run(3000);
    ASSERT_EQ(r.state().RecordPath, elsewhere + QStringLiteral("FreeTirel.mp3"));
    QDir(elsewhere).removeRecursively();
    QDir(r.out()).removeRecursively(); // made again too, when the copy comes to it

    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a refused write fails instead
    r.disk.beforeMakePath = [&](const QString& path) {
        rlimit limit = unlimited;
        if (QDir::cleanPath(path) == QDir::cleanPath(elsewhere))
            limit.rlim_cur = 64 * 1024; // well short of the 3.2 s recorded
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    while (r.state().IsRecording && r.elapsedMs < 3000 + LengthCheck::kRestingIntervalMs)
        r.run(50); // the next check notices
    setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, oldHandler);

    const QString kept = r.out() + QStringLiteral("FreeTirel.mp3");
    EXPECT_FALSE(r.state().IsRecording);
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files), QStringList());
    ASSERT_EQ(r.messages.shown.size(), 1u);
    EXPECT_TRUE(r.messages.shown[0].text.endsWith(QStringLiteral("is kept in:\n") + kept))
        << qPrintable(r.messages.shown[0].text);
    EXPECT_EQ(r.state().PlayPath, kept);
    EXPECT_EQ(spansOf(r.framesOf(QStringLiteral("FreeTirel.mp3"))),
              Spans({span(0, framesFor(r.elapsedMs))}));
}

TEST(NothingLost, FilesAreMadeExclusivelyAndFailuresAreReported) {
    {
        SCOPED_TRACE("another program takes the name between the check and the creation");
        Rig r;
        r.memoryStore.values = {{"AddDT", "False"}};
        r.start();
        bool taken = false;
        r.sim.file->beforeCreate = [&taken](const QString& path) {
            QFile other(path);
            // std::exchange hands back the old value, so the file is planted on the first call
            // only. Planting one under each name tried would leave the recorder no free name.
            if (!std::exchange(taken, true) && other.open(QIODevice::WriteOnly))
                other.write("another recorder's sound");
        };
        r.record();
        r.sim.file->beforeCreate = nullptr;
        // The lost race shows as the next numbered name, both in the state and on the window, and
        // without a message.
        EXPECT_EQ(r.state().RecordFileName, QStringLiteral("FreeTirel-1.mp3"));
        EXPECT_EQ(r.text("lblFileName"), QStringLiteral("FreeTirel-1.mp3"));
        r.run(1000);
        r.stop();
        // Creating the recording must not have emptied or overwritten the file that got there
        // first.
        EXPECT_EQ(r.bytesOf(QStringLiteral("FreeTirel.mp3")), "another recorder's sound");
        EXPECT_DOUBLE_EQ(r.secondsIn(QStringLiteral("FreeTirel-1.mp3")), 1.0);
        EXPECT_TRUE(r.messages.shown.empty());
    }
    {
        SCOPED_TRACE("not even the first block reaches the disk");
        Rig r;
        r.start();
        r.sim.file->failWrites = true;
        r.record();
        // Taken before the failure, since the test then checks that the file made under this name
        // is gone again.
        const QString path = r.state().RecordPath;
        r.run(200);
        EXPECT_FALSE(r.state().IsRecording);
        EXPECT_FALSE(QFileInfo::exists(path));
        ASSERT_EQ(r.messages.shown.size(), 1u);
        EXPECT_EQ(r.messages.shown[0].text,
                  QStringLiteral("The recording could not be written to the disk: it may be "
                                 "full, or the folder was removed.\n\nNothing could be recorded, "
                                 "so no file was kept."));
    }
    {
        SCOPED_TRACE("the end of the file cannot be written");
        Rig r;
        r.start();
        // Writing works throughout and only closing fails, so here the message comes from stop()
        // and the file is kept.
        r.sim.file->failClose = true;
        r.record();
        const QString path = r.state().RecordPath;
        r.run(1000);
        r.stop();
        ASSERT_EQ(r.messages.shown.size(), 1u);
        EXPECT_EQ(r.messages.shown[0].title, QStringLiteral("Recording stopped"));
        EXPECT_EQ(r.messages.shown[0].text,
                  QStringLiteral("The end of the recording could not be written to the disk: it "
                                 "may be full, or the folder was removed.\n\nEverything recorded "
                                 "until then is kept in:\n") +
                      path);
    }
}

TEST(NothingLost, TheFirstStartLeavesTheInputVolumeAsItWas) {
    Rig first;
    // Both devices get the same unusual volume, so the test does not depend on which one start()
    // selects.
    first.devices[0].sources[0].volume = 12345;
    first.devices[1].sources[0].volume = 12345;
    first.start();
    EXPECT_EQ(first.state().RecVol, 12345);
    EXPECT_EQ(first.sim.record->SourceVolume(), 12345);
    EXPECT_EQ(first.app->options().recordVolume(), 12345);

    Rig later; // a later start applies the stored volume
    // With FirstRun stored as False the direction turns round: the stored 40000 goes to the card
    // instead of the card's volume going into the options.
    later.memoryStore.values = {{"FirstRun", "False"}, {"RecVol", "40000"}};
    later.start();
    EXPECT_EQ(later.sim.record->SourceVolume(), 40000);
}

TEST(NothingLost, TheSessionEndingFinishesTheRecordingAndSavesTheSettings) {
    RampRig r;
    r.startRamp();
    r.record();
    r.run(2050);
    const QString path = r.state().RecordPath;

    bool caught = false;
    TerminationSignals signals_([&](int signal) {
        EXPECT_EQ(signal, SIGTERM);
        caught = true;
        r.app->shell().EndSession();
    });
    // Must hold before the signal is raised, because an uncaught SIGTERM would end the whole test
    // program.
    ASSERT_TRUE(signals_.installed());
    std::raise(SIGTERM); // delivered as an event, not handled inside the signal handler
    // Lets events be handled until the callback has run. EndSession() is called inside it, so the
    // recording is finished when the wait ends.
    EXPECT_TRUE(test::runUntil([&] { return caught; }));

    EXPECT_FALSE(r.state().IsRecording);
    EXPECT_TRUE(r.messages.shown.empty()); // nobody is there to answer a message
    EXPECT_EQ(spansOf(r.framesOf(QFileInfo(path).fileName())), Spans({span(0, framesFor(2050))}));
    for (const char* key : {"RecVol", "SaveTop", "SaveLeft", "FirstRun"})
        EXPECT_TRUE(r.memoryStore.writes.contains(QString::fromLatin1(key))) << key;
}

// The X server ending while the window paints: the write to its socket must fail as an
// error Qt handles (it ends through exit(), which finishes the recording), not kill the
// program outright with the recording unfinished.
TEST(NothingLost, AWriteToAPeerThatHasGoneFailsInsteadOfEndingTheProgram) {
    // One end of a connected pair is closed, so a write to the other has no reader. That normally
    // raises SIGPIPE, whose default action ends the process.
    int pair[2] = {-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ::close(pair[1]);
    struct sigaction before {};
    ::sigaction(SIGPIPE, nullptr, &before);
    {
        TerminationSignals signals_([](int) {});
        ASSERT_TRUE(signals_.installed());
        const char byte = 0;
        // Cleared so that an EPIPE found below can only come from this write.
        errno = 0;
        EXPECT_EQ(::write(pair[0], &byte, 1), -1);
        EXPECT_EQ(errno, EPIPE);
    }
    ::close(pair[0]);
    struct sigaction after {};
    ::sigaction(SIGPIPE, nullptr, &after);
    // The handler was read before TerminationSignals was made, and its scope has ended by now, so
    // equality shows that the destructor put it back.
    EXPECT_EQ(after.sa_handler, before.sa_handler); // the test program's own is back
}

TEST(NothingLost, AStoredNameNeverLeavesTheOutputFolder) {
    struct Case {
        const char* stored;
        const char* file;
    };
    // Separators are dropped and what is left is joined, so a/b becomes ab. Of a bare .. nothing
    // usable remains, and the default name steps in.
    for (const Case c : {Case{"../x", "x.mp3"}, Case{"a/b", "ab.mp3"}, Case{"/abs", "abs.mp3"},
                         Case{"..", "FreeTirel.mp3"}}) {
        SCOPED_TRACE(c.stored);
        Rig r;
        r.memoryStore.values = {{"OutFileName", c.stored}, {"AddDT", "False"}};
        r.start();
        r.record();
        r.run(500);
        r.stop();
        EXPECT_EQ(r.files(), QStringList{QString::fromLatin1(c.file)});
        // Looks at the files directly in the rig's folder, where a name that climbed out of the
        // output folder could land.
        const QStringList outside =
            QDir(r.folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        EXPECT_TRUE(outside.isEmpty()) << qPrintable(outside.join(", "));
    }
}
