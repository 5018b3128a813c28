#pragma once

#include <QDate>
#include <QString>

namespace sonvale {

// What the schedule's logic does to the schedule frame of the options dialog. Controls are
// addressed by their names (optRecOnce, cmbStartHr, lblAutoRecScheduled, ...), which are also
// their objectNames. Selections made through this view run no action: the logic runs the
// action itself, so loading and clicking take the same path.
class ScheduleView {
public:
    virtual ~ScheduleView() = default;

    virtual void setText(const QString& control, const QString& text) = 0;
    virtual void setVisible(const QString& control, bool visible) = 0;
    virtual void setEnabled(const QString& control, bool enabled) = 0;
    // Checks one of the option buttons optRecOnce, optRecDaily, optRecWeekly.
    virtual void setChecked(const QString& option) = 0;
    // Selects the entry at index in a list (cmbWeekday, cmbStartHr, ...).
    virtual void select(const QString& list, int index) = 0;
    // The date picker dtpDate.
    virtual QDate date() const = 0;
    virtual void setDate(const QDate& date) = 0;
};

} // namespace sonvale
