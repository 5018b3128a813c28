#include "ScheduleTimers.h"

#include "Schedule.h"
#include "ScheduleModel.h"
#include "state/SettingsStore.h"
#include "text/ClockText.h"
#include "text/TextForms.h"

namespace sonvale {

const QString ScheduleTimers::kUnreadableDateText =
    QStringLiteral("The scheduled recording was cancelled:\n"
                   "its start date \"%1\" could not be read.\n"
                   "\n"
                   "Please choose the date again, then click Set.");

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
        if (schedule::startDateFromText(s.StartDate, m_ctx.platform.clock.locale()) != now.date())
            return;
    } else if (!s.RecDaily) {
        if (s.StartWeekday != schedule::weekdayNumber(now.date()))
            return;
    }
    const ClockReading clock = readClock(now.time());
    if (s.StartAmPm != clock.amPm || s.StartHr != clock.hour || s.StartMin != clock.minute)
        return;
    m_schedule.startCheckTimer().setEnabled(false);
    m_firedIn = minuteOf(now);
    // Kept at once: a program started again within this minute must not record it twice.
    m_ctx.state.ScheduleFiredIn = m_firedIn.toString(Qt::ISODate);
    writeSettings(m_ctx.state, m_ctx.store, {QStringLiteral("ScheduleFiredIn")});
    m_ctx.store.flush();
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
    m_scheduledOnce = s.RecOnce;
    m_recording.startScheduledRecording();
    // A once-only schedule that could not start is used up all the same; the recorder has
    // said why. Left armed it would wait for a minute that has gone, and the end of some
    // later recording would cancel it without a word.
    if (m_scheduledOnce && !m_recording.isRecording()) {
        m_scheduledOnce = false;
        m_schedule.cmdAutoRecCancel_Click();
    }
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
    const QDateTime now = m_ctx.platform.clock.now();
    const QDateTime fired = QDateTime::fromString(s.ScheduleFiredIn, Qt::ISODate);
    if (fired.isValid())
        m_firedIn = minuteOf(fired);
    if (!s.AutoRecScheduled)
        return;
    const QLocale locale = m_ctx.platform.clock.locale();
    if (s.RecOnce && !schedule::startDateFromText(s.StartDate, locale)) {
        m_schedule.cmdAutoRecCancel_Click();
        m_ctx.platform.messages.show(QStringLiteral("Error"),
                                     kUnreadableDateText.arg(s.StartDate.trimmed()),
                                     MessageIcon::None);
        return;
    }
    // A once-only schedule that fired before this start is used up, even when the program
    // ended before its recording did.
    const auto onceStart = schedule::onceStart(s, locale);
    const bool onceFired = s.RecOnce && m_firedIn.isValid() && onceStart == m_firedIn;
    if (s.RecOnce && (onceFired || schedule::onceStartPassed(s, now, locale))) {
        m_schedule.cmdAutoRecCancel_Click();
        return;
    }
    m_schedule.ShowScheduleStatus();
    // Started again within the minute the schedule fired in: that minute is not recorded
    // twice; the guard lets a repeating schedule listen again once it has passed.
    if (inFiredMinute(now)) {
        m_tFirstAutoMin->setEnabled(true);
        return;
    }
    m_schedule.startCheckTimer().setEnabled(true);
}

} // namespace sonvale
