/*
 * Looks for the help page in two places in turn, so a copy beside the program wins over an
 * installed one.
 */
#include "HelpDocument.h"

#include <QDir>
#include <QFileInfo>

namespace sonvale {

QString helpDocumentPath(const QString& programFolder) {
    const QDir folder(programFolder);
    const QString name = QString::fromLatin1(kHelpDocumentName);
    const QString beside = folder.filePath(name);
    if (QFileInfo::exists(beside))
        return beside;
    // From /usr/bin this becomes /usr/share/sonvale/sonvale-help.html.
    const QString installed =
        QDir::cleanPath(folder.filePath(QStringLiteral("../share/sonvale/") + name));
    if (QFileInfo::exists(installed))
        return installed;
    return beside;
}

} // namespace sonvale
