/*
 * Builds the scheduling controls at fixed places inside a group box and carries values between
 * them and the logic behind ScheduleView. The constructor makes the controls first and then
 * attaches the control table, through which all later access goes. reportActs() ties user actions
 * to callbacks, using signals that stay silent when code changes a button or list; the date picker
 * has no such signal, so setDate() blocks it instead.
 */
#include "ScheduleFrame.h"

#include "Controls.h"
#include "Guarded.h"
#include "NamedList.h"
#include "PictureButton.h"
#include "schedule/Schedule.h"
#include "schedule/ScheduleModel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace sonvale {

namespace {

// The object names given through here, such as dtpDate, match the ScheduleControl values used
// further down, so a rename has to be made in both places.
template <typename W> W* make(QWidget* parent, const char* name, QRect geometry) {
    auto* widget = new W(parent); // owned by parent
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

QLabel* label(QWidget* parent, const char* name, QRect geometry, const QString& text) {
    auto* caption = make<QLabel>(parent, name, geometry);
    caption->setText(text);
    return caption;
}

// Adding items to an empty list that cannot be edited makes Qt select the first one, so a fresh
// list stands at index 0 and not at -1.
QComboBox* list(QWidget* parent, const char* name, QRect geometry, const QStringList& items,
                const char* accessibleName) {
    auto* box = make<NamedList>(parent, name, geometry);
    box->setEditable(false);
    box->addItems(items);
    box->setMaxVisibleItems(12);
    box->setAccessibleName(QString::fromLatin1(accessibleName));
    return box;
}

QLabel* boxedLabel(QWidget* parent, const char* name, QRect geometry, const QString& text) {
    QLabel* box = label(parent, name, geometry, text);
    box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

// A click on an option's label clicks the option, as the picture and its caption are one.
class ClickThrough final : public QObject {
public:
    // The caption is the parent, so the filter is deleted with it and needs no other owner.
    ClickThrough(QLabel& caption, QRadioButton& option) : QObject(&caption), m_option(option) {
        caption.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Uses click() and not setChecked(), because only a click emits clicked, the signal
        // reportActs() listens to. The label still gets the event, as the filter returns false.
        if (event->type() == QEvent::MouseButtonRelease && m_option.isEnabled() &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_option.click();
        return false;
    }

private:
    QRadioButton& m_option;
};

} // namespace

// Being a child of the frame, the object is deleted with it and must be made with new. attach()
// gets only the frame, so the controls have to be in it by then.
ScheduleFrame::ScheduleFrame(QGroupBox& frame) : QObject(&frame), m_frame(frame) {
    setObjectName(QStringLiteral("scheduleFrame"));
    buildControls();
    m_controls.attach(frame);
}

void ScheduleFrame::buildControls() {
    QWidget* f = &m_frame;
    // Radio buttons exclude each other within one parent. This inner frame holds just the three
    // repetition options, and their positions count from its corner.
    auto* repetition = make<QFrame>(f, "fraOnceDaily", {8, 22, 76, 68});
    const struct {
        const char* option;
        const char* caption;
        const char* text;
    } options[] = {{"optRecOnce", "lblOptRecOnce", "Once"},
                   {"optRecDaily", "lblOptRecDaily", "Daily"},
                   {"optRecWeekly", "lblOptRecWeekly", "Weekly"}};
    // The rows start at 2, 24 and 46; the last one, 20 high, ends at 66, inside the frame's height
    // of 68.
    int y = 2;
    for (const auto& o : options) {
        auto* option = make<QRadioButton>(repetition, o.option, {2, y, 18, 20});
        option->setAccessibleName(QString::fromLatin1(o.text));
        QLabel* caption =
            label(repetition, o.caption, {22, y, 52, 20}, QString::fromLatin1(o.text));
        new ClickThrough(*caption, *option); // owned by the caption
        y += 22;
    }

    label(f, "lblStartDate", {92, 22, 158, 16}, QStringLiteral("Start Date"));
    // The date picker, the weekday list and the "Record Daily" label share the rectangle 92, 40,
    // 158, 24. They lie on top of each other, so whoever drives the view has to show one and hide
    // the others with setVisible().
    auto* picker = make<QDateEdit>(f, "dtpDate", {92, 40, 158, 24});
    picker->setCalendarPopup(true);
    // A date typed digit by digit is checked once it is complete, not at each digit.
    picker->setKeyboardTracking(false);
    picker->setAccessibleName(QStringLiteral("Start date"));
    list(f, "cmbWeekday", {92, 40, 158, 24}, schedule::weekdayItems(), "Weekday");
    boxedLabel(f, "lblRecDaily", {92, 40, 158, 24}, QStringLiteral("Record Daily"));

    label(f, "lblStartTime", {92, 70, 158, 16}, QStringLiteral("Start Time"));
    list(f, "cmbStartHr", {92, 88, 46, 24}, schedule::startHourItems(), "Start hour");
    QLabel* colon = label(f, "lblTimeColon", {138, 88, 8, 24}, QStringLiteral(":"));
    QFont bold = colon->font();
    bold.setBold(true);
    colon->setFont(bold);
    colon->setAlignment(Qt::AlignCenter);
    list(f, "cmbStartMin", {146, 88, 46, 24}, schedule::startMinuteItems(), "Start minute");
    list(f, "cmbStartAmPm", {196, 88, 54, 24}, schedule::amPmItems(), "AM or PM");

    label(f, "lblAutoLength", {8, 120, 242, 16}, QStringLiteral("Automatic Recording Length"));
    list(f, "cmbHrs", {8, 138, 58, 24}, schedule::lengthHourItems(), "Length hours");
    label(f, "lblHours", {70, 138, 44, 24}, QStringLiteral("Hours"));
    list(f, "cmbMin", {118, 138, 46, 24}, schedule::lengthMinuteItems(), "Length minutes");
    label(f, "lblMinutes", {168, 138, 60, 24}, QStringLiteral("Minutes"));

    auto* set = make<QPushButton>(f, "cmdSetAutoRec", {8, 172, 70, 26});
    set->setText(QStringLiteral("Set"));
    set->setAccessibleName(QStringLiteral("Set scheduled recording"));
    auto* cancel = make<QPushButton>(f, "cmdAutoRecCancel", {82, 172, 70, 26});
    cancel->setText(QStringLiteral("Cancel"));
    cancel->setAccessibleName(QStringLiteral("Cancel scheduled recording"));
    auto* clock = new PictureButton(QStringLiteral("clock"), QStringLiteral("Scheduled"), f);
    clock->setObjectName(QStringLiteral("asbClock2"));
    // At 177 the 16-pixel picture sits midway beside the buttons, which are 26 high and start at
    // 172: (26 - 16) / 2 = 5.
    clock->setGeometry(160, 177, 16, 16);
    clock->setEnabled(false); // an indicator nobody presses
    clock->hide();
    // Ends at 204 + 24 = 228 down and 8 + 242 = 250 across, which leaves 8 pixels of the 236 by
    // 258 the frame is laid out for. Another row needs a larger kHeight.
    boxedLabel(f, "lblAutoRecScheduled", {8, 204, 242, 24}, Schedule::kNothingScheduled);
}

void ScheduleFrame::reportActs(const ControlActions<ScheduleControl>& actions) {
    // Radio and push buttons can share one loop because clicked belongs to their common base
    // class. It comes from a click, also one passed on by ClickThrough, but not from setChecked().
    for (const ScheduleControl button :
         {ScheduleControl::optRecOnce, ScheduleControl::optRecDaily, ScheduleControl::optRecWeekly,
          ScheduleControl::cmdSetAutoRec, ScheduleControl::cmdAutoRecCancel})
        m_controls.reportAct<QAbstractButton>(button, &QAbstractButton::clicked, actions, this);
    // A list acts on the user's choice only; the logic runs the action for choices it makes.
    for (const ScheduleControl list :
         {ScheduleControl::cmbWeekday, ScheduleControl::cmbStartHr, ScheduleControl::cmbStartMin,
          ScheduleControl::cmbStartAmPm, ScheduleControl::cmbHrs, ScheduleControl::cmbMin})
        m_controls.reportAct<QComboBox>(list, &QComboBox::activated, actions, this);
    // dateChanged also fires when code sets the date, unlike the signals used above.
    m_controls.reportAct<QDateEdit>(ScheduleControl::dtpDate, &QDateEdit::dateChanged, actions,
                                    this);
}

void ScheduleFrame::setText(ScheduleControl control, const QString& text) {
    m_controls.setText(control, text);
}

void ScheduleFrame::setVisible(ScheduleControl control, bool visible) {
    m_controls.setVisible(control, visible);
}

void ScheduleFrame::setEnabled(ScheduleControl control, bool enabled) {
    m_controls.setEnabled(control, enabled);
}

void ScheduleFrame::setChecked(ScheduleControl option) {
    // Checking one option unchecks the other two, as they share a parent, so there is no call for
    // clearing one.
    m_controls.as<QRadioButton>(option)->setChecked(true);
}

void ScheduleFrame::select(ScheduleControl list, int index) {
    // Emits no activated signal, so the action for this list does not run. An index of -1 leaves
    // nothing selected, and listIndex() then returns -1.
    m_controls.as<QComboBox>(list)->setCurrentIndex(index);
}

int ScheduleFrame::listIndex(ScheduleControl list) const {
    return m_controls.as<QComboBox>(list)->currentIndex();
}

QDate ScheduleFrame::date() const {
    return m_controls.as<QDateEdit>(ScheduleControl::dtpDate)->date();
}

void ScheduleFrame::setDate(const QDate& date) {
    auto* picker = m_controls.as<QDateEdit>(ScheduleControl::dtpDate);
    // Without the blocker, a date set by the logic would run the dtpDate action as if the user had
    // picked it.
    const QSignalBlocker quiet(picker);
    picker->setDate(date);
}

} // namespace sonvale
