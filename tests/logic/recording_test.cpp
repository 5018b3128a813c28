/*
 * Runs a whole recorder against a simulated sound card, file and encoder, and checks what a user
 * would notice: the window's texts and buttons, the messages shown and the files left on disk.
 * Stored options have to be in memoryStore before start(), which reads them, while the sim objects
 * are adjusted after start() and before the step they are meant to affect. Simulated time advances
 * as run() is called, so elapsed seconds, check times and file lengths can be compared exactly. A
 * test then reads the shared state(), the widgets and the output folder to see whether recorder,
 * length check and monitor agree.
 */
#include "RecordingRig.h"
#include "engine/capture/CapturePacing.h"
#include "options/RecordSettings.h"
#include "recording/LengthCheck.h"
#include "text/TextForms.h"
#include "ui/AudioDisplayWidget.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTime>

#include <tamlet/mavSlider.h>

#include <gtest/gtest.h>

using namespace sonvale;
using test::loudestLevel;
using test::Rig;

// Follows one recording on default options through its three phases: what Record sets up at once,
// what has changed after three seconds, and what Stop puts back. The other recording tests vary a
// single part of this sequence.
TEST(Recording, ARecordingRunsFromRecordToStop) {
    Rig r;
    r.start();
    EXPECT_EQ(r.state().mLenTotSec,
              RecordSettings::kUnlimitedSeconds); // "Unlimited" on a first run
    r.sim.record->setInputLevel(70, 70);
    r.record();
    EXPECT_TRUE(r.state().IsRecording);
    EXPECT_EQ(r.state().RecordKind, QStringLiteral("man"));
    EXPECT_TRUE(r.visible("asbRedOn"));
    EXPECT_FALSE(r.visible("asbRedOff"));
    EXPECT_FALSE(r.enabled("cmdRecMan"));
    EXPECT_FALSE(r.enabled("cmdPlay"));
    EXPECT_FALSE(r.enabled("cmdPlayOpen"));
    EXPECT_TRUE(r.lengthCheckTimer().isEnabled());
    EXPECT_EQ(r.text("lblFileName"), QStringLiteral("FreeTirel 12-13-2023_2;44;13_PM.mp3"));
    // The name is longer than its box: the box shows its start.
    EXPECT_EQ(r.window().findChild<QLineEdit*>("lblFileName")->cursorPosition(), 0);
    EXPECT_EQ(r.state().PlayPath, r.out() + QStringLiteral("FreeTirel 12-13-2023_2;44;13_PM.mp3"));
    EXPECT_EQ(r.sim.encoder->bitrateKbps(), 80);
    EXPECT_EQ(r.sim.encoder->channels(), 2);
    EXPECT_EQ(r.sim.file->encoder(), r.sim.encoder);
    // A hundredth of a second at a time reaches the file, so a crash loses little.
    EXPECT_EQ(r.sim.record->blockSize(), 441);

    r.run(3000);
    EXPECT_EQ(r.text("lblElapsedTime"), QStringLiteral("0:00:03"));
    // The size of the file when the shown second moved on: 2.6 s of 176 kB/s.
    EXPECT_TRUE(r.text("lblRecStatus").startsWith(QStringLiteral("0.44\n")));
    EXPECT_GT(dynamic_cast<const AudioDisplayWidget&>(r.window().display()).shownData().size(), 0u);
    // Stop has to undo each thing Record switched: the card, the check timer, the red light, the
    // buttons and the display, and it closes the file so that its length can be read back.
    r.stop();
    EXPECT_FALSE(r.state().IsRecording);
    EXPECT_FALSE(r.sim.record->running());
    EXPECT_FALSE(r.sim.record->running());
    EXPECT_FALSE(r.lengthCheckTimer().isEnabled());
    EXPECT_TRUE(r.visible("asbRedOff"));
    EXPECT_TRUE(r.enabled("cmdRecMan"));
    EXPECT_TRUE(r.enabled("cmdPlay"));
    EXPECT_TRUE(dynamic_cast<const AudioDisplayWidget&>(r.window().display()).shownData().empty());
    ASSERT_EQ(r.files().size(), 1);
    EXPECT_DOUBLE_EQ(r.secondsIn(r.files()[0]), 3.0);
    EXPECT_FALSE(r.sim.file->isOpen());
}

// Asking the disk for its free space is limited by time and by file growth, not by the number of
// length checks. The test counts the queries the simulated disk receives, first with resting
// checks and then with quick ones.
TEST(Recording, FreeSpaceIsAskedOnceASecondAndAtEachNewMegabyte) {
    Rig r;
    r.start();
    r.record();
    // Taken after Record, so that queries made while the recording was being set up are left out
    // of the count.
    const int before = r.disk.freeQueries;
    r.disk.free = qint64(100) * 1024 * 1024;
    r.run(1000);
    // The first check asks at once, so a change shows within a second.
    EXPECT_TRUE(r.text("lblRecStatus").endsWith(QStringLiteral("\n100.00")));
    // Seven checks over six seconds of a 176 kB/s file: the first asks, and each a second
    // after the last question.
    r.run(5000);
    // The checks fall at 0.2, 0.65, 1.65, 2.65, 3.65, 4.65 and 5.65 s. The one at 0.65 s comes
    // only 0.45 s after the first question and does not ask, which leaves six. The run ends before
    // a check could see the first megabyte, reached at 5.94 s, so growth adds no query here.
    EXPECT_EQ(r.disk.freeQueries - before, 6);
    r.stop();

    // The five quick checks a second before a length limit ask once.
    Rig limited;
    // With a limit of 8 s the quick checks start two seconds ahead of it, and the measured second
    // still ends before the stop, whose own work would disturb the count.
    limited.memoryStore.values = {
        {"mUnlimited", "False"}, {"mSpecify", "True"}, {"mRecordSec", "8"}};
    limited.start();
    limited.record();
    limited.run(6700); // quick checks from 6.65 s, which saw the megabyte of 5.94 s
    const int quick = limited.disk.freeQueries;
    limited.run(1000);
    // The check at 6.65 s asked last. Of those at 6.85, 7.05, 7.25, 7.45 and 7.65 s only the final
    // one is a full second later, so it alone asks.
    EXPECT_EQ(limited.disk.freeQueries - quick, 1);
    limited.stop();
}

// The number appended to a taken name counts on through the recordings of one run instead of
// starting again at 1. After FreeTirel-1 the next recording therefore gets FreeTirel-2, although
// the base name is what it finds taken.
TEST(Recording, NamesAreNumberedWhenTaken) {
    struct Case {
        const char* label;
        QStringList present;
        QStringList expected; // three recordings in one run
    };
    // The second case shows what happens when the numbered name is taken as well: number 1 gives
    // FreeTirel-1, which exists, so 2 is added to that name and gives FreeTirel-1-2. The recording
    // after it begins from the base name again, but with 3.
    const Case cases[] = {
        {"base name taken",
         {"FreeTirel.mp3"},
         {"FreeTirel-1.mp3", "FreeTirel-2.mp3", "FreeTirel-3.mp3"}},
        {"numbered name taken too",
         {"FreeTirel.mp3", "FreeTirel-1.mp3"},
         {"FreeTirel-1-2.mp3", "FreeTirel-3.mp3", "FreeTirel-4.mp3"}},
        {"nothing taken", {}, {"FreeTirel.mp3", "FreeTirel-1.mp3", "FreeTirel-2.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Rig r;
        // Without AddDT the name carries no date and time, so successive recordings really do
        // collide.
        r.memoryStore.values = {{"AddDT", "False"}};
        r.start();
        // Opening a QFile for writing creates the file but not its folder, so the folder has to
        // exist before the names can be occupied.
        QDir().mkpath(r.out());
        for (const QString& name : c.present)
            QFile(r.out() + name).open(QIODevice::WriteOnly);
        QStringList made;
        for (int i = 0; i < 3; ++i) {
            r.record();
            // Read while the recording runs, because the name is settled by Record and the next
            // round replaces it.
            made << r.state().RecordFileName;
            r.run(1000);
            r.stop();
        }
        EXPECT_EQ(made, c.expected);
    }

    // A folder whose name has a dot keeps the number in the file name.
    Rig dotted;
    dotted.memoryStore.values = {{"AddDT", "False"},
                                 {"OutLoc", dotted.folder.path() + "/radio.shows/"}};
    dotted.start();
    // The chosen folder must exist before Record, which refuses a chosen location it cannot find.
    QDir().mkpath(dotted.folder.path() + "/radio.shows");
    QFile(dotted.folder.path() + "/radio.shows/FreeTirel.mp3").open(QIODevice::WriteOnly);
    dotted.record();
    // Numbering at the first dot of the whole path would give radio-1.shows here, a folder that
    // does not exist.
    EXPECT_EQ(dotted.state().RecordPath, dotted.folder.path() + "/radio.shows/FreeTirel-1.mp3");
    dotted.stop();
    EXPECT_TRUE(QFileInfo::exists(dotted.folder.path() + "/radio.shows/FreeTirel-1.mp3"));

    // So does a name with dots of its own: the number goes before the extension only.
    Rig versioned;
    versioned.memoryStore.values = {{"AddDT", "False"}, {"OutFileName", "Talk v2.0"}};
    versioned.start();
    QStringList made;
    for (int i = 0; i < 3; ++i) {
        versioned.record();
        made << versioned.state().RecordFileName;
        versioned.run(500);
        versioned.stop();
    }
    // Treating everything after the first dot as the extension would turn the second name into
    // Talk v2-1.0.mp3.
    EXPECT_EQ(made, QStringList({"Talk v2.0.mp3", "Talk v2.0-1.mp3", "Talk v2.0-2.mp3"}));
}

// Record either refuses with one message and stays idle, or repairs the setting and goes on. A
// length of zero and a missing chosen folder are refused; a blank name and a missing default
// folder are repaired.
TEST(Recording, RecordRefusesOrFixesWhatIsMissing) {
    {
        SCOPED_TRACE("manual length 0");
        Rig r;
        // A specified length is selected but no hours, minutes or seconds are stored, so the
        // length comes to 0.
        r.memoryStore.values = {{"mUnlimited", "False"}, {"mSpecify", "True"}};
        r.start();
        r.record();
        ASSERT_EQ(r.messages.shown.size(), 1u);
        EXPECT_EQ(r.messages.shown[0].title, QStringLiteral("Error!"));
        EXPECT_EQ(r.messages.shown[0].text,
                  QStringLiteral("Manual recording time length is set to 0.\nClick Options to "
                                 "increase the time\nor select Unlimited."));
        EXPECT_FALSE(r.state().IsRecording);
    }
    {
        SCOPED_TRACE("blank base name");
        Rig r;
        r.memoryStore.values = {{"OutFileName", ""}, {"AddDT", "False"}};
        r.start();
        r.record();
        EXPECT_TRUE(r.state().IsRecording);
        EXPECT_EQ(r.state().RecordFileName, QStringLiteral("FreeTirel.mp3"));
        // The repaired name is written back to the Options field too, so that the field and the
        // file agree.
        EXPECT_EQ(r.app->options().findChild<QLineEdit*>("txtOutFile")->text(), "FreeTirel");
        ASSERT_EQ(r.messages.shown.size(), 1u);
        EXPECT_EQ(r.messages.shown[0].text,
                  QStringLiteral("Output filename is blank. 'FreeTirel'  was automatically set "
                                 "as filename.\n\nYou can click Options to enter a different "
                                 "filename for future recordings."));
    }
    {
        SCOPED_TRACE("chosen folder gone");
        Rig r;
        r.memoryStore.values = {{"OutLoc", "/nonexistent/shows/"}};
        r.start();
        r.record();
        ASSERT_EQ(r.messages.shown.size(), 1u);
        EXPECT_EQ(r.messages.shown[0].title, QStringLiteral("Output location not found!"));
        // The folder stands on the second line of the message, without the trailing slash it was
        // stored with.
        EXPECT_EQ(r.messages.shown[0].text.split('\n')[1], QStringLiteral("/nonexistent/shows"));
        EXPECT_FALSE(r.state().IsRecording);
        EXPECT_TRUE(r.enabled("cmdRecMan"));
    }
    {
        SCOPED_TRACE("default folder deleted while running: made again");
        Rig r;
        r.start();
        // Removed after start(), so it is Record that has to make the folder again. No message
        // appears, unlike for a folder the user chose.
        QDir(r.out()).removeRecursively();
        r.record();
        EXPECT_TRUE(QFileInfo(r.out()).isDir());
        EXPECT_TRUE(r.messages.shown.empty());
    }
}

// The stored rate is in bits per second and becomes kbps for the encoder, 32000 giving 32. A rate
// outside the nine known ones, or variable bitrate, leaves the encoder at 128.
TEST(Recording, EncoderFollowsTheQualitySettings) {
    struct Case {
        const char* rate;
        const char* channels;
        const char* vbr;
        bool constant;
        int kbps;
        int expectedChannels;
    };
    const Case cases[] = {
        {"32000", "1", "False", true, 32, 1},
        {"8000", "2", "False", true, 8, 2},
        {"44100", "2", "False", true, 128, 2}, // not one of the nine: no bitrate call
        {"80000", "2", "True", false, 128, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        Rig r;
        r.memoryStore.values = {{"MP3rate", c.rate},
                                {"MP3chan", c.channels},
                                {"MP3useVbr", c.vbr},
                                {"MP3vbrQual", "2"}};
        r.start();
        r.record();
        EXPECT_EQ(r.sim.encoder->constantBitrate(), c.constant);
        EXPECT_EQ(r.sim.encoder->bitrateKbps(), c.kbps);
        EXPECT_EQ(r.sim.encoder->channels(), c.expectedChannels);
        EXPECT_EQ(r.sim.encoder->paramA(), 2);
        EXPECT_EQ(r.sim.encoder->paramB(), 0);
        // The quality is compared only for variable bitrate; with a constant one the test makes no
        // claim about it.
        if (!c.constant) {
            EXPECT_EQ(r.sim.encoder->vbrQuality(), 2);
        }
        // The card has to capture as many channels as the encoder takes, or the encoder would read
        // the frames wrongly.
        EXPECT_EQ(r.sim.record->format().channels, c.expectedChannels);
    }
}

// Pauses by calling the recorder directly and resumes through the accelerator's button, so both
// ways must reach the same toggle.
TEST(Recording, PauseDropsBlocksAndStopsTheCount) {
    Rig r;
    r.start();
    r.record();
    r.run(5000);
    r.app->recorder().cmdPause_Click();
    EXPECT_TRUE(r.state().IsPaused);
    const QString shown = r.text("lblElapsedTime");
    const QString status = r.text("lblRecStatus");
    r.run(10000);
    // Ten seconds of sound arrive during the pause. Neither the elapsed time nor the size and free
    // space text may move, since both describe what is in the file.
    EXPECT_EQ(r.text("lblElapsedTime"), shown);
    EXPECT_EQ(r.text("lblRecStatus"), status);
    r.window().findChild<QAbstractButton*>("cmdPauseInvis")->click(); // Alt+P
    EXPECT_FALSE(r.state().IsPaused);
    r.run(5000);
    r.stop();
    // 20 s of wall-clock time, 10 s of them paused.
    EXPECT_NEAR(r.secondsIn(r.files()[0]), 10.0, 1.0);
    EXPECT_EQ(r.state().TotalSeconds, 10);
}

// One hour is stored as the manual length, and the recording has to end by itself with a file of
// exactly 3600 s, however late after the limit the check that ends it comes.
TEST(Recording, ManualLengthStopsAtTheSetLength) {
    Rig r;
    r.memoryStore.values = {{"mUnlimited", "False"}, {"mSpecify", "True"}, {"mRecordHrs", "1"}};
    r.start();
    // The rate is in frames per second. It is set before Record so that the whole file is written
    // and measured at the same rate.
    r.sim.file->rate = 1000; // small files for a long recording
    EXPECT_EQ(r.text("lblMlength"), QStringLiteral("1:00:00"));
    r.record();
    // The limit held in the state is one second above the set 3600 s, yet the sound is still cut
    // at 3600 s, as the checks below confirm. Code that reads this field must not take it for the
    // length of the file.
    EXPECT_EQ(r.state().LengthLimitSec, 3601);
    // Stops 200 ms short of the hour, to show that the recording does not end early.
    r.run(3600 * 1000 - 200);
    EXPECT_TRUE(r.state().IsRecording);
    r.run(200 + LengthCheck::kIntervalMs); // the first quick check past the limit
    EXPECT_FALSE(r.state().IsRecording);
    EXPECT_EQ(r.state().TotalSeconds, 3600);
    EXPECT_EQ(r.text("lblElapsedTime"), QStringLiteral("1:00:00"));
    EXPECT_DOUBLE_EQ(r.secondsIn(r.files()[0]), 3600.0);
    EXPECT_FALSE(r.app->scheduleTimers().firedIn().isValid());
    EXPECT_EQ(r.files().size(), 1);
}

TEST(Recording, ElapsedHoursAreNotLimitedToTwoDigits) {
    struct Case {
        // 64 bits are needed: the second case is 4,442,398 s, or 4,442,398,000 ms, which no 32-bit
        // integer holds. The 1000LL factor below makes the multiplication itself 64 bits wide.
        qint64 alreadyMs; // sound the file holds before this test's second of it
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {(99 * 3600 + 59 * 60 + 58) * 1000LL, "99:59:59", "100:00:00"},
        {(1233 * 3600 + 59 * 60 + 58) * 1000LL, "1,233:59:59", "1,234:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        Rig r;
        r.start();
        r.sim.file->rate = 1000;
        // The extra time is added to the duration the simulated file reports, so one second of
        // real sound on top of 99:59:58 shows 99:59:59 and the next brings the third digit. From a
        // thousand hours on, the hours are grouped with a comma.
        r.sim.file->extraDurationMs = c.alreadyMs;
        r.record();
        r.run(1000);
        EXPECT_EQ(r.text("lblElapsedTime"), QString::fromLatin1(c.before));
        r.run(1000);
        EXPECT_EQ(r.text("lblElapsedTime"), QString::fromLatin1(c.after));
    }
}

// A split closes the file at a length or size and goes on in a new one, while the manual length
// ends the whole recording. The cases cover both kinds of split, a manual length that comes first,
// and settings under which no split may happen.
TEST(Recording, SplitsByLengthAndSize) {
    {
        SCOPED_TRACE("custom length of 1 minute, named by each file's start");
        Rig r;
        r.memoryStore.values = {{"LimitLenSize", "1"}, {"OptLimitIndex", "4"}, {"CustMin", "1"}};
        r.start();
        r.sim.file->rate = 1000;
        r.record();
        // 210 s make three full minutes and a remainder of 30 s, hence four files.
        r.run(3 * 60 * 1000 + 30 * 1000);
        r.stop();
        const QStringList files = r.files();
        ASSERT_EQ(files.size(), 4);
        // A file holds exactly a minute; the next file starts then and is named by that
        // moment.
        EXPECT_EQ(files[0], QStringLiteral("FreeTirel 12-13-2023_2;44;13_PM.mp3"));
        EXPECT_EQ(files[1], QStringLiteral("FreeTirel 12-13-2023_2;45;13_PM.mp3"));
        EXPECT_EQ(files[2], QStringLiteral("FreeTirel 12-13-2023_2;46;13_PM.mp3"));
        EXPECT_EQ(files[3], QStringLiteral("FreeTirel 12-13-2023_2;47;13_PM.mp3"));
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(r.secondsIn(files[i]), 60.0) << qPrintable(files[i]);
        EXPECT_DOUBLE_EQ(r.secondsIn(files[3]), 30.0);
        EXPECT_EQ(r.state().TotalSeconds, 210); // counted across all files
    }
    {
        SCOPED_TRACE("custom size of 2 MB");
        Rig r;
        r.memoryStore.values = {
            {"LimitLenSize", "1"}, {"OptLimitIndex", "5"}, {"CustMB", "2"}, {"AddDT", "False"}};
        r.start();
        r.record();
        // 2 MB are 2,097,152 bytes, or about 11.9 s at 176,400 bytes a second, so 40 s fill three
        // files and begin a fourth.
        r.run(40 * 1000);
        r.stop();
        const QStringList files = r.files();
        // The unnumbered name comes last because the list is sorted and a hyphen sorts before a
        // dot.
        EXPECT_EQ(files, QStringList({"FreeTirel-1.mp3", "FreeTirel-2.mp3", "FreeTirel-3.mp3",
                                      "FreeTirel.mp3"}));
        for (const QString& name :
             {QStringLiteral("FreeTirel.mp3"), QStringLiteral("FreeTirel-1.mp3"),
              QStringLiteral("FreeTirel-2.mp3")}) {
            // A size limit is noticed by a check, not cut at an exact byte, so a file may run over
            // by less than two seconds of sound but may never fall short. The last file,
            // FreeTirel-3, holds only the remainder and is left out.
            EXPECT_GE(r.sizeOf(name), 2 * 1024 * 1024) << qPrintable(name);
            EXPECT_LT(r.sizeOf(name), 2 * 1024 * 1024 + 2 * 176400) << qPrintable(name);
        }
    }
    {
        SCOPED_TRACE("manual 0:00:10 with a 1-minute split: stops, no split");
        Rig r;
        r.memoryStore.values = {{"LimitLenSize", "1"}, {"OptLimitIndex", "4"},
                                {"CustMin", "1"},      {"mUnlimited", "False"},
                                {"mSpecify", "True"},  {"mRecordSec", "10"}};
        r.start();
        r.record();
        // Five seconds past the manual limit and well before the one-minute split, so only the
        // first of the two can have acted.
        r.run(15 * 1000);
        EXPECT_FALSE(r.state().IsRecording);
        EXPECT_EQ(r.files().size(), 1);
        EXPECT_NEAR(r.secondsIn(r.files()[0]), 11.0, 1.0);
    }
    for (const auto& [label, values] : std::vector<std::pair<const char*, QMap<QString, QString>>>{
             {"split switched off",
              {{"LimitLenSize", "0"}, {"OptLimitIndex", "4"}, {"CustMin", "1"}}},
             {"custom minutes 0 means no split",
              {{"LimitLenSize", "1"}, {"OptLimitIndex", "4"}, {"CustMin", "0"}}},
             {"custom MB 0 means no split",
              {{"LimitLenSize", "1"}, {"OptLimitIndex", "5"}, {"CustMB", "0"}}},
         }) {
        SCOPED_TRACE(label);
        Rig r;
        r.memoryStore.values = values;
        r.start();
        r.sim.file->rate = 1000;
        r.record();
        // Long enough to pass two one-minute marks: an active split would leave three files. A
        // limit of 0 taken literally would be reached at the very first check.
        r.run(150 * 1000);
        r.stop();
        EXPECT_EQ(r.files().size(), 1);
    }
}

// While the level is being set, the volume moves by 500 at a time, up for quiet input and down for
// loud, and a step that would leave the range 0 to 65535 is not taken at all rather than
// shortened. From 32768, 65 steps down reach 268, where another would go below zero; 65 steps up
// reach 65268, where another would pass the top.
TEST(Monitor, AutoLevelStepsTheRecordVolumeTowardsTarget) {
    struct Case {
        const char* label;
        int storedVolume;
        int inputLevel;
        bool preview;
        int expectedVolume;
        bool expectedDone;
    };
    const Case cases[] = {
        {"quiet input climbs and stays", 32768, 20, false, 32768 + 65 * 500, false},
        {"at the top already: no step over it", 65036, 20, false, 65036, false},
        {"loud input falls", 32768, 91, false, 268, false},
        {"one step below the top: up to the top", 65035, 20, false, 65535, false},
        {"exactly one step: down to nothing", 500, 91, false, 0, false},
        {"less than one step: no step under nothing", 499, 91, false, 499, false},
        {"level 80 at once: no step", 32768, 80, false, 32768, true},
        {"preview never changes it", 32768, 20, true, 32768, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Rig r;
        // FirstRun has to be False: a first start takes over the volume the input already has and
        // would ignore the stored RecVol.
        r.memoryStore.values = {{"PreviewLvl", c.preview ? "True" : "False"},
                                {"FirstRun", "False"},
                                {"RecVol", QString::number(c.storedVolume)}};
        r.start();
        r.sim.record->setInputLevel(c.inputLevel, c.inputLevel);
        r.app->monitor().cmdGo_Click();
        // More ticks than the 65 steps the longest case needs, so the volume has come to rest. The
        // simulated level does not react to the volume, which is why quiet input keeps climbing to
        // the end of the range.
        r.run(100 * capture::kTimerPeriodMs); // a hundred ticks
        EXPECT_EQ(r.app->options().recordVolume(), c.expectedVolume);
        EXPECT_EQ(r.state().RecVol, c.expectedVolume);
        EXPECT_EQ(r.sim.record->SourceVolume(), c.expectedVolume); // reached the engine
        EXPECT_EQ(r.state().LevelSetDone, c.expectedDone);
        EXPECT_EQ(r.app->options().levelMeter().Value(), c.inputLevel);
    }
    EXPECT_EQ(RecordMonitor::meanLevel(80, 81), 80); // 80.5 to the even neighbour
    // 81.5 goes up to 82 while 80.5 above goes down to 80, so always rounding halves one way would
    // fail one of the two.
    EXPECT_EQ(RecordMonitor::meanLevel(81, 82), 82);
}

// Checks the path from the card's Timer signal to the meter in Options and the display in the
// window, both of which must show the new level within 100 ms of a change.
TEST(Monitor, TheMeterAndTheDisplayFollowTheSoundAtLeastTenTimesASecond) {
    Rig r;
    r.start();
    int ticks = 0;
    QObject::connect(r.sim.record, &AudioRecord::Timer, [&ticks] { ++ticks; });
    auto& display = dynamic_cast<const AudioDisplayWidget&>(r.window().display());
    r.sim.record->setInputLevel(40, 40);
    r.record();
    r.run(1000);
    EXPECT_GE(ticks, 10);
    // Each tenth of a second brings the sound's new level and shape to the meter and display.
    for (const int level : {80, 30, 60}) {
        SCOPED_TRACE(level);
        r.sim.record->setInputLevel(level, level);
        r.run(100);
        EXPECT_EQ(r.app->options().levelMeter().Value(), level);
        ASSERT_FALSE(display.shownData().empty());
        // Takes the loudest sample shown and measures it as two bytes of 16-bit sound. When the
        // level falls from 80 to 30, this also proves that the louder samples of before have left
        // the display.
        const auto peak = *std::max_element(display.shownData().begin(), display.shownData().end());
        EXPECT_EQ(loudestLevel(QByteArray(reinterpret_cast<const char*>(&peak), 2)), level);
    }
    r.stop();
}

// The card's ticks slow down when the window is hidden, unless something needs to count them.
// Splitting at silence does, since it waits for a number of stalled ticks, and so it keeps the
// quick rate.
TEST(Monitor, NobodyWatchingWakesTheWindowOnceASecondAndTheLimitsStillComeOnTime) {
    struct Case {
        const char* label;
        bool soundActivation;
        bool splitAtSilence;
        int ticksInThreeSecondsHidden;
    };
    const Case cases[] = {
        {"display and meter only: once a second", false, true, 3},
        {"a silence split counts ticks: ten a second", true, true, 30},
        {"sound activation that only drops the silence: once a second", true, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Rig r;
        r.memoryStore.values = {{"UseSoundActiv", c.soundActivation ? "1" : "0"}};
        r.start();
        // Set after start(), because each start begins with this choice switched on whatever was
        // stored.
        r.state().CrNewFile = c.splitAtSilence; // the options' choice of this session
        int ticks = 0;
        QObject::connect(r.sim.record, &AudioRecord::Timer, [&ticks] { ++ticks; });
        r.sim.record->setInputLevel(60, 60);
        r.record();
        r.run(1000);
        r.window().hide();
        r.run(1000); // the first slow tick comes a second after the last quick one
        ticks = 0;
        r.run(3000);
        EXPECT_EQ(ticks, c.ticksInThreeSecondsHidden);
        r.window().show();
        // Lets the change back to quick ticks settle before counting, as was done for the slow
        // ones.
        r.run(1000);
        ticks = 0;
        r.run(1000);
        EXPECT_EQ(ticks, 10);
        r.stop();
    }
}

// The check moves the elapsed time on just after each second and rests in between, whether
// the window is seen or not; it quickens only when a limit is near, so the stop still comes
// at the first quick check past the limit.
TEST(Recording, TheLengthCheckComesOnceASecondAndQuickensBeforeALimit) {
    for (const bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "minimised" : "on the screen");
        Rig r;
        r.memoryStore.values = {
            {"mUnlimited", "False"}, {"mSpecify", "True"}, {"mRecordSec", "10"}};
        r.start();
        test::ManualTimer& timer = r.lengthCheckTimer();
        r.record();
        if (minimised)
            r.window().setWindowState(Qt::WindowMinimized);
        std::vector<int> checkedAt;
        // The capture copies the timer's own handler before the assignment replaces it, so the
        // wrapper can note the time and then do the real check. The time is noted first because
        // the check may end the recording. The wrapping comes after start(), once the handler is
        // in place.
        timer.onTimeout = [&, check = timer.onTimeout] {
            checkedAt.push_back(r.elapsedMs);
            check();
        };
        int lateMs = 0;
        int longestLateMs = 0;
        // The 20 s bound ends the loop should the limit of 10 s fail to stop the recording.
        while (r.state().IsRecording && r.elapsedMs < 20000) {
            r.run(50);
            if (!r.state().IsRecording)
                break;
            const int shown = QTime::fromString(r.text("lblElapsedTime"), QStringLiteral("h:mm:ss"))
                                  .msecsSinceStartOfDay() /
                              1000;
            // Adds up how long the shown second has differed from the file's, in steps of 50 ms,
            // and starts again at 0 as soon as they agree. The longest such stretch is the delay a
            // user could see.
            lateMs = shown == wholeSeconds(r.sim.file->Duration()) ? 0 : lateMs + 50;
            longestLateMs = std::max(longestLateMs, lateMs);
        }
        // The shown second trails the sound by at most the wait for its fragment.
        EXPECT_LE(longestLateMs, LengthCheck::kArrivalMarginMs + 50);
        // A quick first check, then one a second, a fragment's wait after each half second
        // of sound (the shown second is the nearest; the simulated file trails the clock by
        // 50 ms), until the limit is two seconds away: then quick ones, the first past the
        // limit stopping the recording.
        const std::vector<int> resting = {200, 650, 1650, 2650, 3650, 4650, 5650, 6650, 7650, 8650};
        // Must end the test if there are too few checks, since the range built below would
        // otherwise run past the end of checkedAt.
        ASSERT_GT(checkedAt.size(), resting.size());
        EXPECT_EQ(std::vector<int>(checkedAt.begin(), checkedAt.begin() + resting.size()), resting);
        for (std::size_t i = resting.size(); i < checkedAt.size(); ++i)
            EXPECT_EQ(checkedAt[i] - checkedAt[i - 1], LengthCheck::kIntervalMs) << i;
        EXPECT_GE(checkedAt.back(), 10000);
        // From 8650 ms the quick checks go on every 200 ms and the first past the limit is at
        // 10050 ms. The file still holds exactly 10 s, because the surplus sound is cut off.
        EXPECT_LT(checkedAt.back(), 10000 + LengthCheck::kIntervalMs);
        EXPECT_DOUBLE_EQ(r.secondsIn(r.files()[0]), 10.0);
    }
}

// A second click while the card already runs must not start it again, and during playback a click
// must not start it at all.
TEST(Monitor, PreviewStartsTheRecorderOnceAndNotDuringPlayback) {
    Rig r;
    r.start();
    r.app->monitor().cmdPreview_Click();
    r.app->monitor().cmdPreview_Click();
    EXPECT_EQ(r.sim.record->startCount(), 1);
    // Preview counts the level as set from the outset, whereas cmdGo_Click above leaves this false
    // until the input reaches the target.
    EXPECT_TRUE(r.state().LevelSetDone);
    EXPECT_TRUE(r.sim.record->running());

    Rig playing;
    playing.start();
    // Only the flag is set and nothing is really played: the flag is what keeps Preview from
    // starting the card.
    playing.state().IsPlaying = true;
    playing.app->monitor().cmdPreview_Click();
    EXPECT_EQ(playing.sim.record->startCount(), 0);
    EXPECT_FALSE(playing.sim.record->running());
}

// The same two sounds with a silence between them are recorded under both choices. Their levels,
// 60 and 85, serve as marks: the loudest sample in a file tells which sound it received.
TEST(Monitor, SoundActivatedSplitMakesANewFileForTheNextSound) {
    for (const bool newFile : {true, false}) {
        SCOPED_TRACE(newFile ? "Create new file" : "Remove silence");
        Rig r;
        r.memoryStore.values = {{"UseSoundActiv", "1"},
                                {"AttackDB", "-40"},
                                {"ReleaseDB", "-40"},
                                {"ReleaseMS", "1"},
                                {"AddDT", "False"}};
        r.start();
        // Every start begins with "Create new file"; "Remove silence" is chosen in Options.
        if (!newFile)
            r.app->settings().controls().setOption(OptionsControl::optSilRemvSil, true);
        ASSERT_EQ(r.state().CrNewFile, newFile);
        r.sim.record->setInputLevel(60, 60);
        r.record();
        r.run(2000); // sound
        r.sim.record->setInputLevel(0, 0);
        r.run(100);                          // the release time: capture holds after it
        r.run(36 * capture::kTimerPeriodMs); // 36 silent ticks
        r.run(5000);                         // a long silence makes no further file
        r.sim.record->setInputLevel(85, 85); // the second sound
        r.run(2000);
        r.stop();
        const QStringList files = r.files();
        if (newFile) {
            ASSERT_EQ(files.size(), 2);
            EXPECT_EQ(loudestLevel(r.bytesOf("FreeTirel.mp3")), 60);
            EXPECT_EQ(loudestLevel(r.bytesOf("FreeTirel-1.mp3")), 85);
        } else {
            ASSERT_EQ(files.size(), 1);
            // Both sounds are in this one file, so its loudest level is that of the second.
            EXPECT_EQ(loudestLevel(r.bytesOf("FreeTirel.mp3")), 85);
        }
    }
}

// Failures before any sound, at creation or at the start of the card, must leave the program idle
// with no recording behind. Failures later on keep what was written. Each is reported in exactly
// one message.
TEST(Recording, FailuresEndTheRecordingCleanly) {
    {
        SCOPED_TRACE("file cannot be created");
        Rig r;
        r.start();
        // Set after start() and before Record, so the failure strikes the creation of the
        // recording's own file.
        r.sim.file->failCreate = true;
        r.record();
        ASSERT_EQ(r.messages.shown.size(), 1u);
        EXPECT_EQ(r.messages.shown[0].title, QStringLiteral("File creation error"));
        EXPECT_EQ(r.messages.shown[0].text, QStringLiteral("Recording error number: -1"));
        EXPECT_FALSE(r.state().IsRecording);
        EXPECT_FALSE(r.lengthCheckTimer().isEnabled());
        EXPECT_TRUE(r.enabled("cmdRecMan"));
        EXPECT_TRUE(r.visible("asbRedOff"));
    }
    {
        SCOPED_TRACE("recorder cannot start");
        Rig r;
        r.start();
        r.sim.record->startError = EngineError::kDeviceFailed;
        r.record();
        ASSERT_EQ(r.messages.shown.size(), 1u);
        EXPECT_EQ(r.messages.shown[0].title, QStringLiteral("Start device error"));
        EXPECT_TRUE(r.messages.shown[0].text.startsWith(
            QStringLiteral("The recording could not start: the recording device refused")))
            << r.messages.shown[0].text.toStdString();
        EXPECT_FALSE(r.state().IsRecording);
        EXPECT_FALSE(r.sim.record->running());
        EXPECT_FALSE(r.sim.file->isOpen());
        EXPECT_TRUE(r.files().isEmpty()); // no empty recording left behind
    }
    {
        SCOPED_TRACE("disk full while recording");
        Rig r;
        r.start();
        r.record();
        r.run(3000);
        r.sim.file->failWrites = true;
        r.run(2000);
        EXPECT_FALSE(r.state().IsRecording);
        ASSERT_EQ(r.messages.shown.size(), 1u);
        EXPECT_EQ(r.messages.shown[0].title, QStringLiteral("Recording stopped"));
        EXPECT_TRUE(r.messages.shown[0].text.contains(r.state().RecordPath));
        // The writes fail from 3 s on, and the two seconds that follow must neither lengthen the
        // file nor damage what it holds.
        EXPECT_DOUBLE_EQ(r.secondsIn(r.files()[0]), 3.0); // what was written stays
    }
    {
        SCOPED_TRACE("device unplugged while recording");
        Rig r;
        r.start();
        r.record();
        r.run(2000);
        r.sim.record->failCapture(EngineError::kServerGone);
        // No run() comes between the failure and this check: the recording has ended by the time
        // failCapture returns.
        EXPECT_FALSE(r.state().IsRecording);
        ASSERT_EQ(r.messages.shown.size(), 1u);
        EXPECT_EQ(r.messages.shown[0].title, QStringLiteral("Recording stopped"));
        EXPECT_DOUBLE_EQ(r.secondsIn(r.files()[0]), 2.0);
    }
}

// The accelerators work through buttons of their own, which have to be enabled and disabled
// together with the visible ones.
TEST(Recording, AcceleratorsFollowTheButtonStates) {
    Rig r;
    r.start();
    auto press = [&](const char* name) {
        // A click made from code is ignored by a disabled button just as a user's is, which the
        // second press of cmdRecInvis relies on.
        r.window().findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
    };
    press("cmdRecInvis"); // Alt+R
    EXPECT_TRUE(r.state().IsRecording);
    const QString first = r.state().RecordPath;
    r.run(1000);
    press("cmdRecInvis"); // disabled while recording: nothing
    EXPECT_EQ(r.state().RecordPath, first);
    // An unchanged path alone would not rule out a file created again under the same name, so the
    // creations are counted as well.
    EXPECT_EQ(r.sim.file->createCount, 1);
    press("cmdStopInvis"); // Alt+S
    EXPECT_FALSE(r.state().IsRecording);
    // Stop while idle only resets the position slider, announcing it.
    auto* slider = r.window().findChild<tamlet::mavSlider*>("mavSlider1");
    int changes = 0;
    QObject::connect(slider, &tamlet::mavSlider::ValueChanged, [&] { ++changes; });
    press("cmdStopInvis");
    // One press gives two announcements and leaves the slider at 0, so a listener has to cope with
    // being called twice for a single reset.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(slider->Value(), 0);
}
