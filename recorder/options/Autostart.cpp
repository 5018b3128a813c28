/*
 * Keeps log-in start as one file on disk and nothing else: isOn looks for the file afresh on each
 * call, so a change made outside the program shows at once. set(true) builds the text through
 * entryText and execQuoted and writes it to entryPath; set(false) removes the file at the same
 * path.
 */
#include "Autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace sonvale {

Autostart::Autostart(QString program) : m_program(std::move(program)) {}

QString Autostart::entryPath() const {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/sonvale.desktop");
}

bool Autostart::isOn() const {
    return QFileInfo::exists(entryPath());
}

QString Autostart::execQuoted(const QString& program) {
    // Inside double quotes the Exec key escapes ", `, $ and \ with a backslash; a literal %
    // is doubled everywhere. Then the key's own escape doubles every backslash again.
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // Must follow the loop, so that the backslashes added there are doubled too: a$b becomes
    // a\\$b, and a single backslash in the path ends as four.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString Autostart::entryText() const {
    // Looked up when the text is built: an empty path means the program running at that moment.
    const QString program =
        m_program.isEmpty() ? QCoreApplication::applicationFilePath() : m_program;
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=sonvale\n"
                          "GenericName=Sound Recorder\n"
                          "Comment=Records sound from any input; starts at log-in for "
                          "scheduled recordings\n"
                          "Exec=%1\n"
                          "Icon=audio-input-microphone\n"
                          "Terminal=false\n"
                          "Categories=AudioVideo;Audio;Recorder;\n")
        .arg(execQuoted(program));
}

Outcome Autostart::set(bool on) {
    const QString path = entryPath();
    if (!on) {
        // An entry already gone counts as removed.
        if (QFile::exists(path) && !QFile::remove(path)) {
            return Outcome::failed(QStringLiteral("The entry %1 could not be removed.").arg(path));
        }
        return Outcome::done();
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces the entry only on commit, so a failed write leaves an existing one whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(entryText().toUtf8()) < 0 ||
        !file.commit()) {
        return Outcome::failed(
            QStringLiteral("The entry %1 could not be written: %2").arg(path, file.errorString()));
    }
    return Outcome::done();
}

} // namespace sonvale
