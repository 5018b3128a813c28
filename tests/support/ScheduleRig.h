#pragma once

#include "RecordingRig.h"
#include "ports/ScheduleView.h"
#include "schedule/Schedule.h"
#include "schedule/ScheduleTimers.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace sonvale::test {

// The schedule frame as the logic sees it, remembering what was done to each control.
struct FakeScheduleView final : ScheduleView {
    QHash<QString, QString> texts;
    QHash<QString, bool> shown;
    QHash<QString, bool> enabled;
    QHash<QString, int> selected;
    QString checked;
    QDate picked;
    void setText(ScheduleControl control, const QString& text) override {
        texts[nameOf(control)] = text;
    }
    void setVisible(ScheduleControl control, bool visible) override {
        shown[nameOf(control)] = visible;
    }
    void setEnabled(ScheduleControl control, bool on) override { enabled[nameOf(control)] = on; }
    void setChecked(ScheduleControl option) override { checked = nameOf(option); }
    void select(ScheduleControl list, int index) override { selected[nameOf(list)] = index; }
    int listIndex(ScheduleControl list) const override { return selected.value(nameOf(list), -1); }
    QDate date() const override { return picked; }
    void setDate(const QDate& date) override { picked = date; }
};

// A recorder on the simulated card whose clock drives the schedule's timers too.
struct ScheduleRig : Rig {
    std::vector<QDateTime> starts; // when each recording began

    Schedule& schedule() { return app->schedule(); }
    ManualTimer& startCheck() {
        return static_cast<ManualTimer&>(app->schedule().startCheckTimer());
    }
    ManualTimer& guard() {
        return static_cast<ManualTimer&>(app->scheduleTimers().tFirstAutoMin());
    }
    QString status() { return text("lblMainSchedStatus"); }

    // A schedule as the frame's controls would set it: hour 1..12, "AM"/"PM", length.
    void choose(int hour, int minute, const char* amPm, int lengthHours, int lengthMinutes) {
        schedule().cmbStartHr_Click(hour - 1);
        schedule().cmbStartMin_Click(minute);
        schedule().cmbStartAmPm_Click(QLatin1String(amPm) == QLatin1String("PM") ? 1 : 0);
        schedule().cmbHrs_Click(lengthHours);
        schedule().cmbMin_Click(lengthMinutes);
    }

    // One second of the window's life: the card and the length check, then the schedule's
    // two timers.
    void second() {
        const bool wasRecording = state().IsRecording;
        run(1000);
        startCheck().fire();
        guard().fire();
        if (!wasRecording && state().IsRecording)
            starts.push_back(clock.current);
    }
    // Lets time pass until the moment: second by second while something records or the
    // time of day lies in [fineFrom, fineTo], in half minutes otherwise, the schedule's timers
    // ticking at every step.
    void passUntil(const QDateTime& end, QTime fineFrom, QTime fineTo) {
        while (clock.current < end) {
            const QTime t = clock.current.time();
            if (state().IsRecording || guard().isEnabled() || (t >= fineFrom && t <= fineTo)) {
                second();
                continue;
            }
            clock.current = clock.current.addSecs(30);
            startCheck().fire();
            guard().fire();
        }
    }
    int failures() const {
        int count = 0;
        for (const ShownMessage& m : messages.shown)
            count += m.text == ScheduleTimers::kFailedText ? 1 : 0;
        return count;
    }
};

} // namespace sonvale::test
