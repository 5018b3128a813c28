/*
 * Builds and takes apart the text of recording paths without touching the disk; only "/" counts as
 * a folder separator.
 */
#include "FileNames.h"

#include "TextForms.h"

namespace sonvale {

QString dateTimeSuffix(const QDateTime& moment, const QLocale& locale) {
    QString text = generalDateTimeText(moment, locale);
    // A date such as 12/13/2023 would otherwise read as folders to the path functions below.
    text.replace(QLatin1Char('/'), QLatin1Char('-'));
    text.replace(QLatin1Char('\\'), QLatin1Char('-'));
    text.replace(QLatin1Char(' '), QLatin1Char('_'));
    text.replace(QLatin1Char(':'), QLatin1Char(';'));
    text.replace(QLatin1Char('.'), QLatin1Char('-'));
    return text;
}

QString fileNamePart(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString folderPart(const QString& path) {
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString numberedPath(const QString& path, int number) {
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    // Before the extension only: a name with dots of its own ("Talk v2.0") keeps them whole.
    const qsizetype last = path.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name is no extension: "a.b/Talk" with 2 becomes "a.b/Talk-2", while
    // "Talk.wav" becomes "Talk-2.wav".
    const qsizetype dot = last >= nameStart ? last : -1;
    const QString suffix = QLatin1Char('-') + QString::number(number);
    if (dot < 0)
        return path + suffix;
    return path.left(dot) + suffix + path.mid(dot);
}

} // namespace sonvale
