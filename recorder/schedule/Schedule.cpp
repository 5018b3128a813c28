/*
 * Turns what the user does in the schedule frame into fields of the shared RecorderState, and
 * shows that state in the frame and on the main window. Control actions run the click handlers;
 * Load runs the same handlers after bringing stored values into range, so both paths write the
 * state in one form. Setting a schedule checks it, marks it armed, switches on the start-check
 * timer and saves; cancelling clears the mark and saves. ScheduleTimers reads the same state on
 * its ticks and calls back into the cancel action.
 */
#include "Schedule.h"

#include "ScheduleModel.h"
#include "ScheduleText.h"
#include "ScheduleTimers.h"
#include "ports/MainView.h"
#include "ports/ScheduleView.h"
#include "state/SettingsStore.h"
#include "text/TextForms.h"

#include <algorithm>

namespace sonvale {

const QString Schedule::kNotScheduled = QStringLiteral("Auto - not scheduled");
const QString Schedule::kNothingScheduled = QStringLiteral("( No Recording Scheduled )");
const QString Schedule::kScheduled = QStringLiteral("( Recording Scheduled )");
const QString Schedule::kZeroLengthText =
    QStringLiteral("Scheduled recording time length is set to 0.\n"
                   "Choose how many hours and minutes to record,\n"
                   "then click Set again.");

namespace {

// What the set action locks and the cancel action frees again.
constexpr ScheduleControl kScheduleOptions[] = {
    ScheduleControl::fraOnceDaily,   ScheduleControl::lblOptRecOnce,
    ScheduleControl::lblOptRecDaily, ScheduleControl::lblOptRecWeekly,
    ScheduleControl::dtpDate,        ScheduleControl::cmbWeekday,
    ScheduleControl::cmbStartAmPm,   ScheduleControl::cmbStartHr,
    ScheduleControl::cmbStartMin,    ScheduleControl::cmbHrs,
    ScheduleControl::cmbMin};

} // namespace

// Only creates the timer and wires the controls. The timer is switched on by the set action and by
// ScheduleTimers, which also switches it off.
Schedule::Schedule(RecorderContext& context)
    : m_ctx(context),
      m_tAutoRecSTARTchk(context.platform.timers.create(ScheduleTimers::kIntervalMs)) {
    m_actions.on(ScheduleControl::optRecOnce, [this] { optRecOnce_Click(); });
    m_actions.on(ScheduleControl::optRecDaily, [this] { optRecDaily_Click(); });
    m_actions.on(ScheduleControl::optRecWeekly, [this] { optRecWeekly_Click(); });
    m_actions.on(ScheduleControl::cmdSetAutoRec, [this] { cmdSetAutoRec_Click(); });
    m_actions.on(ScheduleControl::cmdAutoRecCancel, [this] { cmdAutoRecCancel_Click(); });
    m_actions.on(ScheduleControl::dtpDate, [this] { dtpDate_Change(); });
    // The six lists share one wrapper that reads the selected index when the user acts and hands
    // it to the member function. The list and action are captured by value because the stored
    // action outlives this constructor.
    const auto onChoice = [this](ScheduleControl list, void (Schedule::*action)(int)) {
        m_actions.on(list, [this, list, action] {
            if (m_view)
                (this->*action)(m_view->listIndex(list));
        });
    };
    onChoice(ScheduleControl::cmbWeekday, &Schedule::cmbWeekday_Click);
    onChoice(ScheduleControl::cmbStartHr, &Schedule::cmbStartHr_Click);
    onChoice(ScheduleControl::cmbStartMin, &Schedule::cmbStartMin_Click);
    onChoice(ScheduleControl::cmbStartAmPm, &Schedule::cmbStartAmPm_Click);
    onChoice(ScheduleControl::cmbHrs, &Schedule::cmbHrs_Click);
    onChoice(ScheduleControl::cmbMin, &Schedule::cmbMin_Click);
}

void Schedule::setText(ScheduleControl control, const QString& text) {
    if (m_view)
        m_view->setText(control, text);
}

void Schedule::setVisible(ScheduleControl control, bool visible) {
    if (m_view)
        m_view->setVisible(control, visible);
}

void Schedule::setEnabled(ScheduleControl control, bool enabled) {
    if (m_view)
        m_view->setEnabled(control, enabled);
}

void Schedule::select(ScheduleControl list, int index) {
    if (m_view)
        m_view->select(list, index);
}

QDate Schedule::today() const {
    return m_ctx.platform.clock.now().date();
}

void Schedule::Load() {
    RecorderState& s = m_ctx.state;
    // A settings file may mark more than one repetition; the status line reads them in this
    // order, so the frame does too.
    const ScheduleControl option = s.RecOnce    ? ScheduleControl::optRecOnce
                                   : s.RecDaily ? ScheduleControl::optRecDaily
                                                : ScheduleControl::optRecWeekly;
    if (m_view)
        m_view->setChecked(option);
    // Running the handler, not only checking the button, makes the three flags exclusive again:
    // with RecOnce and RecDaily both stored, RecOnce stays and RecDaily is cleared. With none
    // stored the schedule becomes weekly.
    if (s.RecOnce)
        optRecOnce_Click();
    else if (s.RecDaily)
        optRecDaily_Click();
    else
        optRecWeekly_Click();

    // StartWeekday counts from 1 and the list from 0. A stored 0 gives index 0 and is written back
    // as 1, Sunday; a stored 9 gives index 6 and is written back as 7, Saturday.
    const int weekday = std::clamp(s.StartWeekday - 1, 0, 6);
    select(ScheduleControl::cmbWeekday, weekday);
    // Called directly so that the corrected value reaches the state even without a view; the other
    // lists below follow the same pattern.
    cmbWeekday_Click(weekday);

    // The picker holds no date before today unless an armed schedule keeps it (start-up
    // cancels an armed once-only schedule whose start has passed). Loading raises no message.
    const QLocale locale = m_ctx.platform.clock.locale();
    const auto stored = schedule::startDateFromText(s.StartDate, locale);
    QDate date = stored.value_or(today());
    if (date < today() && !s.AutoRecScheduled)
        date = today();
    if (m_view)
        m_view->setDate(date);
    // An armed schedule whose date cannot be read keeps it as it is: it is cancelled with
    // its reason, never moved to today.
    if (stored || !s.AutoRecScheduled)
        s.StartDate = schedule::startDateText(date);

    const int amPm = s.StartAmPm == QLatin1String("AM") ? 0 : 1;
    select(ScheduleControl::cmbStartAmPm, amPm);
    cmbStartAmPm_Click(amPm);
    // toInt gives 0 for text that is no number, so an unreadable hour becomes index 0 and is
    // stored as "1"; "15" becomes index 11 and is stored as "12".
    const int hour = std::clamp(s.StartHr.toInt() - 1, 0, 11);
    select(ScheduleControl::cmbStartHr, hour);
    cmbStartHr_Click(hour);
    const int minute = std::clamp(s.StartMin, 0, 59);
    select(ScheduleControl::cmbStartMin, minute);
    cmbStartMin_Click(minute);
    const int lengthHours = std::clamp(s.AutoHrs, 0, schedule::kMaxLengthHours);
    select(ScheduleControl::cmbHrs, lengthHours);
    cmbHrs_Click(lengthHours);
    // The total length is final only after this second handler. With a stored 1 hour and 75
    // minutes, the hours handler still counts 75 and gives 8100 seconds; the minutes handler then
    // stores 59 and gives 7140.
    const int lengthMinutes = std::clamp(s.AutoMin, 0, 59);
    select(ScheduleControl::cmbMin, lengthMinutes);
    cmbMin_Click(lengthMinutes);

    // Only the display follows the armed mark here; starting the timer after a program start is
    // left to ScheduleTimers::resumeAfterStart.
    showArmed(s.AutoRecScheduled);
}

void Schedule::optRecOnce_Click() {
    RecorderState& s = m_ctx.state;
    s.RecOnce = true;
    s.RecDaily = false;
    s.RecWeekly = false;
    setText(ScheduleControl::lblStartDate, QStringLiteral("Start Date"));
    setVisible(ScheduleControl::dtpDate, true);
    setVisible(ScheduleControl::lblRecDaily, false);
    setVisible(ScheduleControl::cmbWeekday, false);
}

void Schedule::optRecDaily_Click() {
    RecorderState& s = m_ctx.state;
    s.RecOnce = false;
    s.RecDaily = true;
    s.RecWeekly = false;
    setText(ScheduleControl::lblStartDate, QString());
    setVisible(ScheduleControl::lblRecDaily, true);
    setVisible(ScheduleControl::dtpDate, false);
    setVisible(ScheduleControl::cmbWeekday, false);
}

void Schedule::optRecWeekly_Click() {
    RecorderState& s = m_ctx.state;
    s.RecOnce = false;
    s.RecDaily = false;
    s.RecWeekly = true;
    setText(ScheduleControl::lblStartDate, QStringLiteral("Day"));
    setVisible(ScheduleControl::cmbWeekday, true);
    setVisible(ScheduleControl::dtpDate, false);
    setVisible(ScheduleControl::lblRecDaily, false);
}

void Schedule::dtpDate_Change() {
    if (!m_view)
        return;
    QDate date = m_view->date();
    // An invalid date from the picker is refused like a past one, and both put today in the picker
    // and the state. Today itself is accepted, since the time of day is judged only when Set is
    // clicked.
    if (!date.isValid() || date < today()) {
        m_ctx.platform.messages.show(QStringLiteral("Error"), QStringLiteral("Invalid start date!"),
                                     MessageIcon::None);
        date = today();
        m_view->setDate(date);
    }
    m_ctx.state.StartDate = schedule::startDateText(date);
}

void Schedule::cmbWeekday_Click(int index) {
    m_ctx.state.StartWeekday = index + 1;
}

void Schedule::cmbStartHr_Click(int index) {
    // The start check compares this text with the clock's hour, so its form matters: index 6 gives
    // "7", without a leading zero.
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
    // Recomputed here and in cmbMin_Click because the set action looks at the total alone to
    // detect a zero length. 1 hour and 30 minutes give 5400.
    s.AutoLenTotSec = schedule::autoLengthSeconds(s.AutoHrs, s.AutoMin);
}

void Schedule::cmbMin_Click(int index) {
    RecorderState& s = m_ctx.state;
    s.AutoMin = index;
    s.AutoLenTotSec = schedule::autoLengthSeconds(s.AutoHrs, s.AutoMin);
}

void Schedule::cmdSetAutoRec_Click() {
    RecorderState& s = m_ctx.state;
    if (s.AutoLenTotSec == 0) {
        m_ctx.platform.messages.show(QStringLiteral("Error"), kZeroLengthText, MessageIcon::None);
        return;
    }
    // Only a once-only schedule can be too late; a daily or weekly one waits for its next match.
    // The current minute still counts as in time: at 19:05:30 a start of 7:05 PM is accepted.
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
    m_tAutoRecSTARTchk->setEnabled(true);
    storeSchedule();
}

void Schedule::cmdAutoRecCancel_Click() {
    // Only the armed mark is cleared, so the chosen date, time and length stay for the next Set.
    // ScheduleTimers also calls this, when a once-only schedule is used up or its date cannot be
    // read.
    m_ctx.state.AutoRecScheduled = false;
    showArmed(false);
    if (m_ctx.view)
        m_ctx.view->setText(MainControl::lblMainSchedStatus, kNotScheduled);
    storeSchedule();
}

void Schedule::storeSchedule() {
    // Set and Cancel hold at once, OK or not: a schedule cancelled here must not come back
    // armed at the next start, nor one set here be lost to a crash.
    static const QStringList kKeys{
        QStringLiteral("RecOnce"),       QStringLiteral("RecDaily"),
        QStringLiteral("RecWeekly"),     QStringLiteral("StartWeekday"),
        QStringLiteral("StartDate"),     QStringLiteral("StartAmPm"),
        QStringLiteral("StartHr"),       QStringLiteral("StartMin"),
        QStringLiteral("AutoHrs"),       QStringLiteral("AutoMin"),
        QStringLiteral("AutoLenTotSec"), QStringLiteral("AutoRecScheduled")};
    // ScheduleFiredIn is not among the keys, as the start check saves it itself when it fires. A
    // new schedule field has to join the list to be saved here.
    writeSettings(m_ctx.state, m_ctx.store, kKeys);
    m_ctx.store.flush();
}

// Changes the display only, neither state nor timer. Set and Cancel are enabled in turn, so one of
// them is usable at a time.
void Schedule::showArmed(bool armed) {
    setText(ScheduleControl::lblAutoRecScheduled, armed ? kScheduled : kNothingScheduled);
    setVisible(ScheduleControl::asbClock2, armed);
    setEnabled(ScheduleControl::cmdSetAutoRec, !armed);
    setEnabled(ScheduleControl::cmdAutoRecCancel, armed);
    for (const ScheduleControl option : kScheduleOptions)
        setEnabled(option, !armed);
}

void Schedule::ShowScheduleStatus() {
    if (m_ctx.view)
        m_ctx.view->setText(MainControl::lblMainSchedStatus,
                            scheduleStatusText(m_ctx.state, m_ctx.platform.clock.locale()));
}

} // namespace sonvale
