/*
 * Drives a ScheduleFrame through its child widgets and checks that the frame and the schedule
 * behind it agree. A test calls start() and then make(), which builds the frame in a group box,
 * connects it to the schedule both ways and loads the schedule into it. Widgets are found by
 * object name, so a renamed widget fails here. Clicks, keys and setDate() go in; results are read
 * back from the widgets, the schedule's state, the status text and the recorded messages.
 */
#include "ScheduleRig.h"
#include "ui/ScheduleFrame.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace sonvale;
using test::ScheduleRig;

namespace {

// The options dialog's frame as the dialog makes it: empty, with its title.
struct FrameRig : ScheduleRig {
    QGroupBox box{QStringLiteral("Set Scheduled Recording")};
    // Null until make() has run.
    ScheduleFrame* frame = nullptr;

    FrameRig() {
        box.setObjectName(QStringLiteral("fraAutoRec"));
        box.resize(ScheduleFrame::kWidth, ScheduleFrame::kHeight);
    }
    // This body runs before box is destroyed, and box deletes the frame, so the schedule drops its
    // view while the frame still exists.
    ~FrameRig() { schedule().setView(nullptr); }
    void make() {
        frame = new ScheduleFrame(box); // owned by the box
        frame->reportActs(schedule().actions());
        schedule().setView(frame);
        // The view is set first, so that the loaded values have a frame to appear in.
        schedule().Load();
        box.show();
    }
    // The search covers nested children too. A missing name or a wrong widget type records a
    // failure with the name, and the null pointer is still returned.
    template <typename W> W* get(const char* name) {
        auto* widget = box.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Visibility is judged relative to the box, so a widget inside a hidden inner frame counts as
    // hidden, whether or not the box itself is on screen.
    bool shown(const char* name) { return get<QWidget>(name)->isVisibleTo(&box); }
    QStringList items(const char* name) {
        QStringList all;
        auto* list = get<QComboBox>(name);
        for (int i = 0; i < list->count(); ++i)
            all << list->itemText(i);
        return all;
    }
};

// A list's items in one line, so that a failure shows them readably.
std::string joined(const QStringList& items) {
    return items.join(QLatin1Char('|')).toStdString();
}

// "first" ... "last" in plain digits, the way the length lists count.
QStringList counting(int first, int last) {
    // No zero padding: counting(0, 59) gives 60 items from "0" to "59". If first is above last,
    // the list is empty.
    QStringList all;
    for (int n = first; n <= last; ++n)
        all << QString::number(n);
    return all;
}

} // namespace

TEST(ScheduleFrame, LoadShowsTheStoredScheduleInEveryControl) {
    FrameRig r;
    // Set before make(), because its Load() has to find them.
    r.memoryStore.values = {{"RecOnce", "False"}, {"RecDaily", "True"},       {"StartHr", "7"},
                            {"StartMin", "5"},    {"StartAmPm", "PM"},        {"AutoHrs", "1"},
                            {"AutoMin", "30"},    {"StartDate", "12/20/2023"}};
    r.start();
    r.make();
    EXPECT_EQ(joined(r.items("cmbWeekday")),
              joined(QStringList({" Sunday", " Monday", " Tuesday", " Wednesday", " Thursday",
                                  " Friday", " Saturday"})));
    EXPECT_EQ(joined(r.items("cmbStartHr")),
              joined(QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"})));
    EXPECT_EQ(joined(r.items("cmbStartMin")),
              joined(QStringList({"00", "01", "02", "03", "04", "05", "06", "07", "08", "09",
                                  "10", "11", "12", "13", "14", "15", "16", "17", "18", "19",
                                  "20", "21", "22", "23", "24", "25", "26", "27", "28", "29",
                                  "30", "31", "32", "33", "34", "35", "36", "37", "38", "39",
                                  "40", "41", "42", "43", "44", "45", "46", "47", "48", "49",
                                  "50", "51", "52", "53", "54", "55", "56", "57", "58", "59"})));
    EXPECT_EQ(joined(r.items("cmbStartAmPm")), joined(QStringList({"AM", "PM"})));
    EXPECT_EQ(joined(r.items("cmbHrs")), joined(counting(0, 199)));
    EXPECT_EQ(joined(r.items("cmbMin")), joined(counting(0, 59)));
    EXPECT_TRUE(r.get<QRadioButton>("optRecDaily")->isChecked());
    EXPECT_TRUE(r.get<QFrame>("fraOnceDaily")->isAncestorOf(r.get<QRadioButton>("optRecOnce")));
    EXPECT_EQ(r.get<QLabel>("lblOptRecWeekly")->text(), QStringLiteral("Weekly"));
    EXPECT_TRUE(r.shown("lblRecDaily"));
    EXPECT_FALSE(r.shown("dtpDate"));
    EXPECT_FALSE(r.shown("cmbWeekday"));
    EXPECT_EQ(r.get<QLabel>("lblRecDaily")->text(), QStringLiteral("Record Daily"));
    EXPECT_EQ(r.get<QComboBox>("cmbStartHr")->currentText(), QStringLiteral("7"));
    // The stored "5" has to select the padded item "05".
    EXPECT_EQ(r.get<QComboBox>("cmbStartMin")->currentText(), QStringLiteral("05"));
    EXPECT_EQ(r.get<QComboBox>("cmbStartAmPm")->currentText(), QStringLiteral("PM"));
    EXPECT_EQ(r.get<QComboBox>("cmbHrs")->currentText(), QStringLiteral("1"));
    EXPECT_EQ(r.get<QComboBox>("cmbMin")->currentText(), QStringLiteral("30"));
    // Daily mode hides the picker, yet it still receives the stored date, read month first.
    EXPECT_EQ(r.get<QDateEdit>("dtpDate")->date(), QDate(2023, 12, 20));
    // 1 hour and 30 minutes: 3600 + 1800 seconds.
    EXPECT_EQ(r.state().AutoLenTotSec, 5400);
    EXPECT_EQ(r.get<QLabel>("lblAutoRecScheduled")->text(),
              QStringLiteral("( No Recording Scheduled )"));
    EXPECT_FALSE(r.shown("asbClock2"));
    EXPECT_TRUE(r.get<QPushButton>("cmdSetAutoRec")->isEnabled());
    EXPECT_FALSE(r.get<QPushButton>("cmdAutoRecCancel")->isEnabled());
    EXPECT_TRUE(r.messages.shown.empty());
}

TEST(ScheduleFrame, TheUsersChoicesReachTheScheduleAndSetArmsIt) {
    FrameRig r;
    r.start();
    r.make();
    // The caption clicks its option, as the picture would.
    QTest::mouseClick(r.get<QLabel>("lblOptRecWeekly"), Qt::LeftButton);
    EXPECT_TRUE(r.get<QRadioButton>("optRecWeekly")->isChecked());
    EXPECT_TRUE(r.state().RecWeekly);
    EXPECT_TRUE(r.shown("cmbWeekday"));
    EXPECT_EQ(r.get<QLabel>("lblStartDate")->text(), QStringLiteral("Day"));
    QTest::keyClick(r.get<QComboBox>("cmbWeekday"), Qt::Key_Down);
    QTest::keyClick(r.get<QComboBox>("cmbWeekday"), Qt::Key_Down);
    // Weekdays count from 1 at Sunday: two steps down from Sunday reach Tuesday, which is 3.
    EXPECT_EQ(r.state().StartWeekday, 3);
    QTest::keyClick(r.get<QComboBox>("cmbHrs"), Qt::Key_Down);
    QTest::keyClick(r.get<QComboBox>("cmbMin"), Qt::Key_Down);
    // One step in each list gives 1 hour and 1 minute: 3600 + 60.
    EXPECT_EQ(r.state().AutoLenTotSec, 3660);

    r.get<QPushButton>("cmdSetAutoRec")->click();
    EXPECT_TRUE(r.state().AutoRecScheduled);
    // The start time was left untouched and reads 12:00 AM; 1:01 is the length.
    EXPECT_EQ(r.status(), QStringLiteral("Auto: Tues., 12:00 AM, 1:01"));
    EXPECT_EQ(r.get<QLabel>("lblAutoRecScheduled")->text(), Schedule::kScheduled);
    EXPECT_TRUE(r.shown("asbClock2"));
    // Arming also locks controls that weekly mode does not use, such as dtpDate.
    for (const char* option : {"optRecOnce", "cmbWeekday", "cmbStartHr", "cmbMin", "dtpDate"})
        EXPECT_FALSE(r.get<QWidget>(option)->isEnabled()) << option;
    EXPECT_FALSE(r.get<QPushButton>("cmdSetAutoRec")->isEnabled());
    r.get<QPushButton>("cmdAutoRecCancel")->click();
    EXPECT_FALSE(r.state().AutoRecScheduled);
    EXPECT_TRUE(r.get<QComboBox>("cmbWeekday")->isEnabled());
    EXPECT_EQ(r.status(), QStringLiteral("Auto - not scheduled"));
}

TEST(ScheduleFrame, APastDateInThePickerIsRefused) {
    FrameRig r;
    r.start();
    r.make();
    QTest::mouseClick(r.get<QRadioButton>("optRecOnce"), Qt::LeftButton);
    auto* picker = r.get<QDateEdit>("dtpDate");
    picker->setDate(QDate(2023, 12, 24));
    // The state holds the date year first, unlike the stored form in the first test.
    EXPECT_EQ(r.state().StartDate, QStringLiteral("2023-12-24"));
    picker->setDate(QDate(2023, 12, 12));
    // Exactly one message: correcting the picker must not raise a second. The assertion stops the
    // test before shown[0] is read from an empty list.
    ASSERT_EQ(r.messages.shown.size(), 1u);
    EXPECT_EQ(r.messages.shown[0].text, QStringLiteral("Invalid start date!"));
    // The refused date does not bring back the earlier choice of the 24th; picker and state both
    // move to the 13th.
    EXPECT_EQ(picker->date(), QDate(2023, 12, 13));
    EXPECT_EQ(r.state().StartDate, QStringLiteral("2023-12-13"));
}
