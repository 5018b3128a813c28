#include "ScheduleTimers.h"

#include "Schedule.h"
#include "ScheduleModel.h"
#include "ScheduleText.h"
#include "recording/Recorder.h"
#include "state/TextForms.h"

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

ScheduleTimers::ScheduleTimers(RecorderContext& context, Recorder& recorder, Schedule& schedule)
    : m_ctx(context), m_recorder(recorder), m_schedule(schedule),
      m_tFirstAutoMin(context.platform.timers.create(kIntervalMs)) {
    m_tFirstAutoMin->onTimeout = [this] { FirstMinuteGuard(); };
}

void ScheduleTimers::StartCheck() {
    RecorderState& s = m_ctx.state;
    if (!s.AutoRecScheduled)
        return;
    // One reading of the clock for the whole check: parts read at different moments could
    // match a minute the schedule does not name when the hour turns between two readings.
    const QDateTime now = m_ctx.platform.clock.now();
    if (minuteOf(now) == m_firedIn)
        return;
    if (s.RecOnce) {
        s.TodayDate = shortDateText(now.date(), m_ctx.platform.clock.locale());
        if (s.StartDate != s.TodayDate)
            return;
    } else if (!s.RecDaily) {
        s.TodayWeekday = schedule::weekdayNumber(now.date());
        if (s.StartWeekday != s.TodayWeekday)
            return;
    }
    ReadClock(s, now.time());
    m_readMinute = minuteOf(now);
    CheckScheduledStart();
}

void ScheduleTimers::CheckScheduledStart() {
    RecorderState& s = m_ctx.state;
    if (s.StartAmPm != s.ClockAmPm || s.StartHr != s.ClockHour || s.StartMin != s.ClockMinute)
        return;
    m_ctx.tAutoRecSTARTchk->setEnabled(false);
    m_firedIn = m_readMinute;
    s.FiredMinute = s.ClockMinute;
    m_tFirstAutoMin->setEnabled(true);
    if (s.IsRecording) {
        m_ctx.platform.messages.show(QStringLiteral("Error!"), kFailedText, MessageIcon::None);
        return;
    }
    if (s.OutFileName.isEmpty())
        s.OutFileName = QStringLiteral("FreeTirel");
    s.ScheduledOnce = s.RecOnce;
    s.RecordKind = QStringLiteral("auto");
    m_recorder.RecordNOW();
}

void ScheduleTimers::FirstMinuteGuard() {
    RecorderState& s = m_ctx.state;
    const QDateTime now = m_ctx.platform.clock.now();
    ReadClock(s, now.time());
    // A recording that ended by its length has cleared FiredMinute already; the minute it
    // started in still must not start another.
    if (s.FiredMinute == s.ClockMinute || minuteOf(now) == m_firedIn) {
        m_ctx.tAutoRecSTARTchk->setEnabled(false);
        return;
    }
    m_tFirstAutoMin->setEnabled(false);
    s.FiredMinute = -1;
    // The next day or week: a repeating schedule that is still set listens again.
    if (s.AutoRecScheduled && !s.RecOnce)
        m_ctx.tAutoRecSTARTchk->setEnabled(true);
}

void ScheduleTimers::resumeAfterStart() {
    RecorderState& s = m_ctx.state;
    if (!s.AutoRecScheduled)
        return;
    if (s.RecOnce &&
        schedule::onceStartPassed(s, m_ctx.platform.clock.now(), m_ctx.platform.clock.locale())) {
        m_schedule.cmdAutoRecCancel_Click();
        return;
    }
    m_schedule.ShowScheduleStatus();
    m_ctx.tAutoRecSTARTchk->setEnabled(true);
}

} // namespace sonvale
