#pragma once

#include <QFile>
#include <QString>

namespace sonvale {

// Writes everything `from` holds, from its start, into a new file at `to`; never replaces
// an existing file. False (and no file left behind) when that fails.
bool copyContent(QFile& from, const QString& to);

} // namespace sonvale
