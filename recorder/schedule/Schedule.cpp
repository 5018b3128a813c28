#include "Schedule.h"

#include "ScheduleModel.h"
#include "ScheduleText.h"
#include "ports/MainView.h"
#include "ports/ScheduleView.h"
#include "text/TextForms.h"

#include <algorithm>

namespace sonvale {

const QString Schedule::kNotScheduled = QStringLiteral("Auto - not scheduled");
const QString Schedule::kNothingScheduled = QStringLiteral("( No Recording Scheduled )");
const QString Schedule::kScheduled = QStringLiteral("( Recording Scheduled )");

namespace {

// What the set action locks and the cancel action frees again.
const char* const kScheduleOptions[] = {
    "fraOnceDaily", "lblOptRecOnce", "lblOptRecDaily", "lblOptRecWeekly", "dtpDate", "cmbWeekday",
    "cmbStartAmPm", "cmbStartHr",    "cmbStartMin",    "cmbHrs",          "cmbMin"};

} // namespace

void Schedule::setText(const char* control, const QString& text) {
    if (m_view)
        m_view->setText(QString::fromLatin1(control), text);
}

void Schedule::setVisible(const char* control, bool visible) {
    if (m_view)
        m_view->setVisible(QString::fromLatin1(control), visible);
}

void Schedule::setEnabled(const char* control, bool enabled) {
    if (m_view)
        m_view->setEnabled(QString::fromLatin1(control), enabled);
}

void Schedule::select(const char* list, int index) {
    if (m_view)
        m_view->select(QString::fromLatin1(list), index);
}

QDate Schedule::today() const {
    return m_ctx.platform.clock.now().date();
}

void Schedule::Load() {
    RecorderState& s = m_ctx.state;
    // A settings file may mark more than one repetition; the status line reads them in this
    // order, so the frame does too.
    const char* option = s.RecOnce ? "optRecOnce" : s.RecDaily ? "optRecDaily" : "optRecWeekly";
    if (m_view)
        m_view->setChecked(QString::fromLatin1(option));
    if (s.RecOnce)
        optRecOnce_Click();
    else if (s.RecDaily)
        optRecDaily_Click();
    else
        optRecWeekly_Click();

    const int weekday = std::clamp(s.StartWeekday - 1, 0, 6);
    select("cmbWeekday", weekday);
    cmbWeekday_Click(weekday);

    // The picker holds no date before today unless an armed schedule keeps it (start-up
    // cancels an armed once-only schedule whose start has passed). Loading raises no message.
    const QLocale locale = m_ctx.platform.clock.locale();
    QDate date = schedule::startDateFromText(s.StartDate, locale).value_or(today());
    if (date < today() && !s.AutoRecScheduled)
        date = today();
    if (m_view)
        m_view->setDate(date);
    s.StartDate = shortDateText(date, locale);

    const int amPm = s.StartAmPm == QLatin1String("AM") ? 0 : 1;
    select("cmbStartAmPm", amPm);
    cmbStartAmPm_Click(amPm);
    const int hour = std::clamp(s.StartHr.toInt() - 1, 0, 11);
    select("cmbStartHr", hour);
    cmbStartHr_Click(hour);
    const int minute = std::clamp(s.StartMin, 0, 59);
    select("cmbStartMin", minute);
    cmbStartMin_Click(minute);
    const int lengthHours = std::clamp(s.AutoHrs, 0, schedule::kMaxLengthHours);
    select("cmbHrs", lengthHours);
    cmbHrs_Click(lengthHours);
    const int lengthMinutes = std::clamp(s.AutoMin, 0, 59);
    select("cmbMin", lengthMinutes);
    cmbMin_Click(lengthMinutes);

    showArmed(s.AutoRecScheduled);
}

void Schedule::optRecOnce_Click() {
    RecorderState& s = m_ctx.state;
    s.RecOnce = true;
    s.RecDaily = false;
    s.RecWeekly = false;
    setText("lblStartDate", QStringLiteral("Start Date"));
    setVisible("dtpDate", true);
    setVisible("lblRecDaily", false);
    setVisible("cmbWeekday", false);
}

void Schedule::optRecDaily_Click() {
    RecorderState& s = m_ctx.state;
    s.RecOnce = false;
    s.RecDaily = true;
    s.RecWeekly = false;
    setText("lblStartDate", QString());
    setVisible("lblRecDaily", true);
    setVisible("dtpDate", false);
    setVisible("cmbWeekday", false);
}

void Schedule::optRecWeekly_Click() {
    RecorderState& s = m_ctx.state;
    s.RecOnce = false;
    s.RecDaily = false;
    s.RecWeekly = true;
    setText("lblStartDate", QStringLiteral("Day"));
    setVisible("cmbWeekday", true);
    setVisible("dtpDate", false);
    setVisible("lblRecDaily", false);
}

void Schedule::dtpDate_Change() {
    if (!m_view)
        return;
    QDate date = m_view->date();
    if (!date.isValid() || date < today()) {
        m_ctx.platform.messages.show(QStringLiteral("Error"), QStringLiteral("Invalid start date!"),
                                     MessageIcon::None);
        date = today();
        m_view->setDate(date);
    }
    m_ctx.state.StartDate = shortDateText(date, m_ctx.platform.clock.locale());
}

void Schedule::cmbWeekday_Click(int index) {
    m_ctx.state.StartWeekday = index + 1;
}

void Schedule::cmbStartHr_Click(int index) {
    m_ctx.state.StartHr = QString::number(index + 1);
}

void Schedule::cmbStartMin_Click(int index) {
    m_ctx.state.StartMin = index;
}

void Schedule::cmbStartAmPm_Click(int index) {
    m_ctx.state.StartAmPm = index != 0 ? QStringLiteral("PM") : QStringLiteral("AM");
}

void Schedule::cmbHrs_Click(int index) {
    RecorderState& s = m_ctx.state;
    s.AutoHrs = index;
    s.AutoLenTotSec = schedule::autoLengthSeconds(s.AutoHrs, s.AutoMin);
}

void Schedule::cmbMin_Click(int index) {
    RecorderState& s = m_ctx.state;
    s.AutoMin = index;
    s.AutoLenTotSec = schedule::autoLengthSeconds(s.AutoHrs, s.AutoMin);
}

void Schedule::cmdSetAutoRec_Click() {
    RecorderState& s = m_ctx.state;
    if (s.RecOnce &&
        schedule::onceStartPassed(s, m_ctx.platform.clock.now(), m_ctx.platform.clock.locale())) {
        m_ctx.platform.messages.show(
            QStringLiteral("Error"),
            QStringLiteral("The start date and time have already passed.\n"
                           "Please choose a later start, then click Set again."),
            MessageIcon::None);
        return;
    }
    s.AutoRecScheduled = true;
    showArmed(true);
    ShowScheduleStatus();
    m_ctx.tAutoRecSTARTchk->setEnabled(true);
}

void Schedule::cmdAutoRecCancel_Click() {
    m_ctx.state.AutoRecScheduled = false;
    showArmed(false);
    if (m_ctx.view)
        m_ctx.view->setText(QStringLiteral("lblMainSchedStatus"), kNotScheduled);
}

void Schedule::showArmed(bool armed) {
    setText("lblAutoRecScheduled", armed ? kScheduled : kNothingScheduled);
    setVisible("asbClock2", armed);
    setEnabled("cmdSetAutoRec", !armed);
    setEnabled("cmdAutoRecCancel", armed);
    for (const char* option : kScheduleOptions)
        setEnabled(option, !armed);
}

void Schedule::ShowScheduleStatus() {
    if (m_ctx.view)
        m_ctx.view->setText(QStringLiteral("lblMainSchedStatus"), scheduleStatusText(m_ctx.state));
}

} // namespace sonvale
