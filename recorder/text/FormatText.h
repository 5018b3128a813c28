#pragma once

// The WAV and Ogg Vorbis formats in words and numbers: the options dialog's list entries and
// which stored value each entry stands for, the main window's quality caption, and the disk
// space a minute of recording takes. Pure functions of their arguments.

#include "state/RecorderState.h"

#include <QString>
#include <QStringList>

namespace sonvale {

// ---- The lists, in their order. Each list's default entry is index 0 ----
QStringList wavRateEntries(); // " 48000 Pro (Studio)" .. "   8000 Low"
QStringList wavChanEntries(); // "Stereo", "Mono"
QStringList wavBitsEntries(); // "16 Bit", "  8 Bit"
QStringList oggQualEntries(); // " Level 10 - Tirel" .. " Level   0 - Lo-Q"
QStringList oggChanEntries(); // "Stereo", "Mono"

// ---- Stored value -> list index; a value that is in no entry selects index 0 ----
int indexOfWavRate(int wavRate); // Hz
int indexOfWavChan(int wavChan); // 2 stereo, 1 mono
int indexOfWavBits(int wavBits); // 16 or 8
int indexOfOggQual(int oggQual); // the Vorbis level × 100 (Level 4 is 400, the key's default)
int indexOfOggChan(int oggChan); // 2 stereo, 1 mono

// ---- List index -> stored value; an index outside the list gives index 0's value ----
int wavRateAt(int index);
int wavChanAt(int index);
int wavBitsAt(int index);
int oggQualAt(int index);
int oggChanAt(int index);

// The Vorbis level 0..10 an OGGqual value stands for, as its list shows it.
int vorbisLevelOf(int oggQual);

// ---- Texts ----
// The main window's caption for RecMode "WAV" ("WAV - 44100 Hz - 16 Bit - Stereo") and "OGG"
// ("OGG - Level 6 - Stereo"), from the values as their lists show them. Empty for every
// other RecMode: MP3's caption is UpdateSettingsCaption's own.
QString formatCaption(const RecorderState& state);
// The estimate for RecMode "WAV" and "OGG" in the form "5,168  KB (estimated)"; empty for
// every other RecMode.
QString formatDiskPerMinute(const RecorderState& state);
// WAV: exactly rate × channels × bytes per sample × 60 bytes, in KB of 1024 bytes.
QString wavDiskPerMinute(int rate, int channels, int bits);
// Ogg Vorbis: from the encoder's nominal bitrate for the level (at 44100 Hz).
QString oggDiskPerMinute(int level, int channels);

} // namespace sonvale
