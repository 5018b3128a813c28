#pragma once

#include <QString>
#include <QStringList>

namespace sonvale {

// What the file-open dialog of the player offers.
namespace playFileChoice {

inline const QString kTitle = QStringLiteral("Select audio file to play");

// The audio types in the dialog's name-filter form; the first, all files, is the one
// selected when the dialog opens.
const QStringList& filters();

// The folder part of a path, ending in "/"; empty for a bare file name.
QString folderOf(const QString& path);
// The file-name part of a path.
QString fileNameOf(const QString& path);

} // namespace playFileChoice

} // namespace sonvale
