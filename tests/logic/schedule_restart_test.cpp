#include "ScheduleRig.h"
#include "schedule/ScheduleModel.h"
#include "state/SettingsStore.h"

#include <gtest/gtest.h>

using namespace sonvale;
using test::ScheduleRig;

namespace {

const QDate kWednesday(2023, 12, 13); // the fake clock's first day

QDateTime at(const QDate& day, int hour, int minute) {
    return QDateTime(day, QTime(hour, minute));
}

// A recorder on a real settings file, started, ended and started again.
struct FileRig : ScheduleRig {
    const QString ini = folder.path() + QStringLiteral("/sonvale.ini");
    std::unique_ptr<IniSettingsBackend> file;

    void startOnFile() {
        file = std::make_unique<IniSettingsBackend>(ini);
        store = file.get();
        start();
        sim.file->rate = 1000; // small files
    }
    // Gone without the exit's writing (a crash, say), unless the test wrote it.
    void end() {
        app.reset();
        file.reset();
    }
};

} // namespace

// Set, OK, quit, start again: on the real settings file.
TEST(ScheduleRestart, AnArmedScheduleOutlivesTheRestartUnlessItsOnceHasPassed) {
    const struct {
        const char* name;
        void (Schedule::*repetition)();
        const char* date;
        int hour;
        const char* amPm;
        bool stillArmed;
        const char* status;
    } cases[] = {
        {"daily", &Schedule::optRecDaily_Click, "", 7, "PM", true, "Auto: Daily, 7:05 PM, 0:01"},
        {"once, later today", &Schedule::optRecOnce_Click, "12/14/2023", 7, "PM", true,
         "Auto: 12/14/2023, 7:05 PM, 0:01"},
        {"once, date gone", &Schedule::optRecOnce_Click, "12/13/2023", 7, "PM", false,
         "Auto - not scheduled"},
        {"once, today but its time gone", &Schedule::optRecOnce_Click, "12/14/2023", 8, "AM", false,
         "Auto - not scheduled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileRig r;
        r.startOnFile();
        (r.schedule().*c.repetition)();
        r.state().StartDate = QStringLiteral("12/13/2023");
        r.choose(7, 5, "PM", 0, 1);
        r.schedule().cmdSetAutoRec_Click();
        ASSERT_TRUE(r.state().AutoRecScheduled);
        SaveOptions(r.state(), *r.store); // OK
        r.app->shell().Unload();          // quit
        r.end();

        // The next start is on the next morning at ten; the once-only schedules point at
        // that day or the one before.
        r.clock.current = at(kWednesday.addDays(1), 10, 0);
        {
            IniSettingsBackend edit(r.ini);
            if (*c.date)
                edit.write(QStringLiteral("StartDate"), QString::fromLatin1(c.date));
            edit.write(QStringLiteral("StartHr"), QString::number(c.hour));
            edit.write(QStringLiteral("StartAmPm"), QString::fromLatin1(c.amPm));
            ASSERT_TRUE(edit.flush());
        }
        r.startOnFile();
        EXPECT_EQ(r.status(), QString::fromLatin1(c.status));
        EXPECT_EQ(r.state().AutoRecScheduled, c.stillArmed);
        EXPECT_EQ(r.startCheck().isEnabled(), c.stillArmed);
        r.passUntil(at(kWednesday.addDays(1), 19, 8), QTime(18, 58), QTime(19, 10));
        EXPECT_EQ(r.starts.size(), c.stillArmed ? 1u : 0u);
    }
}

// Set, or Cancel after an OK, then no OK, the program ended, started again: the schedule is
// what the frame last showed.
TEST(ScheduleRestart, SetAndCancelHoldAcrossARestartWithoutOk) {
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "set, then cancelled" : "set");
        FileRig r;
        r.startOnFile();
        r.schedule().optRecDaily_Click();
        r.choose(7, 5, "PM", 0, 1);
        r.schedule().cmdSetAutoRec_Click();
        if (cancelled) {
            SaveOptions(r.state(), *r.store);      // OK stored it armed ...
            r.schedule().cmdAutoRecCancel_Click(); // ... and the frame's Cancel, no OK after
        }
        r.end(); // without OK and without its exit's writing: a crash, say

        r.startOnFile();
        EXPECT_EQ(r.state().AutoRecScheduled, !cancelled);
        EXPECT_EQ(r.startCheck().isEnabled(), !cancelled);
        r.passUntil(at(kWednesday, 19, 8), QTime(18, 58), QTime(19, 10));
        EXPECT_EQ(r.starts.size(), cancelled ? 0u : 1u);
    }
}

// The program ended while a schedule's recording ran (a crash, say) and was started again.
TEST(ScheduleRestart, AFiredMinuteIsNotRecordedTwiceAndAFiredOnceIsUsedUp) {
    const struct {
        const char* name;
        void (Schedule::*repetition)();
        int restartSecond; // 19:05:ss, the minute the schedule fired in, or later
        int restartMinute;
        bool stillArmed;
    } cases[] = {
        {"daily, started again within its minute", &Schedule::optRecDaily_Click, 40, 5, true},
        {"once, started again within its minute", &Schedule::optRecOnce_Click, 40, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileRig r;
        r.startOnFile();
        (r.schedule().*c.repetition)();
        r.choose(7, 5, "PM", 0, 10);
        r.schedule().cmdSetAutoRec_Click();
        r.passUntil(at(kWednesday, 19, 5).addSecs(20), QTime(18, 58), QTime(19, 10));
        ASSERT_EQ(r.starts.size(), 1u);
        ASSERT_TRUE(r.state().IsRecording);
        r.end();

        r.clock.current = at(kWednesday, 19, c.restartMinute).addSecs(c.restartSecond);
        r.startOnFile();
        EXPECT_EQ(r.state().AutoRecScheduled, c.stillArmed);
        r.passUntil(at(kWednesday, 19, 8), QTime(18, 58), QTime(19, 10));
        EXPECT_EQ(r.starts.size(), 1u) << "the fired minute recorded again";
        // A daily schedule listens again once its minute has passed, and fires the next day.
        EXPECT_EQ(r.startCheck().isEnabled(), c.stillArmed);
        r.passUntil(at(kWednesday.addDays(1), 19, 7), QTime(18, 58), QTime(19, 10));
        EXPECT_EQ(r.starts.size(), c.stillArmed ? 2u : 1u);
    }
}

// The date a once-only schedule keeps is written as yyyy-MM-dd, whatever the language; a
// date that cannot be read at all cancels the schedule and says so.
TEST(ScheduleRestart, TheDateIsKeptInOneFormAndAnUnreadableOneCancelsWithAReason) {
    const struct {
        const char* name;
        const char* stored; // as the file holds it at the next start
        bool german;        // the next start's language
        bool stillArmed;
    } cases[] = {
        {"kept as written", nullptr, false, true},
        {"kept as written, read in another language", nullptr, true, true},
        {"an older file's short date", "12/14/2023", false, true},
        {"an older file's short date, read in another language", "12/14/2023", true, false},
        {"no date", "soon", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileRig r;
        r.startOnFile();
        r.schedule().optRecOnce_Click();
        r.state().StartDate = schedule::startDateText(kWednesday.addDays(1));
        r.choose(7, 5, "PM", 0, 1);
        r.schedule().cmdSetAutoRec_Click();
        EXPECT_EQ(r.status(), QStringLiteral("Auto: 12/14/2023, 7:05 PM, 0:01"));
        r.end();
        {
            IniSettingsBackend edit(r.ini);
            EXPECT_EQ(edit.read(QStringLiteral("StartDate")).value_or(QString()),
                      QStringLiteral("2023-12-14"));
            if (c.stored)
                edit.write(QStringLiteral("StartDate"), QString::fromLatin1(c.stored));
            ASSERT_TRUE(edit.flush());
        }
        r.messages.shown.clear();
        if (c.german)
            r.clock.usedLocale = QLocale(QLocale::German, QLocale::Germany);
        r.startOnFile();
        EXPECT_EQ(r.state().AutoRecScheduled, c.stillArmed);
        if (c.stillArmed) {
            EXPECT_TRUE(r.messages.shown.empty());
            EXPECT_EQ(r.status(), c.german ? QStringLiteral("Auto: 14.12.2023, 7:05 PM, 0:01")
                                           : QStringLiteral("Auto: 12/14/2023, 7:05 PM, 0:01"));
        } else {
            ASSERT_EQ(r.messages.shown.size(), 1u);
            EXPECT_EQ(r.messages.shown[0].text,
                      ScheduleTimers::kUnreadableDateText.arg(QString::fromLatin1(c.stored)));
            EXPECT_EQ(r.status(), Schedule::kNotScheduled);
        }
        r.passUntil(at(kWednesday.addDays(1), 19, 8), QTime(18, 58), QTime(19, 10));
        EXPECT_EQ(r.starts.size(), c.stillArmed ? 1u : 0u);
    }
}
