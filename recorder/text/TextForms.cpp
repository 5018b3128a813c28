/*
 * Builds display texts, with formatNumber as the base of the disk and duration texts. Its
 * separators are fixed characters, so those texts look the same in every locale; only the short
 * date follows the locale passed in.
 */
#include "TextForms.h"

#include <QDateTime>

#include <cmath>

namespace sonvale {

QString formatNumber(double value, const QString& picture) {
    const int point = picture.indexOf(QLatin1Char('.'));
    const QString integerPart = point < 0 ? picture : picture.left(point);
    const int decimals = point < 0 ? 0 : static_cast<int>(picture.size() - point - 1);
    // Each "0" before the point is one digit of minimum width: "00" turns 5 into "05".
    const int minIntegerDigits = static_cast<int>(integerPart.count(QLatin1Char('0')));
    const bool grouping = integerPart.contains(QLatin1Char(','));

    const double scale = std::pow(10.0, decimals);
    // Rounding the absolute value sends 2.5 to 3 and -2.5 to -3; the sign is added at the end.
    const double rounded = std::round(std::fabs(value) * scale) / scale;
    QString digits = QString::number(rounded, 'f', decimals);
    QString whole = point < 0 ? digits : digits.section(QLatin1Char('.'), 0, 0);
    const QString fraction = decimals > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();

    if (whole == QLatin1String("0") && minIntegerDigits == 0)
        whole.clear();
    while (whole.size() < minIntegerDigits)
        whole.prepend(QLatin1Char('0'));
    if (grouping) {
        // Working from the right keeps the remaining positions valid: 1234567 becomes 1234,567 and
        // then 1,234,567.
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    }
    QString text = whole;
    if (decimals > 0)
        text += QLatin1Char('.') + fraction;
    // Testing the rounded value keeps -0.001 with two decimals from showing as "-0.00".
    if (value < 0 && rounded != 0.0)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString shortDateText(const QDate& date, const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Checked first because replacing "yy" inside "yyyy" would double the year field.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return locale.toString(date, format);
}

QString twelveHourTimeText(const QTime& time) {
    // The C locale keeps the marker at AM or PM, whose two letters readClock cuts off.
    return QLocale::c().toString(time, QStringLiteral("h:mm:ss AP"));
}

QString generalDateTimeText(const QDateTime& moment, const QLocale& locale) {
    return shortDateText(moment.date(), locale) + QLatin1Char(' ') +
           twelveHourTimeText(moment.time());
}

QString diskStatusText(double recordedMB, qint64 freeBytes) {
    const QString picture = QStringLiteral("###,###,###,##0.00");
    return formatNumber(recordedMB, picture) + QLatin1Char('\n') +
           formatNumber(static_cast<double>(freeBytes) / 1024.0 / 1024.0, picture);
}

int wholeSeconds(qint64 milliseconds) {
    // With the default rounding mode 2500 ms gives 2 and 3500 ms gives 4.
    return static_cast<int>(std::nearbyint(static_cast<double>(milliseconds) / 1000.0));
}

QString hoursMinutesSeconds(int hours, int minutes, int seconds, const QString& hoursPicture) {
    // Nothing is carried over: 75 minutes show as "75".
    return formatNumber(hours, hoursPicture) + QLatin1Char(':') +
           formatNumber(minutes, QStringLiteral("00")) + QLatin1Char(':') +
           formatNumber(seconds, QStringLiteral("00"));
}

} // namespace sonvale
