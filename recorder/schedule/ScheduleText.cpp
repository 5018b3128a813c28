#include "ScheduleText.h"

#include "state/TextForms.h"

namespace sonvale {

void ReadClock(RecorderState& state, const QTime& now) {
    // Always the recorder's own 12-hour form, so schedules also fire on 24-hour locales.
    state.ClockText = twelveHourTimeText(now);
    const QString& text = state.ClockText;
    state.ClockAmPm = text.right(2);
    state.ClockColonPos = static_cast<int>(text.indexOf(QLatin1Char(':'))) + 1;
    state.ClockHour =
        state.ClockColonPos == 2 ? text.left(1) : text.mid(state.ClockColonPos - 3, 2);
    state.ClockMinute = text.mid(state.ClockColonPos, 2).toInt();
}

QString scheduleStatusText(const RecorderState& state) {
    static const char* const kWeekdays[] = {"Sun.",   "Mon.", "Tues.", "Wed.",
                                            "Thurs.", "Fri.", "Sat."};
    QString text;
    if (state.RecOnce) {
        text = QStringLiteral("Auto: ") + state.StartDate + QStringLiteral(", ");
    } else if (state.RecDaily) {
        text = QStringLiteral("Auto: Daily, ");
    } else {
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
