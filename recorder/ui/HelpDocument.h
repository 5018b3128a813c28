#pragma once

#include <QString>

namespace sonvale {

inline constexpr char kHelpDocumentName[] = "sonvale-help.html";

// Where the help document is for a program in that folder: beside the program (a build
// tree, or a folder the user unpacked), else in the share folder of the prefix the program
// was installed under. When neither holds it, the place beside the program, so that opening
// it finds nothing and does nothing.
QString helpDocumentPath(const QString& programFolder);

} // namespace sonvale
