#pragma once

#include "ports/RecorderContext.h"
#include "ports/RecordingControl.h"

#include <QDateTime>

#include <memory>

namespace sonvale {

class Schedule;

// The two one-second timers that turn an armed schedule into a recording: the start check
// (the schedule's tAutoRecSTARTchk) and the first-minute guard tFirstAutoMin, which keeps the
// start check off for the rest of the minute it fired in. A daily or weekly schedule is armed
// again once that minute has passed.
class ScheduleTimers {
public:
    static constexpr int kIntervalMs = 1000;

    ScheduleTimers(RecorderContext& context, RecordingControl& recording, Schedule& schedule);

    // Each tick of tAutoRecSTARTchk.
    void StartCheck();
    // The start check found the schedule's minute: starts the scheduled recording, or says
    // why it cannot.
    void CheckScheduledStart();
    // Each tick of tFirstAutoMin.
    void FirstMinuteGuard();

    // At start-up: a schedule stored as armed is armed again, unless it is a once-only
    // schedule whose start has passed, which is cancelled.
    void resumeAfterStart();

    WindowTimer& tFirstAutoMin() { return *m_tFirstAutoMin; }
    // The minute (date and time) the schedule last fired in; null before it ever fired.
    const QDateTime& firedIn() const { return m_firedIn; }
    // The recording running now was started by a once-only schedule.
    bool scheduledOnce() const { return m_scheduledOnce; }

    static const QString kFailedText;
    static const QString kUnreadableDateText; // %1: the date as stored

private:
    // Whatever ended a recording: in the minute the schedule fired the start check stays
    // off, and a once-only schedule is used up.
    void recordingEnded();
    bool inFiredMinute(const QDateTime& now) const;

    RecorderContext& m_ctx;
    RecordingControl& m_recording;
    Schedule& m_schedule;
    std::unique_ptr<WindowTimer> m_tFirstAutoMin;
    QDateTime m_firedIn;
    bool m_scheduledOnce = false;
};

} // namespace sonvale
