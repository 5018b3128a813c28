#pragma once

#include <QString>
#include <QTime>

namespace sonvale {

// The time of day cut into the 12-hour parts in which schedules keep their start time.
struct ClockReading {
    QString text;     // "2:44:13 PM"
    QString amPm;     // "PM"
    int colonPos = 0; // 1-based position of the first colon
    QString hour;     // "2", "12"
    int minute = 0;
};

// Always the recorder's own 12-hour form, so schedules also fire on 24-hour locales.
ClockReading readClock(const QTime& now);

} // namespace sonvale
