// The computer stays awake exactly while a recording runs, and a sleep it cannot hold off
// finds the recording finished.

#include "RecordingRig.h"
#include "shell/Shell.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sonvale;
using test::Rig;

namespace {

using Changes = std::vector<bool>;
// The fake sleep guard logs true when it is taken and false when it is let go. Comparing the whole
// list also catches a guard that is taken twice or released twice.
const Changes kTakenAndLetGo = {true, false};

struct RampRig : Rig {
    // The simulated input delivers a ramp, in which each sample's value follows from its position,
    // so a lost or repeated sample can be detected later.
    void startRamp() {
        start();
        sim.record->rampInput = true;
    }
    // Runs in steps, the guard held at every one of them.
    void runHeld(int ms) {
        // Time advances in whole steps of 1000 ms, so a length that is not a multiple is rounded
        // up. A failed ASSERT leaves this function only; the calling test carries on.
        for (int t = 0; t < ms; t += 1000) {
            run(1000);
            ASSERT_TRUE(state().IsRecording);
            ASSERT_EQ(fakeSleep.changes, Changes{true});
        }
    }
};

} // namespace

TEST(StayAwake, TheGuardIsHeldFromRecordToEveryKindOfEnd) {
    struct Case {
        const char* name;
        QMap<QString, QString> settings;
        std::function<void(RampRig&)> beforeRecord;
        std::function<void(RampRig&)> afterRecord;
        Changes expected;
    };
    const auto none = [](RampRig&) {};
    // The expected lists show when the guard is taken. A missing output folder is found before
    // that, so its list is empty. A file that cannot be created or a device that fails to start
    // comes after it, so the guard is taken and must be given back.
    const Case cases[] = {
        {"stopped by hand",
         {},
         none,
         [](RampRig& r) {
             r.runHeld(3000);
             r.stop();
         },
         kTakenAndLetGo},
        {"paused, then stopped",
         {},
         none,
         [](RampRig& r) {
             r.runHeld(1000);
             r.pause();
             // A pause does not release the guard, since the recording is still open and can be
             // resumed.
             r.runHeld(2000);
             r.stop();
         },
         kTakenAndLetGo},
        {"split into two files",
         {{"LimitLenSize", "1"}, {"OptLimitIndex", "4"}, {"CustMin", "1"}},
         none,
         [](RampRig& r) {
             // With a limit of one minute, 100 seconds cross a single boundary and produce two
             // files. The guard must stay held across the change of file, without a release in
             // between.
             r.runHeld(100000);
             EXPECT_EQ(r.files().size(), 2);
             r.stop();
         },
         kTakenAndLetGo},
        {"the length limit",
         {{"mUnlimited", "False"}, {"mSpecify", "True"}, {"mRecordSec", "3"}},
         none,
         [](RampRig& r) { r.run(5000); },
         kTakenAndLetGo},
        {"the file cannot be made",
         {},
         [](RampRig& r) { r.sim.file->failCreate = true; },
         none,
         kTakenAndLetGo},
        {"the device does not start",
         {},
         [](RampRig& r) { r.sim.record->startError = EngineError::kDeviceFailed; },
         none,
         kTakenAndLetGo},
        {"the device goes away",
         {},
         none,
         [](RampRig& r) {
             r.runHeld(2000);
             r.sim.record->failCapture(EngineError::kServerGone);
         },
         kTakenAndLetGo},
        {"the disk fills",
         {},
         none,
         [](RampRig& r) {
             r.runHeld(2000);
             r.sim.file->failWrites = true;
             // The write failure surfaces only when more audio arrives, so the clock has to move
             // on a little.
             r.run(200);
         },
         kTakenAndLetGo},
        {"the program ends",
         {},
         none,
         [](RampRig& r) {
             r.runHeld(2000);
             r.app->shell().EndSession();
         },
         kTakenAndLetGo},
        {"the output folder is missing", {{"OutLoc", "/nonexistent/shows/"}}, none, none, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RampRig r;
        r.memoryStore.values = c.settings;
        r.startRamp();
        EXPECT_TRUE(r.fakeSleep.changes.empty()); // starting the program takes nothing
        // Faults are armed after start-up and before the recording, so only the recording meets
        // them.
        c.beforeRecord(r);
        r.record();
        c.afterRecord(r);
        EXPECT_FALSE(r.state().IsRecording);
        EXPECT_EQ(r.fakeSleep.changes, c.expected);
    }

    RampRig again; // each recording takes the guard anew
    again.startRamp();
    for (int i = 0; i < 2; ++i) {
        again.record();
        again.run(1000);
        again.stop();
    }
    // The parentheses keep the commas inside the braces from being taken as separators between
    // macro arguments.
    EXPECT_EQ(again.fakeSleep.changes, Changes({true, false, true, false}));
}

TEST(StayAwake, GoingToSleepFinishesTheRecordingBeforeTheComputerSleeps) {
    constexpr int kRate = 44100;
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "while paused" : "while recording");
        RampRig r;
        r.memoryStore.values = {{"AddDT", "False"}};
        r.startRamp();
        r.record();
        // 3050 ms is not a whole number of seconds, so the last partial stretch must reach the
        // file too: 44100 * 3050 / 1000 gives 134505 frames. The extra second spent paused adds
        // none.
        r.run(3050);
        if (paused) {
            r.pause();
            r.run(1000);
        }
        // Copied before the sleep, because the message checked below must name the file that was
        // being recorded.
        const QString path = r.state().RecordPath;
        // 99 cannot be mistaken for the expected 0, so the check also fails if the guard is never
        // let go.
        std::size_t messagesWhenLetGo = 99;
        r.fakeSleep.changed = [&](bool held) {
            if (!held)
                messagesWhenLetGo = r.messages.shown.size();
        };
        // No simulated time is run after this call, so the file has to be closed and the guard
        // released before it returns.
        r.fakeSleep.aboutToSleep();

        EXPECT_FALSE(r.state().IsRecording);
        EXPECT_FALSE(r.sim.file->isOpen());
        // The sleep waits for the file, never for the user to close the message.
        EXPECT_EQ(messagesWhenLetGo, 0u);
        EXPECT_EQ(r.fakeSleep.changes, kTakenAndLetGo);
        // With AddDT off, the file name is the plain default without an addition, so it can be
        // written out here.
        const auto frames = r.framesOf(QStringLiteral("FreeTirel.mp3"));
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(kRate * 3050 / 1000));
        for (std::size_t i = 0; i < frames.size(); ++i)
            ASSERT_EQ(frames[i], static_cast<std::int16_t>(i % sim::SimAudioRecord::kRampPeriod));
        ASSERT_EQ(r.messages.shown.size(), 1u);
        EXPECT_EQ(r.messages.shown[0].title, QStringLiteral("Recording stopped"));
        EXPECT_EQ(r.messages.shown[0].text,
                  QStringLiteral("The computer went to sleep.\n\nEverything recorded until then "
                                 "is kept in:\n") +
                      path);
        EXPECT_EQ(r.messages.shown[0].icon, MessageIcon::Warning);
    }

    // Without a recording there is no guard to release, no message to show and no file to create.
    RampRig idle; // a sleep with no recording running changes nothing
    idle.startRamp();
    idle.fakeSleep.aboutToSleep();
    EXPECT_TRUE(idle.messages.shown.empty());
    EXPECT_TRUE(idle.fakeSleep.changes.empty());
    EXPECT_TRUE(idle.files().isEmpty());
}
