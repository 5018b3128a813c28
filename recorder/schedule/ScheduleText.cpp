/*
 * Builds the status line from the repetition, the start time and the length, in that order, and
 * reads the repetition flags with once before daily before weekly, as the frame does when it
 * loads.
 */
#include "ScheduleText.h"

#include "ScheduleModel.h"
#include "text/TextForms.h"

namespace sonvale {

QString scheduleStatusText(const RecorderState& state, const QLocale& locale) {
    static const char* const kWeekdays[] = {"Sun.",   "Mon.", "Tues.", "Wed.",
                                            "Thurs.", "Fri.", "Sat."};
    QString text;
    if (state.RecOnce) {
        const auto date = schedule::startDateFromText(state.StartDate, locale);
        // A date that cannot be read is shown as it is stored.
        text = QStringLiteral("Auto: ") + (date ? shortDateText(*date, locale) : state.StartDate) +
               QStringLiteral(", ");
    } else if (state.RecDaily) {
        text = QStringLiteral("Auto: Daily, ");
    } else {
        // The range check keeps a stored number outside 1 to 7 from indexing past the table; the
        // day is then left blank.
        const bool known = state.StartWeekday >= 1 && state.StartWeekday <= 7;
        text = QStringLiteral("Auto: ") +
               (known ? QString::fromLatin1(kWeekdays[state.StartWeekday - 1]) : QString()) +
               QStringLiteral(", ");
    }
    const auto hour = state.StartHr.toInt();
    text += formatNumber(hour, QStringLiteral("#0")) + QLatin1Char(':') +
            formatNumber(state.StartMin, QStringLiteral("00")) + QLatin1Char(' ') +
            state.StartAmPm + QStringLiteral(", ");
    text += formatNumber(state.AutoHrs, QStringLiteral("#,###,###,##0")) + QLatin1Char(':') +
            formatNumber(state.AutoMin, QStringLiteral("00"));
    return text;
}

} // namespace sonvale
