#pragma once

#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace sonvale {

// Text values addressed by key inside the recorder's one settings section.
class SettingsBackend {
public:
    virtual ~SettingsBackend() = default;
    virtual std::optional<QString> read(const QString& key) = 0;
    virtual void write(const QString& key, const QString& text) = 0;
    // Pushes pending writes to permanent storage; false when they could not be stored.
    virtual bool flush() { return true; }
};

// The INI file shared with Korvet. A file that cannot be parsed is moved aside (never
// overwritten) and the program starts from defaults; a file that cannot be read is left
// untouched and nothing is written over it.
class IniSettingsBackend final : public SettingsBackend {
public:
    explicit IniSettingsBackend(const QString& path);
    ~IniSettingsBackend() override;

    std::optional<QString> read(const QString& key) override;
    void write(const QString& key, const QString& text) override;
    bool flush() override;

    // Empty when the file was fine; otherwise one line for the user, already logged.
    QString warning() const { return m_warning; }

private:
    void warn(const QString& text);

    QString m_path;
    QString m_warning;
    bool m_writable = true;
    std::unique_ptr<QSettings> m_settings;
};

// True when the bytes cannot be a settings file of ours: NUL bytes, text that is not UTF-8,
// or a line that is neither blank, a comment, a [section] nor a key=value pair.
bool looksCorrupt(const QByteArray& data);

} // namespace sonvale
