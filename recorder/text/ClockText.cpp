/*
 * Cuts the recorder's twelve-hour text by position, which relies on a two-letter marker at its
 * end.
 */
#include "ClockText.h"

#include "TextForms.h"

namespace sonvale {

ClockReading readClock(const QTime& now) {
    ClockReading clock;
    clock.text = twelveHourTimeText(now);
    const QString& text = clock.text;
    clock.amPm = text.right(2);
    clock.colonPos = static_cast<int>(text.indexOf(QLatin1Char(':'))) + 1;
    // "2:44:13 PM" has its colon at 2 and gives "2"; "12:05:09 AM" has it at 3 and gives "12".
    clock.hour = clock.colonPos == 2 ? text.left(1) : text.mid(clock.colonPos - 3, 2);
    clock.minute = text.mid(clock.colonPos, 2).toInt();
    return clock;
}

} // namespace sonvale
