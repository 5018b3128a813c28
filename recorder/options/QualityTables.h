#pragma once

#include "ports/MainView.h"
#include "state/RecorderState.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace sonvale::quality {

// The constant-bitrate list, top to bottom: what the user reads and the bitrate stored.
struct RateEntry {
    const char* text;
    int bitsPerSecond;
};
const std::vector<RateEntry>& mp3Rates();
QStringList mp3RateTexts();
// The list position of a stored rate; nullopt for a rate the list does not offer.
std::optional<int> mp3RateIndex(int bitsPerSecond);

// The variable-bitrate qualities, index = MP3vbrQual (LAME's VBR steps, 0 best).
QStringList vbrTexts();
inline constexpr int kVbrDefaultIndex = 3;

// Disk space one minute takes, as shown under "Disk space used per minute"; nullopt where
// there is no estimate (WMA, an unknown MP3 rate or quality).
std::optional<QString> diskPerMinute(const RecorderState& state);
// The main window's quality caption, "MP3 - CBR - 80 Kbps - Stereo" (WAV and OGG have
// theirs); nullopt for any other recording mode.
std::optional<QString> settingsCaption(const RecorderState& state);

// DiskPerMinuteText follows the MP3 settings; it keeps its text where there is no estimate.
void UpdateDiskPerMinute(RecorderState& state);
// Refreshes the estimate, then the main window's quality caption lblSettings.
void UpdateSettingsCaption(RecorderState& state, MainView& mainWindow);

} // namespace sonvale::quality
