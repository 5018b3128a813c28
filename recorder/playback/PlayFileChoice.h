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

} // namespace playFileChoice

} // namespace sonvale
