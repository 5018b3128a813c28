// The sound before Record on the simulated card, whose frames carry their own numbers: the
// file begins with exactly the seconds kept and goes on without a gap; nothing reaches the
// disk while waiting; the input is heard only while the option is on, the recorder idle and
// the choices unchanged.

#include "RecordingRig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace sonvale;

namespace {

constexpr int kRamp = sim::SimAudioRecord::kRampPeriod;

struct PreRecordRig : test::Rig {
    explicit PreRecordRig(const QMap<QString, QString>& settings) {
        memoryStore.values = settings;
        start();
        sim.file->rate = 1000;
        sim.record->rampInput = true;
        // The format of the files to come is the capture's: listen again in it.
        app->preRecord().refresh();
    }
    bool listening() { return app->preRecord().listening() && sim.record->IsRunning(); }
    // As a user picks an entry of the dialog's list.
    static void pick(QComboBox* list, int index) {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    QString marker() { return text("lblPreRecord"); }
    // The frame numbers the file holds must run on from `first` for `count` frames.
    void expectFrames(const QString& name, int first, int count) {
        const std::vector<std::int16_t> frames = framesOf(name);
        ASSERT_EQ(static_cast<int>(frames.size()), count) << qPrintable(name);
        for (int i = 0; i < count; ++i) {
            if (frames[static_cast<std::size_t>(i)] != (first + i) % kRamp) {
                ADD_FAILURE() << "frame " << i << " is " << frames[static_cast<std::size_t>(i)]
                              << ", not " << (first + i) % kRamp;
                return;
            }
        }
    }
};

} // namespace

TEST(PreRecord, TheFileBeginsWithTheSecondsKeptBeforeRecordAndGoesOnWithoutAGap) {
    PreRecordRig r({{"PreRecordSec", "5"}});
    ASSERT_TRUE(r.listening());
    EXPECT_EQ(r.marker(), PreRecord::kMarker);
    const int startsBefore = r.sim.record->startCount();
    r.run(8000);
    // Heard, kept in memory, and not a byte on the disk.
    EXPECT_TRUE(r.files().isEmpty());
    EXPECT_LE(r.sim.record->heldFrames(), 5000 + 100);

    r.record();
    EXPECT_EQ(r.marker(), QString());
    EXPECT_EQ(r.sim.record->startCount(), startsBefore); // the same capture goes on
    r.run(4000);
    r.stop();
    ASSERT_EQ(r.files().size(), 1);
    // 8 s heard, the newest 5 s kept: the file's first frame is frame 3000.
    r.expectFrames(r.files()[0], 3000, 9000);
    EXPECT_EQ(r.state().TotalSeconds, 9);

    // Waiting again: the next file begins with what is heard from the stop on, at most 5 s.
    EXPECT_TRUE(r.listening());
    EXPECT_EQ(r.marker(), PreRecord::kMarker);
    r.run(2000);
    r.record();
    r.run(1000);
    r.stop();
    ASSERT_EQ(r.files().size(), 2);
    EXPECT_DOUBLE_EQ(r.secondsIn(r.files()[1]), 3.0);
}

TEST(PreRecord, WithTheOptionOffTheFileStartsAtRecordAndNothingIsHeardBefore) {
    PreRecordRig r({});
    EXPECT_FALSE(r.sim.record->IsRunning());
    EXPECT_EQ(r.marker(), QString());
    r.run(3000);
    r.record();
    r.run(1000);
    r.stop();
    ASSERT_EQ(r.files().size(), 1);
    EXPECT_DOUBLE_EQ(r.secondsIn(r.files()[0]), 1.0);
    EXPECT_FALSE(r.sim.record->IsRunning());
}

TEST(PreRecord, TheChoicesInOptionsTurnItOnAndOffAndAChangedInputOrFormatStartsAfresh) {
    PreRecordRig r({});
    auto* box = r.app->options().findChild<QCheckBox*>(QStringLiteral("chkPreRecord"));
    auto* seconds = r.app->options().findChild<QComboBox*>(QStringLiteral("cmbPreRecordSec"));
    ASSERT_TRUE(box && seconds);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(seconds->isEnabled());
    EXPECT_EQ(seconds->currentText(), QStringLiteral("5"));

    box->click();
    EXPECT_TRUE(r.listening());
    EXPECT_EQ(r.memoryStore.values.value("PreRecordSec"), QStringLiteral("5")); // kept at once
    PreRecordRig::pick(seconds, 1);                                             // 2 s
    EXPECT_EQ(r.state().PreRecordSec, 2);
    EXPECT_EQ(r.memoryStore.values.value("PreRecordSec"), QStringLiteral("2"));
    r.run(3000);
    EXPECT_LE(r.sim.record->heldFrames(), 2000 + 100);

    // Another input: what was heard through the old one is forgotten.
    auto* inputs = r.app->options().findChild<QComboBox*>(QStringLiteral("cboInputSources"));
    ASSERT_TRUE(inputs);
    const int starts = r.sim.record->startCount();
    PreRecordRig::pick(inputs, 1);
    EXPECT_EQ(r.sim.record->startCount(), starts + 1);
    EXPECT_EQ(r.sim.record->heldFrames(), 0);
    r.run(500);
    r.record();
    r.run(1000);
    r.stop();
    ASSERT_EQ(r.files().size(), 1);
    EXPECT_DOUBLE_EQ(r.secondsIn(r.files()[0]), 1.5);

    // Another format (WAV's own rate): heard afresh in it.
    r.run(1000);
    auto* wav = r.app->options().findChild<QRadioButton*>(QStringLiteral("optWAV"));
    ASSERT_TRUE(wav);
    const int startsBeforeWav = r.sim.record->startCount();
    wav->click();
    EXPECT_EQ(r.sim.record->startCount(), startsBeforeWav + 1);
    EXPECT_EQ(r.sim.record->heldFrames(), 0);
    EXPECT_TRUE(r.listening());

    // Off: nothing is heard, and the memory goes.
    box->click();
    EXPECT_EQ(r.state().PreRecordSec, 0);
    EXPECT_FALSE(r.sim.record->IsRunning());
    EXPECT_EQ(r.sim.record->heldFrames(), 0);
    EXPECT_EQ(r.marker(), QString());
    EXPECT_EQ(r.memoryStore.values.value("PreRecordSec"), QStringLiteral("0"));
}

// The server takes the capture that listens a moment after it is asked for, or refuses it:
// a refusal hides the marker and is not tried again and again; the next change tries again.
TEST(PreRecord, AListeningTheServerRefusesLaterIsGivenUpUntilTheNextChange) {
    PreRecordRig r({{"PreRecordSec", "5"}});
    r.sim.record->startAfterPeriods = 2;
    r.sim.record->startRefusal = EngineError::kDeviceFailed;
    r.sim.record->Stop(); // as another user of the card would
    r.app->preRecord().refresh();
    const int starts = r.sim.record->startCount();
    EXPECT_EQ(r.marker(), PreRecord::kMarker);
    r.run(5000);
    EXPECT_FALSE(r.listening());
    EXPECT_EQ(r.marker(), QString());
    EXPECT_EQ(r.sim.record->startCount(), starts);
    EXPECT_TRUE(r.messages.shown.empty()); // Record says what is wrong, when it comes

    // Taken this time, and Record pressed before the server answered: the file begins where
    // the server did.
    r.sim.record->startRefusal = EngineError::kNone;
    r.app->preRecord().refresh();
    EXPECT_EQ(r.sim.record->startCount(), starts + 1);
    r.record();
    r.run(1000);
    r.stop();
    ASSERT_EQ(r.files().size(), 1);
    r.expectFrames(r.files()[0], 0, 800);
}
