#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <functional>

namespace sonvale {

// The date-time suffix of a recording's name: the general date and time with the characters
// a file name should not hold replaced (12/13/2023 2:44:13 PM → 12-13-2023_2;44;13_PM).
QString dateTimeSuffix(const QDateTime& moment, const QLocale& locale);

// Inserts "-n" before the first dot of the file-name part of a path.
QString numberedPath(const QString& path, int number);

// The part of a path after its last "/".
QString fileNamePart(const QString& path);
// The part of a path up to and including its last "/"; empty for a bare file name.
QString folderPart(const QString& path);

} // namespace sonvale
