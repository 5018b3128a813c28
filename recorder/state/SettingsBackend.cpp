/*
 * Keeps the settings as text in an INI file through QSettings, and settles in the constructor
 * whether that file may be written. checkFile looks at the raw bytes first and either accepts the
 * file, moves it aside or clears m_writable. write, flush and the destructor obey that flag. read
 * works regardless and gives nullopt for an absent key, upon which loadSettings applies the
 * default.
 */
#include "SettingsBackend.h"

#include "IniText.h"
#include "SettingsPath.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace sonvale {

namespace {

constexpr int kShownLineLength = 80;

// Finds the first free name: if "x.ini.corrupt" exists, "x.ini.corrupt-2" is tried next, so
// earlier copies survive.
QString asideName(const QString& path) {
    QString candidate = path + QStringLiteral(".corrupt");
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = path + QStringLiteral(".corrupt-%1").arg(n);
    return candidate;
}

// The ignored lines as the user wrote them, so that nothing is lost without a trace when the
// file is next written.
void reportIgnoredLines(const QString& path, const QByteArray& data, const QList<int>& numbers) {
    const QList<QByteArray> lines = data.split('\n');
    for (const int number : numbers) {
        // Line numbers start at 1 and the list at 0; value() gives an empty array for an index out
        // of range.
        QString line = QString::fromUtf8(lines.value(number - 1)).trimmed();
        if (line.size() > kShownLineLength)
            line = line.left(kShownLineLength) + QStringLiteral("...");
        qWarning("Settings file %s, line %d cannot be read and is ignored: %s", qPrintable(path),
                 number, qPrintable(line));
    }
}

} // namespace

IniSettingsBackend::IniSettingsBackend(const QString& path) : m_path(path) {
    // Must come before QSettings is created, so that a damaged file has left the path by the time
    // QSettings reads it.
    checkFile();
    m_settings = std::make_unique<QSettings>(path, ini::tolerantIniFormat());
    m_settings->beginGroup(QLatin1String(kSettingsSection));
}

IniSettingsBackend::~IniSettingsBackend() {
    // When the flag is off, write has never passed a value on, so QSettings holds nothing pending
    // to save as it is destroyed.
    if (m_writable)
        m_settings->sync();
}

void IniSettingsBackend::checkFile() {
    // A missing file is a normal start: no notice, and writing stays allowed.
    if (!QFileInfo::exists(m_path))
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_writable = false;
        warn(QStringLiteral("Settings unreadable; using defaults"),
             QStringLiteral("Settings file %1 cannot be read (%2); starting with defaults and "
                            "leaving the file as it is.")
                 .arg(m_path, file.errorString()));
        return;
    }
    const QByteArray data = file.readAll();
    file.close();
    if (ini::isText(data)) {
        // Only the line numbers are used here; QSettings reads the values itself through the same
        // format.
        const QList<int> ignored = ini::parse(data).ignoredLines;
        if (!ignored.isEmpty())
            reportIgnoredLines(m_path, data, ignored);
        return;
    }
    const QString notice = QStringLiteral("Settings damaged; using defaults");
    const QString aside = asideName(m_path);
    // QFile::rename does not overwrite an existing file. On success the path is free and
    // m_writable stays true, so new settings can be saved there.
    if (QFile::rename(m_path, aside)) {
        warn(notice, QStringLiteral("Settings file %1 is damaged; it was kept as %2 and the "
                                    "recorder starts with defaults.")
                         .arg(m_path, aside));
    } else {
        m_writable = false;
        warn(notice, QStringLiteral("Settings file %1 is damaged and could not be moved aside; "
                                    "starting with defaults and leaving the file as it is.")
                         .arg(m_path));
    }
}

void IniSettingsBackend::warn(const QString& notice, const QString& text) {
    m_notice = notice;
    m_warning = text;
    qWarning("%s", qPrintable(text));
}

std::optional<QString> IniSettingsBackend::read(const QString& key) {
    const QVariant value = m_settings->value(key);
    // Invalid means the key is absent; a key with empty text still counts as stored.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void IniSettingsBackend::write(const QString& key, const QString& text) {
    if (m_writable)
        m_settings->setValue(key, text);
}

bool IniSettingsBackend::flush() {
    if (!m_writable)
        return false;
    m_settings->sync();
    // sync() returns nothing, so the outcome has to be taken from status().
    if (m_settings->status() != QSettings::NoError) {
        qWarning("Settings could not be written to %s", qPrintable(m_path));
        return false;
    }
    return true;
}

} // namespace sonvale
