#include "SettingsBackend.h"

#include "SettingsPath.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>

namespace sonvale {

bool looksCorrupt(const QByteArray& data) {
    if (data.contains('\0'))
        return true;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(data);
    if (decoder.hasError())
        return true;
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']'))
            continue;
        if (line.indexOf(u'=') > 0)
            continue;
        return true;
    }
    return false;
}

namespace {

QString asideName(const QString& path) {
    QString candidate = path + QStringLiteral(".corrupt");
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = path + QStringLiteral(".corrupt-%1").arg(n);
    return candidate;
}

} // namespace

IniSettingsBackend::IniSettingsBackend(const QString& path) : m_path(path) {
    if (QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            m_writable = false;
            warn(QStringLiteral("Settings file %1 cannot be read (%2); starting with defaults "
                                "and leaving the file as it is.")
                     .arg(path, file.errorString()));
        } else if (looksCorrupt(file.readAll())) {
            file.close();
            const QString aside = asideName(path);
            if (QFile::rename(path, aside)) {
                warn(QStringLiteral("Settings file %1 is damaged; it was kept as %2 and the "
                                    "recorder starts with defaults.")
                         .arg(path, aside));
            } else {
                m_writable = false;
                warn(QStringLiteral("Settings file %1 is damaged and could not be moved aside; "
                                    "starting with defaults and leaving the file as it is.")
                         .arg(path));
            }
        }
    }
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    m_settings->beginGroup(QLatin1String(kSettingsSection));
}

IniSettingsBackend::~IniSettingsBackend() {
    if (m_writable)
        m_settings->sync();
}

void IniSettingsBackend::warn(const QString& text) {
    m_warning = text;
    qWarning("%s", qPrintable(text));
}

std::optional<QString> IniSettingsBackend::read(const QString& key) {
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    // An unquoted value with commas reads back as a list; keep the text the user stored.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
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
    if (m_settings->status() != QSettings::NoError) {
        qWarning("Settings could not be written to %s", qPrintable(m_path));
        return false;
    }
    return true;
}

} // namespace sonvale
