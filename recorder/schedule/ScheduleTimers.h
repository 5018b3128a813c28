#pragma once

#include "ports/RecorderContext.h"

#include <QDateTime>

#include <memory>

namespace sonvale {

class Recorder;
class Schedule;

// The two one-second timers that turn an armed schedule into a recording: the start check
// (the context's tAutoRecSTARTchk) and the first-minute guard tFirstAutoMin, which keeps the
// start check off for the rest of the minute it fired in. A daily or weekly schedule is armed
// again once that minute has passed.
class ScheduleTimers {
public:
    static constexpr int kIntervalMs = 1000;

    ScheduleTimers(RecorderContext& context, Recorder& recorder, Schedule& schedule);

    // Each tick of tAutoRecSTARTchk.
    void StartCheck();
    // Compares the clock read by the start check with the schedule's start time; in that
    // minute it starts the scheduled recording, or says why it cannot.
    void CheckScheduledStart();
    // Each tick of tFirstAutoMin.
    void FirstMinuteGuard();

    // At start-up: a schedule stored as armed is armed again, unless it is a once-only
    // schedule whose start has passed, which is cancelled.
    void resumeAfterStart();

    WindowTimer& tFirstAutoMin() { return *m_tFirstAutoMin; }

    static const QString kFailedText;

private:
    RecorderContext& m_ctx;
    Recorder& m_recorder;
    Schedule& m_schedule;
    std::unique_ptr<WindowTimer> m_tFirstAutoMin;
    // The minute (date and time) the schedule last fired in. Stops a second start in that
    // minute whatever clears FiredMinute meanwhile (a recording ending by its length).
    QDateTime m_firedIn;
    // The minute of the start check's reading of the clock.
    QDateTime m_readMinute;
};

} // namespace sonvale
