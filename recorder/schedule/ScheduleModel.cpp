/*
 * Holds the rules that turn the stored schedule into list entries, dates and a start moment.
 * onceStart joins the date read by startDateFromText with the 12-hour time, and onceStartPassed
 * compares the result with the current minute; values that cannot be read come out as nullopt, not
 * as a guessed date.
 */
#include "ScheduleModel.h"

#include "text/TextForms.h"

namespace sonvale::schedule {

namespace {

QStringList numbers(int first, int last, const QString& picture) {
    QStringList items;
    for (int n = first; n <= last; ++n)
        items << formatNumber(n, picture);
    return items;
}

QDateTime startOfMinute(const QDateTime& moment) {
    const QTime time = moment.time();
    return QDateTime(moment.date(), QTime(time.hour(), time.minute()));
}

} // namespace

QStringList weekdayItems() {
    return {QStringLiteral(" Sunday"),    QStringLiteral(" Monday"),   QStringLiteral(" Tuesday"),
            QStringLiteral(" Wednesday"), QStringLiteral(" Thursday"), QStringLiteral(" Friday"),
            QStringLiteral(" Saturday")};
}

QStringList startHourItems() {
    return numbers(1, 12, QStringLiteral("0"));
}

QStringList startMinuteItems() {
    return numbers(0, 59, QStringLiteral("00"));
}

QStringList amPmItems() {
    return {QStringLiteral("AM"), QStringLiteral("PM")};
}

QStringList lengthHourItems() {
    return numbers(0, kMaxLengthHours, QStringLiteral("0"));
}

QStringList lengthMinuteItems() {
    return numbers(0, 59, QStringLiteral("0"));
}

int autoLengthSeconds(int hours, int minutes) {
    return hours * 60 * 60 + minutes * 60;
}

int weekdayNumber(const QDate& date) {
    // Qt counts Monday as 1 and Sunday as 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday gives 6 +
    // 1 = 7.
    return date.dayOfWeek() % 7 + 1;
}

std::optional<QDate> startDateFromText(const QString& text, const QLocale& locale) {
    const QDate stored = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (stored.isValid())
        return stored;
    // A two-digit year leaves the century open, so a format such as M/d/yy is read as M/d/yyyy.
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    const QDate date = locale.toDate(text.trimmed(), format);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString startDateText(const QDate& date) {
    return date.toString(Qt::ISODate);
}

std::optional<QDateTime> onceStart(const RecorderState& state, const QLocale& locale) {
    const auto date = startDateFromText(state.StartDate, locale);
    bool hourRead = false;
    const int hour = state.StartHr.toInt(&hourRead);
    if (!date || !hourRead || hour < 1 || hour > 12 || state.StartMin < 0 || state.StartMin > 59)
        return std::nullopt;
    const bool pm = state.StartAmPm == QLatin1String("PM");
    // The remainder turns 12 into 0: 12 AM is hour 0, 12 PM is 12 and 7 PM is 19.
    return QDateTime(*date, QTime(hour % 12 + (pm ? 12 : 0), state.StartMin));
}

bool onceStartPassed(const RecorderState& state, const QDateTime& now, const QLocale& locale) {
    const auto start = onceStart(state, locale);
    // Seconds are dropped from now, so at 19:05:30 a 19:05 start has not passed.
    return !start || *start < startOfMinute(now);
}

} // namespace sonvale::schedule
