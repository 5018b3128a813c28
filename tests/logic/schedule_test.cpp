/*
 * Checks the recording schedule from its text and date helpers up to the recordings its timers
 * start. The model tests call free functions on plain values or a hand-filled RecorderState. The
 * frame tests click the handlers of a Schedule inside a ScheduleRig and read back the state, the
 * messages and, where one is attached, a FakeScheduleView. The timer tests pick a repetition, a
 * start and a length, arm them with cmdSetAutoRec_Click, move the fake clock on with passUntil and
 * compare the starts the rig collected. The rig's start() has to run before its schedule is used,
 * and settings or a locale that the start should see go in ahead of it.
 */
#include "ScheduleRig.h"
#include "schedule/ScheduleModel.h"
#include "schedule/ScheduleText.h"
#include "text/ClockText.h"

#include <gtest/gtest.h>

using namespace sonvale;
using test::FakeScheduleView;
using test::ScheduleRig;

namespace {

const QDate kWednesday(2023, 12, 13); // the fake clock's first day
// The window handed to passUntil, 18:58 to 19:10. It encloses the 7:05 PM start that the evening
// tests share, so a test with another start time has to pass its own window.
const QTime kFineFrom(18, 58);
const QTime kFineTo(19, 10);

QDateTime at(const QDate& day, int hour, int minute, int second = 0) {
    return QDateTime(day, QTime(hour, minute, second));
}

} // namespace

// The rows cover the edges of the twelve-hour clock: half past midnight reads as 12 AM, noon as 12
// PM, and 15:05 as 3 PM.
TEST(ScheduleModel, ReadClockCutsTheTimeIntoTwelveHourParts) {
    const struct {
        QTime time;
        const char* amPm;
        // Counted from 1 in the twelve-hour text: 2 for "3:05", where one digit stands before the
        // colon, and 3 for "10:07" or "12:30".
        int colonPos;
        const char* hour;
        int minute;
    } cases[] = {{QTime(15, 5, 9), "PM", 2, "3", 5},
                 {QTime(0, 30, 0), "AM", 3, "12", 30},
                 {QTime(10, 7, 30), "AM", 3, "10", 7},
                 {QTime(12, 0, 59), "PM", 3, "12", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time.toString().toStdString());
        const ClockReading clock = readClock(c.time);
        EXPECT_EQ(clock.amPm, QLatin1String(c.amPm));
        EXPECT_EQ(clock.colonPos, c.colonPos);
        EXPECT_EQ(clock.hour, QLatin1String(c.hour));
        EXPECT_EQ(clock.minute, c.minute);
    }
}

// Each row is one full state and the exact line it must give. Start and length minutes are padded
// to two digits while hours are not, so a length of 0 hours 5 minutes ends the line as "0:05".
TEST(ScheduleModel, StatusLinesAndLengths) {
    const struct {
        bool once, daily;
        // Runs from 1 for Sunday to 7 for Saturday. It counts only in the weekly rows; the daily
        // and once rows carry a 1 that must not show in the line.
        int weekday;
        const char* date;
        const char* hour;
        int minute;
        const char* amPm;
        int hours, minutes;
        const char* line;
    } cases[] = {
        {false, true, 1, "", "7", 5, "PM", 1, 30, "Auto: Daily, 7:05 PM, 1:30"},
        {false, false, 3, "", "9", 0, "AM", 0, 45, "Auto: Tues., 9:00 AM, 0:45"},
        {false, true, 1, "", "12", 0, "AM", 0, 5, "Auto: Daily, 12:00 AM, 0:05"},
        {true, false, 1, "12/24/2023", "11", 59, "PM", 2, 0, "Auto: 12/24/2023, 11:59 PM, 2:00"},
        // kept as yyyy-MM-dd, shown as the language writes it
        {true, false, 1, "2023-12-24", "11", 59, "PM", 2, 0, "Auto: 12/24/2023, 11:59 PM, 2:00"},
        {false, false, 5, "", "1", 0, "PM", 199, 59, "Auto: Thurs., 1:00 PM, 199:59"},
        {false, false, 7, "", "10", 15, "AM", 0, 30, "Auto: Sat., 10:15 AM, 0:30"},
        {false, false, 1, "", "6", 0, "PM", 1, 0, "Auto: Sun., 6:00 PM, 1:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        RecorderState s;
        s.RecOnce = c.once;
        s.RecDaily = c.daily;
        // Weekly is what remains when neither of the other two is set, so every row has exactly
        // one repetition on.
        s.RecWeekly = !c.once && !c.daily;
        s.StartWeekday = c.weekday;
        s.StartDate = QString::fromLatin1(c.date);
        s.StartHr = QString::fromLatin1(c.hour);
        s.StartMin = c.minute;
        s.StartAmPm = QString::fromLatin1(c.amPm);
        s.AutoHrs = c.hours;
        s.AutoMin = c.minutes;
        // The locale is passed in explicitly, so the expected 12/24/2023 doesn't depend on the
        // language of the machine running the test.
        EXPECT_EQ(
            scheduleStatusText(s, QLocale(QLocale::English, QLocale::UnitedStates)).toStdString(),
            c.line);
    }
    // 2 * 3600 + 30 * 60 = 9000 seconds.
    EXPECT_EQ(schedule::autoLengthSeconds(2, 30), 9000);
    // The longest length the lists offer, 199 hours and 59 minutes, comes to 719940 seconds.
    EXPECT_EQ(schedule::autoLengthSeconds(199, 59), 199 * 3600 + 59 * 60);
    // Qt's own dayOfWeek() gives Monday 1 and Sunday 7, so the schedule's number has to be
    // converted: this Sunday is 7 to Qt and 1 here.
    EXPECT_EQ(schedule::weekdayNumber(QDate(2023, 12, 17)), 1); // Sunday
    EXPECT_EQ(schedule::weekdayNumber(QDate(2023, 12, 19)), 3); // Tuesday
    EXPECT_EQ(schedule::weekdayNumber(QDate(2023, 12, 23)), 7); // Saturday
}

TEST(ScheduleModel, TheListsHoldWhatTheControlsOffer) {
    // The leading blank belongs to the item's text, so a comparison against plain "Sunday" would
    // not match.
    EXPECT_EQ(schedule::weekdayItems().first(), QStringLiteral(" Sunday"));
    EXPECT_EQ(schedule::weekdayItems().size(), 7);
    EXPECT_EQ(schedule::startHourItems(),
              QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    EXPECT_EQ(schedule::startMinuteItems().size(), 60);
    // Start minutes are padded because they are read as a clock time; the length minutes checked
    // below are plain numbers, "7" and not "07".
    EXPECT_EQ(schedule::startMinuteItems().at(5), QStringLiteral("05"));
    EXPECT_EQ(schedule::amPmItems(), QStringList({"AM", "PM"}));
    // With 200 entries ending in "199" the list starts at zero hours, so a row's index is also its
    // number of hours.
    EXPECT_EQ(schedule::lengthHourItems().size(), 200);
    EXPECT_EQ(schedule::lengthHourItems().last(), QStringLiteral("199"));
    EXPECT_EQ(schedule::lengthMinuteItems().at(7), QStringLiteral("7"));
}

// Each repetition shows its own control and hides the other two. The clicks go weekly, daily,
// once, so every switch also has to take away what the one before had shown.
TEST(ScheduleFrameLogic, RepetitionSwitchAndTheListsActions) {
    ScheduleRig r;
    r.start();
    FakeScheduleView view;
    // The view is attached after start() and before the first click, so what it holds afterwards
    // comes from the clicks below.
    r.schedule().setView(&view);
    r.schedule().optRecWeekly_Click();
    EXPECT_EQ(view.texts["lblStartDate"], QStringLiteral("Day"));
    EXPECT_TRUE(view.shown["cmbWeekday"]);
    EXPECT_FALSE(view.shown["dtpDate"]);
    EXPECT_FALSE(view.shown["lblRecDaily"]);
    r.schedule().optRecDaily_Click();
    EXPECT_EQ(view.texts["lblStartDate"], QString());
    EXPECT_TRUE(view.shown["lblRecDaily"]);
    EXPECT_FALSE(view.shown["cmbWeekday"]);
    EXPECT_FALSE(view.shown["dtpDate"]);
    // The three flags work as one choice: the daily click must also clear the weekly flag the
    // click before it had set.
    EXPECT_TRUE(r.state().RecDaily && !r.state().RecOnce && !r.state().RecWeekly);
    r.schedule().optRecOnce_Click();
    EXPECT_EQ(view.texts["lblStartDate"], QStringLiteral("Start Date"));
    EXPECT_TRUE(view.shown["dtpDate"]);
    EXPECT_FALSE(view.shown["lblRecDaily"]);

    // 12 AM is kept as the hour text "12" and not turned into 0; the conversion to a 24-hour time
    // is left to later steps. The length 2:30 becomes 2 * 3600 + 30 * 60 = 9000 seconds.
    r.choose(12, 59, "AM", 2, 30);
    EXPECT_EQ(r.state().StartHr, QStringLiteral("12"));
    EXPECT_EQ(r.state().StartMin, 59);
    EXPECT_EQ(r.state().StartAmPm, QStringLiteral("AM"));
    EXPECT_EQ(r.state().AutoLenTotSec, 9000);
    // These handlers take list indexes. In both length lists the index equals the value, so the
    // total becomes 199 * 3600 + 59 * 60 = 719940.
    r.schedule().cmbHrs_Click(199);
    r.schedule().cmbMin_Click(59);
    EXPECT_EQ(r.state().AutoLenTotSec, 719940);
    // The weekday list counts from 0 and StartWeekday from 1, so index 6, Saturday, is stored as
    // 7.
    r.schedule().cmbWeekday_Click(6);
    EXPECT_EQ(r.state().StartWeekday, 7);
}

TEST(ScheduleFrameLogic, AnEarlierDateIsRefusedAndTodayKept) {
    ScheduleRig r;
    r.start();
    FakeScheduleView view;
    r.schedule().setView(&view);
    // The handler reads the date from the view, so the test sets the pick first and then reports
    // the change. Three days on is Saturday the 16th, which is stored as yyyy-MM-dd.
    view.picked = kWednesday.addDays(3);
    r.schedule().dtpDate_Change();
    EXPECT_EQ(r.state().StartDate, QStringLiteral("2023-12-16"));
    EXPECT_TRUE(r.messages.shown.empty());
    // The day before the fake clock's today is the nearest date that must be refused.
    view.picked = kWednesday.addDays(-1);
    r.schedule().dtpDate_Change();
    ASSERT_EQ(r.messages.shown.size(), 1u);
    EXPECT_EQ(r.messages.shown[0].title, QStringLiteral("Error"));
    EXPECT_EQ(r.messages.shown[0].text, QStringLiteral("Invalid start date!"));
    // A refusal doesn't bring back the earlier pick of the 16th: both the control and the stored
    // date go to today, so the two still agree.
    EXPECT_EQ(view.picked, kWednesday);
    EXPECT_EQ(r.state().StartDate, QStringLiteral("2023-12-13"));
}

TEST(ScheduleFrameLogic, SetLocksTheOptionsAndCancelFreesThem) {
    ScheduleRig r;
    r.start();
    FakeScheduleView view;
    r.schedule().setView(&view);
    // Load writes the caption for the state as it stands, here with nothing scheduled, before any
    // Set or Cancel.
    r.schedule().Load();
    EXPECT_EQ(view.texts["lblAutoRecScheduled"], QStringLiteral("( No Recording Scheduled )"));
    EXPECT_FALSE(r.startCheck().isEnabled());
    r.schedule().optRecDaily_Click();
    r.choose(7, 5, "PM", 1, 0);
    r.schedule().cmdSetAutoRec_Click();

    EXPECT_TRUE(r.state().AutoRecScheduled);
    EXPECT_TRUE(r.startCheck().isEnabled());
    EXPECT_EQ(r.status(), QStringLiteral("Auto: Daily, 7:05 PM, 1:00"));
    EXPECT_EQ(view.texts["lblAutoRecScheduled"], Schedule::kScheduled);
    EXPECT_TRUE(view.shown["asbClock2"]);
    // One list serves both loops: each of these must be disabled after Set and enabled again after
    // Cancel. The Set button is among them, while the Cancel button is checked separately because
    // it goes the opposite way.
    const char* const options[] = {"fraOnceDaily",    "lblOptRecOnce", "lblOptRecDaily",
                                   "lblOptRecWeekly", "dtpDate",       "cmbWeekday",
                                   "cmbStartAmPm",    "cmbStartHr",    "cmbStartMin",
                                   "cmbHrs",          "cmbMin",        "cmdSetAutoRec"};
    for (const char* option : options)
        EXPECT_FALSE(view.enabled[QString::fromLatin1(option)]) << option;
    EXPECT_TRUE(view.enabled["cmdAutoRecCancel"]);

    r.schedule().cmdAutoRecCancel_Click();
    EXPECT_FALSE(r.state().AutoRecScheduled);
    EXPECT_EQ(r.status(), QStringLiteral("Auto - not scheduled"));
    EXPECT_EQ(view.texts["lblAutoRecScheduled"], QStringLiteral("( No Recording Scheduled )"));
    EXPECT_FALSE(view.shown["asbClock2"]);
    for (const char* option : options)
        EXPECT_TRUE(view.enabled[QString::fromLatin1(option)]) << option;
    EXPECT_FALSE(view.enabled["cmdAutoRecCancel"]);
    // Neither arming nor cancelling may bring up a message box.
    EXPECT_TRUE(r.messages.shown.empty());
}

// A once-only start is compared with the clock by the minute when Set is clicked. A refusal must
// leave the state, the start check and the status line as unscheduled as before.
TEST(ScheduleFrameLogic, AOnceOnlyStartThatHasPassedIsRefused) {
    ScheduleRig r;
    r.start(); // Wednesday 2:44:13 PM
    r.schedule().optRecOnce_Click();
    r.state().StartDate = QStringLiteral("12/13/2023");
    // One minute before the running one, so the start has passed even though its date is today.
    r.choose(2, 43, "PM", 0, 10);
    r.schedule().cmdSetAutoRec_Click();
    ASSERT_EQ(r.messages.shown.size(), 1u);
    EXPECT_EQ(r.messages.shown[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(r.messages.shown[0].text.contains(QStringLiteral("already passed")));
    EXPECT_FALSE(r.state().AutoRecScheduled);
    EXPECT_FALSE(r.startCheck().isEnabled());
    EXPECT_EQ(r.status(), QStringLiteral("Auto - not scheduled"));
    // The running minute still counts as to come.
    r.choose(2, 44, "PM", 0, 10);
    // 2:44:00 lies 13 seconds behind the clock's 2:44:13, yet it is accepted, because the minute
    // isn't over. The count below stays at 1, so this second Set added no message.
    r.schedule().cmdSetAutoRec_Click();
    EXPECT_TRUE(r.state().AutoRecScheduled);
    EXPECT_EQ(r.messages.shown.size(), 1u);
}

// The hour 12 is the special case of the conversion: 12 AM becomes 0 and 12 PM stays 12, while the
// other PM hours gain 12, so 11 PM gives 23. The first table checks the conversion alone, the
// second its effect on what Set accepts.
TEST(ScheduleFrameLogic, TwelveAmIsMidnightAndTwelvePmIsNoonForAOnceOnlyStart) {
    const struct {
        const char* hour;
        const char* amPm;
        QTime start;
    } clockTimes[] = {{"12", "AM", QTime(0, 30)},  {"1", "AM", QTime(1, 30)},
                      {"11", "AM", QTime(11, 30)}, {"12", "PM", QTime(12, 30)},
                      {"1", "PM", QTime(13, 30)},  {"11", "PM", QTime(23, 30)}};
    for (const auto& c : clockTimes) {
        SCOPED_TRACE(std::string(c.hour) + " " + c.amPm);
        RecorderState s;
        s.StartDate = QStringLiteral("12/13/2023");
        s.StartHr = QString::fromLatin1(c.hour);
        s.StartMin = 30;
        s.StartAmPm = QString::fromLatin1(c.amPm);
        // The date is in the short American form, so it is read with the American locale. The
        // result is optional, which is why it is asserted before it is used.
        const auto start = schedule::onceStart(s, QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_TRUE(start.has_value());
        EXPECT_EQ(start->toString(Qt::ISODate).toStdString(),
                  QDateTime(kWednesday, c.start).toString(Qt::ISODate).toStdString());
    }

    // Set today at 12:30 AM or PM, before, between and after the two.
    const struct {
        // The time at which Set is clicked. At 11:00 the two halves of the day part: 12:30 AM was
        // ten and a half hours ago and is refused, 12:30 PM is still to come and is accepted.
        QTime now;
        const char* amPm;
        bool accepted;
    } sets[] = {{QTime(0, 10), "AM", true},
                {QTime(11, 0), "AM", false},
                {QTime(11, 0), "PM", true},
                {QTime(12, 40), "PM", false},
                {QTime(0, 10), "PM", true}};
    for (const auto& c : sets) {
        SCOPED_TRACE(c.now.toString().toStdString() + ", 12:30 " + c.amPm);
        ScheduleRig r;
        r.start();
        // Moves the clock after the start and before Set. The rig begins in the afternoon, so each
        // row turns the time back within the same Wednesday.
        r.clock.current = QDateTime(kWednesday, c.now);
        r.schedule().optRecOnce_Click();
        r.state().StartDate = QStringLiteral("12/13/2023");
        r.choose(12, 30, c.amPm, 0, 1);
        r.schedule().cmdSetAutoRec_Click();
        EXPECT_EQ(r.state().AutoRecScheduled, c.accepted);
        EXPECT_EQ(r.messages.shown.size(), c.accepted ? 0u : 1u);
    }
}

// Runs whole simulated days and compares the dates of the recordings with the row's list, which
// catches a missed day as well as an extra one.
TEST(ScheduleTimers, EachRepetitionRecordsOnItsDaysOnly) {
    const struct {
        const char* name;
        void (Schedule::*repetition)();
        int weekday;
        QDate date;
        // The run ends at midnight after this many days. From Wednesday the 13th, 7 days take in
        // the evenings of the 13th to the 19th, and 14 days reach the 26th, so two Tuesdays fall
        // inside.
        int days;
        std::vector<QDate> expected;
    } cases[] = {
        {"daily for a week",
         &Schedule::optRecDaily_Click,
         1,
         {},
         7,
         {kWednesday, kWednesday.addDays(1), kWednesday.addDays(2), kWednesday.addDays(3),
          kWednesday.addDays(4), kWednesday.addDays(5), kWednesday.addDays(6)}},
        {"weekly on Tuesdays",
         &Schedule::optRecWeekly_Click,
         3,
         {},
         14,
         {QDate(2023, 12, 19), QDate(2023, 12, 26)}},
        {"once on its date",
         &Schedule::optRecOnce_Click,
         1,
         QDate(2023, 12, 15),
         7,
         {QDate(2023, 12, 15)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScheduleRig r;
        r.start();
        r.sim.file->rate = 1000; // small files
        (r.schedule().*c.repetition)();
        // Turns the row's weekday number into the list's index: Tuesday is 3 in the state and
        // index 2 in the list. The daily and once rows set Sunday here, which must have no effect
        // on them.
        r.schedule().cmbWeekday_Click(c.weekday - 1);
        // Only the once row has a valid date; the empty braces of the others make a null QDate.
        // The text is that row's date in the short form.
        if (c.date.isValid())
            r.state().StartDate = QStringLiteral("12/15/2023");
        r.choose(7, 5, "PM", 0, 1);
        r.schedule().cmdSetAutoRec_Click();
        ASSERT_TRUE(r.state().AutoRecScheduled);

        r.passUntil(at(kWednesday.addDays(c.days), 0, 0), kFineFrom, kFineTo);

        std::vector<QDate> days;
        for (const QDateTime& start : r.starts) {
            days.push_back(start.date());
            EXPECT_EQ(start.time(), QTime(19, 5, 0)); // the first tick in 7:05 PM
        }
        EXPECT_EQ(days, c.expected);
        // One file for each start, and each exactly as long as the one minute chosen above.
        EXPECT_EQ(r.files().size(), c.expected.size());
        for (const QString& file : r.files())
            EXPECT_DOUBLE_EQ(r.secondsIn(file), 60.0) << file.toStdString();
        // The kind is still "auto" after the recording has ended; IsRecording is what tells that
        // nothing runs any more.
        EXPECT_EQ(r.state().RecordKind, QStringLiteral("auto"));
        EXPECT_FALSE(r.state().IsRecording);
        EXPECT_TRUE(r.messages.shown.empty());
        // The click handler's address tells the once row from the others. A once-only schedule is
        // used up by its recording, so the state, the start check and the status line must all be
        // off for it and all be on for daily and weekly.
        const bool once = c.repetition == &Schedule::optRecOnce_Click;
        EXPECT_EQ(r.state().AutoRecScheduled, !once);
        EXPECT_EQ(r.startCheck().isEnabled(), !once);
        EXPECT_EQ(r.status() == QStringLiteral("Auto - not scheduled"), once);
        EXPECT_FALSE(r.app->scheduleTimers().scheduledOnce());
    }
}

TEST(ScheduleTimers, NeverTwiceInTheFiredMinute) {
    // Stopped by hand within the minute, or ended on its own within it (the device gone):
    // the minute does not start another.
    for (const bool byHand : {true, false}) {
        SCOPED_TRACE(byHand ? "stopped by hand" : "ended on its own");
        ScheduleRig r;
        r.start();
        r.sim.file->rate = 1000;
        r.schedule().optRecDaily_Click();
        // An hour's length, so the recording can't reach its planned end inside the minute under
        // test; only the stop or the failure below ends it.
        r.choose(7, 5, "PM", 1, 0);
        r.schedule().cmdSetAutoRec_Click();
        r.passUntil(at(kWednesday, 19, 5, 0), kFineFrom, kFineTo);
        ASSERT_TRUE(r.state().IsRecording);
        // While the fired minute runs, the start check is off and the guard is on. They change
        // places again once the minute is over, which the checks at 19:06:01 show.
        EXPECT_FALSE(r.startCheck().isEnabled());
        EXPECT_TRUE(r.guard().isEnabled());
        EXPECT_EQ(r.app->scheduleTimers().firedIn(), at(kWednesday, 19, 5, 0));
        r.passUntil(at(kWednesday, 19, 5, 20), kFineFrom, kFineTo);
        if (byHand)
            r.stop();
        else
            r.sim.record->failCapture(EngineError::kServerGone);
        r.messages.shown.clear();
        // The last second of the fired minute. Had the start check come back on when the recording
        // ended, a second recording would have begun in the 39 seconds since.
        r.passUntil(at(kWednesday, 19, 5, 59), kFineFrom, kFineTo);
        EXPECT_FALSE(r.state().IsRecording);
        EXPECT_FALSE(r.startCheck().isEnabled());
        r.passUntil(at(kWednesday, 19, 6, 1), kFineFrom, kFineTo);
        EXPECT_EQ(r.starts.size(), 1u);
        // The minute is over: the guard has gone and the daily schedule listens again.
        EXPECT_FALSE(r.guard().isEnabled());
        EXPECT_TRUE(r.startCheck().isEnabled());
        r.passUntil(at(kWednesday.addDays(1), 19, 7), kFineFrom, kFineTo);
        EXPECT_EQ(r.starts.size(), 2u);
    }
}

TEST(ScheduleTimers, SetAgainWithinTheFiredMinuteDoesNotStartAgain) {
    // Cancel and Set in the minute the schedule fired in turn the start check on again
    // before the first-minute guard's next tick: the minute itself must stay used up.
    for (const bool stillRecording : {true, false}) {
        SCOPED_TRACE(stillRecording ? "while the recording runs" : "after it was stopped");
        ScheduleRig r;
        r.start();
        r.sim.file->rate = 1000;
        r.schedule().optRecDaily_Click();
        // Five minutes from 19:05 lasts until 19:10, so in the first case the recording is not yet
        // due to end when the starts are counted at 19:06:30.
        r.choose(7, 5, "PM", 0, 5);
        r.schedule().cmdSetAutoRec_Click();
        r.passUntil(at(kWednesday, 19, 5, 10), kFineFrom, kFineTo);
        ASSERT_EQ(r.starts.size(), 1u);
        if (!stillRecording)
            r.stop();
        r.schedule().cmdAutoRecCancel_Click();
        r.schedule().cmdSetAutoRec_Click();
        // The start check is on again inside the fired minute, so its being off can't be what
        // prevents a second start here. Whoever changes Set or Cancel has to keep the fired minute
        // remembered across both.
        EXPECT_TRUE(r.startCheck().isEnabled());

        r.passUntil(at(kWednesday, 19, 6, 30), kFineFrom, kFineTo);
        EXPECT_EQ(r.starts.size(), 1u);
        // A second attempt during a running recording could show up as a failure message and not
        // as a start, so both are counted.
        EXPECT_EQ(r.failures(), 0);
        EXPECT_EQ(r.files().size(), 1);
        // The next day's minute is a new one.
        r.passUntil(at(kWednesday.addDays(1), 19, 6), kFineFrom, kFineTo);
        ASSERT_EQ(r.starts.size(), 2u);
        EXPECT_EQ(r.starts[1], at(kWednesday.addDays(1), 19, 5, 0));
    }
}

// The schedule gives way to a manual recording: it reports once, leaves that recording as it is
// and stays armed for the next day.
TEST(ScheduleTimers, AManualRecordingAtTheMinuteIsLeftAloneWithOneMessage) {
    ScheduleRig r;
    r.start();
    r.sim.file->rate = 1000;
    r.schedule().optRecDaily_Click();
    r.choose(7, 5, "PM", 0, 30);
    r.schedule().cmdSetAutoRec_Click();
    r.passUntil(at(kWednesday, 19, 4, 0), kFineFrom, kFineTo);
    r.record();
    const QString manualFile = r.state().RecordPath;
    // Runs three minutes past the start time, so a check that tried again on later ticks would
    // raise more than the one message.
    r.passUntil(at(kWednesday, 19, 8, 0), kFineFrom, kFineTo);

    EXPECT_EQ(r.failures(), 1);
    ASSERT_EQ(r.messages.shown.size(), 1u);
    EXPECT_EQ(r.messages.shown[0].title, QStringLiteral("Error!"));
    EXPECT_EQ(r.messages.shown[0].text,
              QStringLiteral("Automatic scheduled recording failed.\nManual recording was in "
                             "progress.\n\nTo avoid this error in the future,\nstop manual "
                             "recordings before scheduled start time."));
    EXPECT_TRUE(r.state().IsRecording);
    EXPECT_EQ(r.state().RecordKind, QStringLiteral("man"));
    // The same path as before the scheduled minute shows that the manual recording was neither
    // stopped nor begun anew.
    EXPECT_EQ(r.state().RecordPath, manualFile);
    EXPECT_EQ(r.files().size(), 1);
    EXPECT_TRUE(r.state().AutoRecScheduled);
    EXPECT_FALSE(r.app->scheduleTimers().scheduledOnce());

    r.stop();
    r.passUntil(at(kWednesday.addDays(1), 19, 6), kFineFrom, kFineTo);
    // The manual recording isn't counted in starts: the single entry is the next day's scheduled
    // one.
    EXPECT_EQ(r.starts.size(), 1u);
    EXPECT_EQ(r.failures(), 1);
}

TEST(ScheduleTimers, ATwentyFourHourLocaleStillFires) {
    // A default-constructed QLocale takes on the current default, which is put back at the end
    // because setDefault changes it for the whole process and so for the tests that follow.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const bool once : {false, true}) {
        SCOPED_TRACE(once ? "once" : "daily");
        ScheduleRig r;
        // Set before start(), so the recorder runs in German from its first step. The start hour
        // and AM or PM are still chosen from the twelve-hour lists.
        r.clock.usedLocale = QLocale(QLocale::German, QLocale::Germany);
        r.start();
        r.sim.file->rate = 1000;
        if (once) {
            r.schedule().optRecOnce_Click();
            // No date was picked, yet StartDate already holds the clock's today, so a once-only
            // schedule can be set straight away.
            EXPECT_EQ(r.state().StartDate, QStringLiteral("2023-12-13")); // whatever the language
        } else {
            r.schedule().optRecDaily_Click();
        }
        r.choose(7, 5, "PM", 0, 1);
        r.schedule().cmdSetAutoRec_Click();
        EXPECT_TRUE(r.state().AutoRecScheduled);
        r.passUntil(at(kWednesday, 19, 8), kFineFrom, kFineTo);
        ASSERT_EQ(r.starts.size(), 1u);
        EXPECT_EQ(r.starts[0], at(kWednesday, 19, 5, 0));
        EXPECT_EQ(r.state().AutoRecScheduled, !once);
    }
    QLocale::setDefault(before);
}

TEST(ScheduleTimers, AnEmptyBaseNameGetsTheDefaultName) {
    ScheduleRig r;
    r.start();
    r.state().OutFileName.clear();
    r.sim.file->rate = 1000;
    r.schedule().optRecDaily_Click();
    // The fake clock starts at 2:44:13 PM, so this start is 47 seconds away. That lies outside the
    // evening window, hence the window of its own in passUntil.
    r.choose(2, 45, "PM", 0, 1);
    r.schedule().cmdSetAutoRec_Click();
    r.passUntil(at(kWednesday, 14, 47), QTime(14, 0), QTime(15, 0));
    ASSERT_EQ(r.starts.size(), 1u);
    // The default name is written back into the state and isn't only used for the file.
    EXPECT_EQ(r.state().OutFileName, QStringLiteral("FreeTirel"));
    // value(0) gives an empty string when there is no file, so a missing recording fails this
    // check without reading past the end of the list.
    EXPECT_TRUE(r.files().value(0).startsWith(QStringLiteral("FreeTirel ")));
    EXPECT_TRUE(r.messages.shown.empty());
}

TEST(ScheduleFrameLogic, SetRefusesALengthOfNothingAsRecordDoes) {
    ScheduleRig r;
    r.start();
    r.schedule().optRecDaily_Click();
    r.choose(7, 5, "PM", 0, 0);
    r.schedule().cmdSetAutoRec_Click();
    ASSERT_EQ(r.messages.shown.size(), 1u);
    EXPECT_EQ(r.messages.shown[0].text, Schedule::kZeroLengthText);
    EXPECT_FALSE(r.state().AutoRecScheduled);
    EXPECT_FALSE(r.startCheck().isEnabled());
    // Goes past 7:05 PM to show that the refused schedule really starts nothing, beyond its flag
    // being off.
    r.passUntil(at(kWednesday, 19, 8), kFineFrom, kFineTo);
    EXPECT_TRUE(r.starts.empty());
    EXPECT_TRUE(r.files().empty());
}

// The recording a once-only schedule starts cannot begin: the recorder says why, and the
// schedule is used up rather than left armed for a minute that has gone.
TEST(ScheduleTimers, AOnceOnlyScheduleThatCannotStartIsCancelled) {
    ScheduleRig r;
    // The folder goes into the store before start(), so the recorder comes up with it. Set still
    // accepts the schedule, and the missing folder is only reported when the recording should
    // begin.
    r.memoryStore.values = {{"OutLoc", "/nonexistent/shows/"}};
    r.start();
    r.schedule().optRecOnce_Click();
    r.choose(7, 5, "PM", 0, 1);
    r.schedule().cmdSetAutoRec_Click();
    ASSERT_TRUE(r.state().AutoRecScheduled);
    r.passUntil(at(kWednesday, 19, 6), kFineFrom, kFineTo);
    // Exactly one message by 19:06, so the failed start wasn't tried again on the later ticks of
    // its minute.
    ASSERT_EQ(r.messages.shown.size(), 1u);
    EXPECT_EQ(r.messages.shown[0].title, QStringLiteral("Output location not found!"));
    EXPECT_FALSE(r.state().IsRecording);
    EXPECT_FALSE(r.state().AutoRecScheduled);
    EXPECT_EQ(r.status(), Schedule::kNotScheduled);
    EXPECT_FALSE(r.app->scheduleTimers().scheduledOnce());
}
