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

    // What the user should learn at start-up when the stored settings could not be used:
    // a few words for the main window, and the whole story. Both empty when all was well.
    virtual QString notice() const { return {}; }
    virtual QString warning() const { return {}; }
};

// The INI file shared with Korvet. Every line that can be read is kept; a line that cannot
// is ignored (its key, if any, gets its default) and named on the terminal. Only a file that
// is not text at all is moved aside (never overwritten) and the program starts from
// defaults; a file that cannot be read is left untouched and nothing is written over it.
// Writes replace the file atomically.
class IniSettingsBackend final : public SettingsBackend {
public:
    explicit IniSettingsBackend(const QString& path);
    ~IniSettingsBackend() override;

    std::optional<QString> read(const QString& key) override;
    void write(const QString& key, const QString& text) override;
    bool flush() override;

    QString notice() const override { return m_notice; }
    // Empty when the file was fine; otherwise one line for the user, already logged.
    QString warning() const override { return m_warning; }

private:
    void checkFile();
    void warn(const QString& notice, const QString& text);

    QString m_path;
    QString m_notice;
    QString m_warning;
    bool m_writable = true;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace sonvale
