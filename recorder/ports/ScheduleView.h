#pragma once

#include "ports/ControlIds.h"

#include <QDate>
#include <QString>

namespace sonvale {

// What the schedule's logic does to the schedule frame of the options dialog, its controls
// by their typed ids. Selections made through this view run no action: the logic runs the
// action itself, so loading and clicking take the same path.
class ScheduleView {
public:
    virtual ~ScheduleView() = default;

    virtual void setText(ScheduleControl control, const QString& text) = 0;
    virtual void setVisible(ScheduleControl control, bool visible) = 0;
    virtual void setEnabled(ScheduleControl control, bool enabled) = 0;
    // Checks one of the option buttons optRecOnce, optRecDaily, optRecWeekly.
    virtual void setChecked(ScheduleControl option) = 0;
    // Selects the entry at index in a list (cmbWeekday, cmbStartHr, ...).
    virtual void select(ScheduleControl list, int index) = 0;
    // -1: no entry selected.
    virtual int listIndex(ScheduleControl list) const = 0;
    // The date picker dtpDate.
    virtual QDate date() const = 0;
    virtual void setDate(const QDate& date) = 0;
};

} // namespace sonvale
