#pragma once

#include "ports/ControlIds.h"
#include "ports/RecorderContext.h"

#include <QDate>

namespace sonvale {

class ScheduleView;

// The schedule frame's behaviour: the repetition switch, the date check, the lists, the set
// and cancel actions, and the schedule's status line on the main window. Works without the
// frame too (no view): the state and the main window follow all the same.
class Schedule {
public:
    explicit Schedule(RecorderContext& context);

    void setView(ScheduleView* view) { m_view = view; }
    // The start check's timer (tAutoRecSTARTchk): it listens while a schedule is armed.
    WindowTimer& startCheckTimer() { return *m_tAutoRecSTARTchk; }
    // What each control of the frame does when the user acts on it.
    const ControlActions<ScheduleControl>& actions() const { return m_actions; }

    // Fills the frame from the state (the dialog's load). An armed schedule stays armed: the
    // frame shows it set, options locked, Cancel the way back.
    void Load();

    void optRecOnce_Click();
    void optRecDaily_Click();
    void optRecWeekly_Click();
    // The picker's date changed: a date before today is refused with a message.
    void dtpDate_Change();
    void cmbWeekday_Click(int index);
    void cmbStartHr_Click(int index);
    void cmbStartMin_Click(int index);
    void cmbStartAmPm_Click(int index);
    void cmbHrs_Click(int index);
    void cmbMin_Click(int index);
    // The set action: arms the schedule and starts the start check. A once-only schedule
    // whose start has passed is refused with a message and stays unset.
    void cmdSetAutoRec_Click();
    // The cancel action. The timers run on; the start check does nothing while no schedule
    // is armed.
    void cmdAutoRecCancel_Click();

    // The status line into the main window's lblMainSchedStatus.
    void ShowScheduleStatus();

    static const QString kNotScheduled;     // main window
    static const QString kNothingScheduled; // the frame, nothing set
    static const QString kScheduled;        // the frame, a schedule set
    static const QString kZeroLengthText;   // Set with a length of 0:00

private:
    void showArmed(bool armed);
    void storeSchedule();
    void setText(ScheduleControl control, const QString& text);
    void setVisible(ScheduleControl control, bool visible);
    void setEnabled(ScheduleControl control, bool enabled);
    void select(ScheduleControl list, int index);
    QDate today() const;

    RecorderContext& m_ctx;
    ScheduleView* m_view = nullptr;
    ControlActions<ScheduleControl> m_actions;
    std::unique_ptr<WindowTimer> m_tAutoRecSTARTchk;
};

} // namespace sonvale
