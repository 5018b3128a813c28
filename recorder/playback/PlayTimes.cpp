/*
 * Splits a play position or a file length into hours, minutes and seconds by whole-number division
 * and formats them for display.
 */
#include "PlayTimes.h"

#include "text/TextForms.h"

namespace sonvale {

QString elapsedTimeText(int milliseconds) {
    // Each step removes what the larger units took: 3,725,000 ms gives 1 hour, 62 - 60 = 2 minutes
    // and 3725 - 120 - 3600 = 5 seconds.
    const int hours = milliseconds / 3600000;
    const int minutes = milliseconds / 60000 - 60 * hours;
    const int seconds = milliseconds / 1000 - 60 * minutes - 3600 * hours;
    return hoursMinutesSeconds(hours, minutes, seconds, QStringLiteral("0"));
}

QString totalTimeText(int seconds) {
    if (seconds < 3600) {
        const int minutes = seconds / 60;
        return formatNumber(minutes, QStringLiteral("#0")) + QLatin1Char(':') +
               formatNumber(seconds - 60 * minutes, QStringLiteral("00"));
    }
    const int hours = seconds / 3600;
    const int minutes = seconds / 60 - 60 * hours;
    return hoursMinutesSeconds(hours, minutes, seconds - 3600 * hours - 60 * minutes,
                               QStringLiteral("###,###,###"));
}

} // namespace sonvale
