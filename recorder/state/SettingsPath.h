#pragma once

// Header-only on purpose: Korvet shares the location of the settings file with the
// recorder without linking any of the recorder's code.

#include <QDir>
#include <QString>
#include <QtGlobal>

namespace sonvale {

inline constexpr const char* kSettingsApplication = "sonvale";
inline constexpr const char* kSettingsSection = "Settings";

// $XDG_CONFIG_HOME/sonvale/sonvale.ini, falling back to ~/.config when the variable is unset
// or not absolute (as the XDG base-directory rules require).
inline QString settingsFilePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/sonvale/sonvale.ini");
}

} // namespace sonvale
