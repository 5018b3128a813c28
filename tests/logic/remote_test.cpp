// The recorder as other programs drive it, on the simulated card: the commands act as the
// buttons do, refuse what cannot be done with a reason, name the inputs as the options dialog
// lists them, and never leave a caller waiting on a message box.

#include "RecordingRig.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace sonvale;
using Failure = RemoteControl::Failure;
using Activity = RemoteControl::Activity;

namespace {

struct RemoteRig : test::Rig {
    std::vector<RemoteControl::Status> changes;

    RemoteRig() {
        create();
        app->remote().changed = [this](const RemoteControl::Status& s) { changes.push_back(s); };
    }
    RemoteControl& remote() { return app->remote(); }
    std::vector<Activity> activities() const {
        std::vector<Activity> seen;
        for (const auto& change : changes)
            seen.push_back(change.activity);
        return seen;
    }
};

} // namespace

TEST(Remote, RecordsPausesResumesAndStopsAsTheButtonsDoAndRefusesWhatCannotBeDone) {
    RemoteRig r;
    r.app->startWindowFirst(); // a command finishes the start, as a click does
    r.sim.file->rate = 1000;
    EXPECT_EQ(r.remote().status().activity, Activity::kIdle);
    EXPECT_EQ(r.remote().stop().failure, Failure::kNotRecording);
    EXPECT_EQ(r.remote().pause().failure, Failure::kNotRecording);
    EXPECT_EQ(r.remote().resume().failure, Failure::kNotRecording);
    EXPECT_TRUE(r.files().isEmpty());

    const RemoteControl::Reply started = r.remote().record(QString());
    ASSERT_TRUE(started.ok()) << qPrintable(started.message);
    ASSERT_TRUE(r.app->started());
    ASSERT_EQ(r.files().size(), 1);
    const QString path = r.out() + r.files()[0];
    EXPECT_EQ(started.paths, QStringList{path});
    EXPECT_EQ(r.remote().record(QString()).failure, Failure::kAlreadyRecording);
    EXPECT_EQ(r.remote().resume().failure, Failure::kNotPaused);

    r.run(1000);
    EXPECT_EQ(r.remote().status().activity, Activity::kRecording);
    EXPECT_EQ(r.remote().status().path, path);
    EXPECT_EQ(r.remote().status().elapsedMs, 1000);
    ASSERT_TRUE(r.remote().pause().ok());
    EXPECT_EQ(r.remote().pause().failure, Failure::kAlreadyPaused);
    EXPECT_EQ(r.remote().status().activity, Activity::kPaused);
    r.run(500); // dropped
    ASSERT_TRUE(r.remote().resume().ok());
    r.run(700);
    const RemoteControl::Reply stopped = r.remote().stop();
    ASSERT_TRUE(stopped.ok()) << qPrintable(stopped.message);
    EXPECT_EQ(stopped.paths, QStringList{path});
    EXPECT_DOUBLE_EQ(r.secondsIn(r.files()[0]), 1.7);
    EXPECT_EQ(r.remote().status().activity, Activity::kIdle);
    EXPECT_EQ(r.remote().stop().failure, Failure::kNotRecording);
    EXPECT_EQ(r.activities(), (std::vector<Activity>{Activity::kRecording, Activity::kPaused,
                                                     Activity::kRecording, Activity::kIdle}));
    EXPECT_TRUE(r.messages.shown.empty());

    // Toggle: records when idle, stops what runs, whoever started it.
    const RemoteControl::Reply toggledOn = r.remote().toggle();
    ASSERT_TRUE(toggledOn.ok());
    EXPECT_EQ(r.remote().status().activity, Activity::kRecording);
    r.run(300);
    r.stop(); // the window's Stop
    r.record();
    r.run(300);
    const RemoteControl::Reply toggledOff = r.remote().toggle();
    ASSERT_TRUE(toggledOff.ok());
    EXPECT_EQ(toggledOff.paths.size(), 1);
    EXPECT_EQ(r.remote().status().activity, Activity::kIdle);
}

// Over D-Bus the reply waits for the cut, the window's thread does not: each answer comes
// once the engine has placed its cut, and a command refused answers at once, cutting nothing.
TEST(Remote, LaterCommandsAnswerOnceTheirCutIsPlacedAndRefusalsAtOnce) {
    RemoteRig r;
    r.app->start();
    r.sim.file->rate = 1000;
    r.sim.record->placedAfterPeriods = 2;
    std::vector<RemoteControl::Reply> replies;
    const auto keep = [&replies](const RemoteControl::Reply& reply) { replies.push_back(reply); };
    r.remote().pauseLater(keep);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies.back().failure, Failure::kNotRecording);

    ASSERT_TRUE(r.remote().record(QString()).ok());
    r.run(1000);
    r.remote().pauseLater(keep);
    EXPECT_EQ(replies.size(), 1u); // waiting for the cut
    EXPECT_FALSE(r.state().IsPaused);
    r.run(200);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_TRUE(replies.back().ok());
    EXPECT_TRUE(r.state().IsPaused);
    r.remote().pauseLater(keep); // refused at once: no cut held
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies.back().failure, Failure::kAlreadyPaused);
    r.run(500); // dropped
    r.remote().resumeLater(keep);
    r.run(200);
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_TRUE(replies.back().ok());
    r.run(500);
    // A stop asked while the window's Stop waits for its cut answers after it, with the
    // file (nothing is recording by then).
    r.app->recorder().stopFromWindow();
    r.remote().stopLater(keep);
    ASSERT_EQ(replies.size(), 5u);
    EXPECT_EQ(replies.back().failure, Failure::kNotRecording);
    EXPECT_FALSE(r.state().IsRecording);
    // Cut where the commands came, not where they were answered: the second before the
    // pause and the 0.7 s from the resume to the Stop.
    EXPECT_DOUBLE_EQ(r.secondsIn(r.files()[0]), 1.7);
}

// Record's answer waits for the sound server to take the capture, so a caller told "recording"
// is not told wrong when the server refuses a moment later; the window's thread goes on.
TEST(Remote, RecordAnswersOnceTheServerHasTakenTheCaptureOrWithItsRefusal) {
    struct Row {
        const char* what;
        EngineError refusal;
        bool toggle;
    };
    const Row rows[] = {
        {"taken", EngineError::kNone, false},
        {"refused", EngineError::kDeviceFailed, false},
        {"taken, by Toggle", EngineError::kNone, true},
        {"refused, by Toggle", EngineError::kDeviceFailed, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RemoteRig r;
        r.app->start();
        r.sim.record->startAfterPeriods = 3;
        r.sim.record->startRefusal = row.refusal;
        std::vector<RemoteControl::Reply> replies;
        const auto keep = [&replies](const RemoteControl::Reply& reply) {
            replies.push_back(reply);
        };
        if (row.toggle)
            r.remote().toggleLater(keep);
        else
            r.remote().recordLater(QString(), keep);
        EXPECT_TRUE(replies.empty());
        EXPECT_TRUE(r.state().IsRecording);
        r.run(200);
        EXPECT_TRUE(replies.empty());
        r.run(100);
        ASSERT_EQ(replies.size(), 1u);
        if (failed(row.refusal)) {
            EXPECT_EQ(replies[0].failure, Failure::kNotStarted);
            EXPECT_TRUE(replies[0].message.startsWith(
                QStringLiteral("Start device error: The recording could not start")))
                << qPrintable(replies[0].message);
            EXPECT_FALSE(r.state().IsRecording);
            EXPECT_TRUE(r.files().isEmpty());
            continue;
        }
        ASSERT_TRUE(replies[0].ok());
        ASSERT_EQ(replies[0].paths.size(), 1);
        EXPECT_EQ(replies[0].paths[0], r.out() + r.files().value(0));
        EXPECT_TRUE(r.state().IsRecording);
    }
    {
        SCOPED_TRACE("stopped before the server answered");
        RemoteRig r;
        r.app->start();
        r.sim.record->startAfterPeriods = 3;
        std::vector<RemoteControl::Reply> replies;
        r.remote().recordLater(
            QString(), [&replies](const RemoteControl::Reply& reply) { replies.push_back(reply); });
        r.run(100);
        EXPECT_TRUE(r.remote().stop().ok());
        // Answered as it ends: no caller waits for a start that will not come.
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_TRUE(replies[0].ok());
        r.run(500);
        EXPECT_EQ(replies.size(), 1u);
    }
}

TEST(Remote, StopAnswersWithEveryFileOfASplitRecording) {
    RemoteRig r;
    r.memoryStore.values = {{"LimitLenSize", "1"}, {"OptLimitIndex", "4"}, {"CustMin", "1"}};
    r.app->start();
    r.sim.file->rate = 1000;
    ASSERT_TRUE(r.remote().record(QString()).ok());
    r.run(2 * 60 * 1000 + 10 * 1000);
    ASSERT_EQ(r.files().size(), 3);
    EXPECT_EQ(r.remote().status().path, r.out() + r.files()[2]);
    // Each new file is news to whoever listens.
    EXPECT_EQ(r.changes.size(), 3u);
    const RemoteControl::Reply stopped = r.remote().stop();
    ASSERT_TRUE(stopped.ok());
    QStringList expected;
    for (const QString& name : r.files())
        expected << r.out() + name;
    EXPECT_EQ(stopped.paths, expected);
}

TEST(Remote, InputsAreNamedAsTheDialogListsThemAndRecordingFromOneChoosesIt) {
    RemoteRig r;
    r.devices.push_back(
        {QStringLiteral("USB Headset"), true, {{QStringLiteral("Microphone"), 100}}});
    r.devices.push_back({QStringLiteral("Broken Card"), false, {{QStringLiteral("Line In"), 100}}});
    r.app->start();
    const int deviceBefore = r.sim.record->SelectedDevice();
    const QString inputBefore = r.sim.record->SourceName();
    const QStringList lines = r.remote().inputs();
    EXPECT_EQ(lines, (QStringList{"Microphone", "Line In", "Microphone (Sim Card)",
                                  "Line In (Sim Card)", "Microphone (USB Headset)"}));
    // Listing chose nothing.
    EXPECT_EQ(r.sim.record->SelectedDevice(), deviceBefore);
    EXPECT_EQ(r.sim.record->SourceName(), inputBefore);

    struct Row {
        const char* line;
        int device;
        int input;
    };
    for (const Row row : {Row{"Line In (Sim Card)", 1, 2}, Row{"Microphone (USB Headset)", 2, 1},
                          Row{"Line In", 0, 2}}) {
        SCOPED_TRACE(row.line);
        const RemoteControl::Reply reply = r.remote().record(QString::fromUtf8(row.line));
        ASSERT_TRUE(reply.ok()) << qPrintable(reply.message);
        EXPECT_EQ(r.state().RecDevIndex, row.device);
        EXPECT_EQ(r.state().RecSourceIndex, row.input);
        EXPECT_EQ(r.sim.record->SelectedDevice(), row.device);
        EXPECT_EQ(r.sim.record->SourceName(), r.devices[row.device].sources[row.input - 1].name);
        r.run(200);
        ASSERT_TRUE(r.remote().stop().ok());
    }

    const int filesBefore = static_cast<int>(r.files().size());
    for (const char* unknown : {"Line in", "Line In (Broken Card)", "Microphone (USB Headset) "}) {
        SCOPED_TRACE(unknown);
        const RemoteControl::Reply reply = r.remote().record(QString::fromUtf8(unknown));
        EXPECT_EQ(reply.failure, Failure::kUnknownInput);
        EXPECT_TRUE(reply.message.contains("--list-inputs")) << qPrintable(reply.message);
    }
    EXPECT_EQ(r.files().size(), filesBefore);
    EXPECT_EQ(r.state().RecDevIndex, 0); // the last choice stays
    EXPECT_EQ(r.state().RecSourceIndex, 2);
    EXPECT_FALSE(r.state().IsRecording);
}

TEST(Remote, ARecordingThatCannotStartAnswersWithTheMessageWhichTheWindowShowsOnceAnswered) {
    struct Row {
        const char* what;
        QMap<QString, QString> settings;
        EngineError startError;
        const char* title;
    };
    const Row rows[] = {
        {"the device refuses", {}, EngineError::kNoDevice, "Start device error"},
        {"a length of zero",
         {{"mUnlimited", "False"}, {"mSpecify", "True"}},
         EngineError::kNone,
         "Error!"},
        {"the folder is gone",
         {{"OutLoc", "/nonexistent/shows/"}},
         EngineError::kNone,
         "Output location not found!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RemoteRig r;
        r.memoryStore.values = row.settings;
        r.app->start();
        r.sim.record->startError = row.startError;
        const RemoteControl::Reply reply = r.remote().record(QString());
        EXPECT_EQ(reply.failure, Failure::kNotStarted);
        EXPECT_TRUE(reply.message.startsWith(QString::fromUtf8(row.title)))
            << qPrintable(reply.message);
        EXPECT_FALSE(r.state().IsRecording);
        EXPECT_TRUE(r.files().isEmpty());
        // Not while the caller waits for its answer; after it.
        EXPECT_TRUE(r.messages.shown.empty());
        QCoreApplication::processEvents();
        ASSERT_EQ(r.messages.shown.size(), 1u);
        EXPECT_EQ(r.messages.shown[0].title, QString::fromUtf8(row.title));
        // The window's own Record shows its message at once again.
        r.record();
        EXPECT_EQ(r.messages.shown.size(), 2u);
    }
}
