#pragma once

#include "RecorderState.h"
#include "SettingsBackend.h"

#include <QString>
#include <QStringList>

#include <limits>
#include <optional>
#include <variant>

namespace sonvale {

// Defaults that depend on the machine and the day.
struct MachineDefaults {
    QString systemDriveRoot; // the home folder, ending in "/"
    QString today;           // today's date in the locale's short form
};

// What a stored value must satisfy; one that does not gives the key's default.
struct SettingRule {
    using TextCheck = std::optional<QString> (*)(const QString&);

    // Integer keys: the values the program can use.
    int minimum = std::numeric_limits<int>::min();
    int maximum = std::numeric_limits<int>::max();
    // Applied to the stored text before it is converted: the text to use, or nullopt.
    TextCheck check = nullptr;
};

constexpr SettingRule range(int minimum, int maximum) {
    return {minimum, maximum, nullptr};
}
constexpr SettingRule checked(SettingRule::TextCheck check) {
    return {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), check};
}

// One stored setting: its key, the state member of the same name, its default text and what
// a stored value must satisfy (booleans: that it reads as one).
struct SettingKey {
    using Member =
        std::variant<QString RecorderState::*, int RecorderState::*, bool RecorderState::*>;
    enum class Default { Fixed, OutputFolder, SystemRoot, Today };

    const char* name;
    Member member;
    const char* defaultText;
    SettingRule rule = {};
    Default defaultKind = Default::Fixed;
};

// All 65 keys in the order start-up reads them.
const std::vector<SettingKey>& settingKeys();
// Keys written when the options dialog is confirmed, and at exit, each in its order.
const QStringList& optionKeys();
const QStringList& exitKeys();
// The keys among the exit's that the options dialog shows (input, volume, format): OK
// writes them too, so what the dialog confirmed holds even without an orderly exit.
const QStringList& shownExitKeys();

// Text conversions of the store: tolerant on reading, exact on writing.
std::optional<bool> parseBool(const QString& text);
std::optional<int> parseInt(const QString& text);
QString boolText(bool value);

QString defaultText(const SettingKey& key, const MachineDefaults& machine);

// Reads every key into the state; a value that is missing, does not convert or breaks its
// key's rule gives the key's default.
void loadSettings(RecorderState& state, SettingsBackend& store, const MachineDefaults& machine);
// Writes the named keys from the state, in the order given.
void writeSettings(const RecorderState& state, SettingsBackend& store, const QStringList& keys);
// The text a key would be stored as.
QString storedText(const RecorderState& state, const QString& key);

inline void SaveOptions(const RecorderState& state, SettingsBackend& store) {
    writeSettings(state, store, optionKeys());
    writeSettings(state, store, shownExitKeys());
    store.flush();
}

} // namespace sonvale
