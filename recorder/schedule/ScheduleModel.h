#pragma once

// The schedule's values as the frame offers them, and the few computations on them that do
// not depend on the clock.

#include "state/RecorderState.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <optional>

namespace sonvale::schedule {

// The longest recording a schedule offers: 199 hours and 59 minutes.
inline constexpr int kMaxLengthHours = 199;

// The lists of the frame, in their order: the selected index is the value (or value + 1).
QStringList weekdayItems();      // " Sunday" ... " Saturday"
QStringList startHourItems();    // "1" ... "12"
QStringList startMinuteItems();  // "00" ... "59"
QStringList amPmItems();         // "AM", "PM"
QStringList lengthHourItems();   // "0" ... "199"
QStringList lengthMinuteItems(); // "0" ... "59"

// Length of a scheduled recording in seconds.
int autoLengthSeconds(int hours, int minutes);

// 1 = Sunday ... 7 = Saturday.
int weekdayNumber(const QDate& date);

// The date a once-only schedule keeps as text: yyyy-MM-dd, whatever the language, or in
// files of older versions the locale's short date; nullopt when the text is no such date.
std::optional<QDate> startDateFromText(const QString& text, const QLocale& locale);
// The text a date is kept as.
QString startDateText(const QDate& date);

// The minute a once-only schedule starts in; nullopt when its date or time cannot be read.
std::optional<QDateTime> onceStart(const RecorderState& state, const QLocale& locale);

// True when a once-only schedule can no longer fire: its minute lies before the minute of
// now, or its date cannot be read.
bool onceStartPassed(const RecorderState& state, const QDateTime& now, const QLocale& locale);

} // namespace sonvale::schedule
