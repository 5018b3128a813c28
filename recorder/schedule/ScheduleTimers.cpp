/*
 * Compares the clock with the armed schedule and starts a recording when the two agree. A match
 * stops the start check, remembers the minute and hands over to the guard timer, which rearms
 * repeating schedules once that minute is over. The remembered minute is shared by the start
 * check, the guard and the end-of-recording reaction, so a recording that ends early cannot start
 * a second one within the same minute.
 */
#include "ScheduleTimers.h"

#include "Schedule.h"
#include "ScheduleModel.h"
#include "text/ClockText.h"
#include "text/TextForms.h"

namespace sonvale {

const QString ScheduleTimers::kFailedText =
    QStringLiteral("Automatic scheduled recording failed.\n"
                   "Manual recording was in progress.\n"
                   "\n"
                   "To avoid this error in the future,\n"
                   "stop manual recordings before scheduled start time.");

namespace {

QDateTime minuteOf(const QDateTime& moment) {
    const QTime time = moment.time();
    return QDateTime(moment.date(), QTime(time.hour(), time.minute()));
}

} // namespace

ScheduleTimers::ScheduleTimers(RecorderContext& context, RecordingControl& recording,
                               Schedule& schedule)
    : m_ctx(context), m_recording(recording), m_schedule(schedule),
      m_tFirstAutoMin(context.platform.timers.create(kIntervalMs)) {
    m_tFirstAutoMin->onTimeout = [this] { FirstMinuteGuard(); };
    m_recording.setEndedReaction([this] { recordingEnded(); });
}

bool ScheduleTimers::inFiredMinute(const QDateTime& now) const {
    // The date is part of the comparison, so the same time tomorrow does not match. Before the
    // first firing the stored value is invalid and the answer is false.
    return m_firedIn.isValid() && minuteOf(now) == m_firedIn;
}

void ScheduleTimers::StartCheck() {
    const RecorderState& s = m_ctx.state;
    if (!s.AutoRecScheduled)
        return;
    // One reading of the clock for the whole check: parts read at different moments could
    // match a minute the schedule does not name when the hour turns between two readings.
    const QDateTime now = m_ctx.platform.clock.now();
    if (inFiredMinute(now))
        return;
    if (s.RecOnce) {
        // The dates are compared as text, so StartDate must be written exactly as shortDateText
        // writes it for the current locale.
        if (s.StartDate != shortDateText(now.date(), m_ctx.platform.clock.locale()))
            return;
    } else if (!s.RecDaily) {
        if (s.StartWeekday != schedule::weekdayNumber(now.date()))
            return;
    }
    const ClockReading clock = readClock(now.time());
    if (s.StartAmPm != clock.amPm || s.StartHr != clock.hour || s.StartMin != clock.minute)
        return;
    // The guard is set going before the start is tried, so a repeating schedule listens again even
    // when a manual recording blocks this start.
    m_schedule.startCheckTimer().setEnabled(false);
    m_firedIn = minuteOf(now);
    m_tFirstAutoMin->setEnabled(true);
    CheckScheduledStart();
}

void ScheduleTimers::CheckScheduledStart() {
    RecorderState& s = m_ctx.state;
    if (m_recording.isRecording()) {
        m_ctx.platform.messages.show(QStringLiteral("Error!"), kFailedText, MessageIcon::None);
        return;
    }
    if (s.OutFileName.isEmpty())
        s.OutFileName = QStringLiteral("FreeTirel");
    // Remembered apart from RecOnce, so that recordingEnded can tell this recording from a manual
    // one, which must not cancel the schedule.
    m_scheduledOnce = s.RecOnce;
    m_recording.startScheduledRecording();
}

void ScheduleTimers::FirstMinuteGuard() {
    const QDateTime now = m_ctx.platform.clock.now();
    // Switched off again on each tick, in case something enabled the check meanwhile. After firing
    // at 7:05, the first tick in 7:06 falls through and ends the guard.
    if (inFiredMinute(now)) {
        m_schedule.startCheckTimer().setEnabled(false);
        return;
    }
    m_tFirstAutoMin->setEnabled(false);
    // The next day or week: a repeating schedule that is still set listens again.
    if (m_ctx.state.AutoRecScheduled && !m_ctx.state.RecOnce)
        m_schedule.startCheckTimer().setEnabled(true);
}

void ScheduleTimers::recordingEnded() {
    if (inFiredMinute(m_ctx.platform.clock.now()))
        m_schedule.startCheckTimer().setEnabled(false);
    if (m_scheduledOnce) {
        // Cleared before the cancel, so one scheduled recording cancels its schedule once.
        m_scheduledOnce = false;
        m_schedule.cmdAutoRecCancel_Click();
    }
}

void ScheduleTimers::resumeAfterStart() {
    RecorderState& s = m_ctx.state;
    if (!s.AutoRecScheduled)
        return;
    // A start in the current minute has not passed, so a program opened at 7:05:20 can still serve
    // a 7:05 schedule.
    if (s.RecOnce &&
        schedule::onceStartPassed(s, m_ctx.platform.clock.now(), m_ctx.platform.clock.locale())) {
        m_schedule.cmdAutoRecCancel_Click();
        return;
    }
    m_schedule.ShowScheduleStatus();
    m_schedule.startCheckTimer().setEnabled(true);
}

} // namespace sonvale
