#include "ScheduleRig.h"
#include "schedule/ScheduleModel.h"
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
    ScheduleFrame* frame = nullptr;

    FrameRig() {
        box.setObjectName(QStringLiteral("fraAutoRec"));
        box.resize(ScheduleFrame::kWidth, ScheduleFrame::kHeight);
    }
    void make() {
        frame = new ScheduleFrame(box, schedule()); // owned by the box
        frame->load();
        box.show();
    }
    template <typename W> W* get(const char* name) {
        auto* widget = box.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    bool shown(const char* name) { return get<QWidget>(name)->isVisibleTo(&box); }
    QStringList items(const char* name) {
        QStringList all;
        auto* list = get<QComboBox>(name);
        for (int i = 0; i < list->count(); ++i)
            all << list->itemText(i);
        return all;
    }
};

} // namespace

TEST(ScheduleFrame, LoadShowsTheStoredScheduleInEveryControl) {
    FrameRig r;
    r.memoryStore.values = {{"RecOnce", "False"}, {"RecDaily", "True"},       {"StartHr", "7"},
                            {"StartMin", "5"},    {"StartAmPm", "PM"},        {"AutoHrs", "1"},
                            {"AutoMin", "30"},    {"StartDate", "12/20/2023"}};
    r.start();
    r.make();
    EXPECT_EQ(r.items("cmbWeekday"), schedule::weekdayItems());
    EXPECT_EQ(r.items("cmbStartHr"), schedule::startHourItems());
    EXPECT_EQ(r.items("cmbStartMin"), schedule::startMinuteItems());
    EXPECT_EQ(r.items("cmbStartAmPm"), schedule::amPmItems());
    EXPECT_EQ(r.items("cmbHrs"), schedule::lengthHourItems());
    EXPECT_EQ(r.items("cmbMin"), schedule::lengthMinuteItems());
    EXPECT_TRUE(r.get<QRadioButton>("optRecDaily")->isChecked());
    EXPECT_TRUE(r.get<QFrame>("fraOnceDaily")->isAncestorOf(r.get<QRadioButton>("optRecOnce")));
    EXPECT_EQ(r.get<QLabel>("lblOptRecWeekly")->text(), QStringLiteral("Weekly"));
    EXPECT_TRUE(r.shown("lblRecDaily"));
    EXPECT_FALSE(r.shown("dtpDate"));
    EXPECT_FALSE(r.shown("cmbWeekday"));
    EXPECT_EQ(r.get<QLabel>("lblRecDaily")->text(), QStringLiteral("Record Daily"));
    EXPECT_EQ(r.get<QComboBox>("cmbStartHr")->currentText(), QStringLiteral("7"));
    EXPECT_EQ(r.get<QComboBox>("cmbStartMin")->currentText(), QStringLiteral("05"));
    EXPECT_EQ(r.get<QComboBox>("cmbStartAmPm")->currentText(), QStringLiteral("PM"));
    EXPECT_EQ(r.get<QComboBox>("cmbHrs")->currentText(), QStringLiteral("1"));
    EXPECT_EQ(r.get<QComboBox>("cmbMin")->currentText(), QStringLiteral("30"));
    EXPECT_EQ(r.get<QDateEdit>("dtpDate")->date(), QDate(2023, 12, 20));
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
    EXPECT_EQ(r.state().StartWeekday, 3);
    QTest::keyClick(r.get<QComboBox>("cmbHrs"), Qt::Key_Down);
    QTest::keyClick(r.get<QComboBox>("cmbMin"), Qt::Key_Down);
    EXPECT_EQ(r.state().AutoLenTotSec, 3660);

    r.get<QPushButton>("cmdSetAutoRec")->click();
    EXPECT_TRUE(r.state().AutoRecScheduled);
    EXPECT_EQ(r.status(), QStringLiteral("Auto: Tues., 12:00 AM, 1:01"));
    EXPECT_EQ(r.get<QLabel>("lblAutoRecScheduled")->text(), Schedule::kScheduled);
    EXPECT_TRUE(r.shown("asbClock2"));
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
    EXPECT_EQ(r.state().StartDate, QStringLiteral("12/24/2023"));
    picker->setDate(QDate(2023, 12, 12));
    ASSERT_EQ(r.messages.shown.size(), 1u);
    EXPECT_EQ(r.messages.shown[0].text, QStringLiteral("Invalid start date!"));
    EXPECT_EQ(picker->date(), QDate(2023, 12, 13));
    EXPECT_EQ(r.state().StartDate, QStringLiteral("12/13/2023"));
}
