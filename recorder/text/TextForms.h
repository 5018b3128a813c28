#pragma once

// How numbers, dates and times become text on the recorder's displays and in file names.

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace sonvale {

// Formats with a picture such as "###,###,##0.00" or "00": "0" a digit always shown, "#" a
// digit shown when significant, "," thousands grouping, "." the decimal point. Halves round
// away from zero, as the displays always have.
QString formatNumber(double value, const QString& picture);

// The locale's short date, always with a four-digit year (12/13/2023, 13.12.2023).
QString shortDateText(const QDate& date, const QLocale& locale);
// The 12-hour time the recorder writes everywhere: 2:44:13 PM.
QString twelveHourTimeText(const QTime& time);
// Short date, a blank, and the 12-hour time.
QString generalDateTimeText(const QDateTime& moment, const QLocale& locale);

// The two lines of the disk status: megabytes recorded above megabytes free.
QString diskStatusText(double recordedMB, qint64 freeBytes);

// Whole seconds of a length in milliseconds, halves to the even neighbour.
int wholeSeconds(qint64 milliseconds);

// Elapsed or set lengths: hours with the given picture, then ":mm:ss".
QString hoursMinutesSeconds(int hours, int minutes, int seconds,
                            const QString& hoursPicture = QStringLiteral("###,###,##0"));

} // namespace sonvale
