#pragma once

// The WAV, Ogg Vorbis, FLAC and Opus formats in words and numbers: the options dialog's list
// entries and which stored value each entry stands for, the main window's quality caption, and the
// disk space a minute of recording takes. Pure functions of their arguments.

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
// FLAC takes the WAV lists for its rate and channels.
QStringList flacBitsEntries();  // "16 Bit", "24 Bit"
QStringList flacLevelEntries(); // " Level 0 - Fastest" .. " Level 8 - Smallest"
QStringList opusRateEntries();  // " 256 Kbps - Studio" .. "   16 Kbps - Phone"
QStringList opusModeEntries();  // "By Bitrate", "By Quality"
QStringList opusQualEntries();  // " Level 10 - Best" .. " Level   0 - Smallest"
// Opus takes the WAV list for its channels.

// ---- Stored value -> list index; a value that is in no entry selects index 0 ----
int indexOfWavRate(int wavRate);     // Hz
int indexOfWavChan(int wavChan);     // 2 stereo, 1 mono
int indexOfWavBits(int wavBits);     // 16 or 8
int indexOfOggQual(int oggQual);     // the Vorbis level × 100 (Level 4 is 400, the key's default)
int indexOfOggChan(int oggChan);     // 2 stereo, 1 mono
int indexOfFlacBits(int flacBits);   // 16 or 24
int indexOfFlacLevel(int flacLevel); // 0..8; a value that is in no entry selects level 5
int indexOfOpusRate(int opusRate);   // bits per second; one in no entry selects 64 kbps
int indexOfOpusQual(int opusQual);   // 0..10; a value that is in no entry selects level 6

// ---- List index -> stored value; an index outside the list gives index 0's value ----
int wavRateAt(int index);
int wavChanAt(int index);
int wavBitsAt(int index);
int oggQualAt(int index);
int oggChanAt(int index);
int flacBitsAt(int index);
int flacLevelAt(int index); // an index outside the list gives level 5
int opusRateAt(int index);  // an index outside the list gives 64 kbps
int opusQualAt(int index);  // an index outside the list gives level 6

// The bits per second an Opus recording takes for all its channels: the bitrate chosen, or
// the quality level's bits for each channel.
int opusBitrateOf(const RecorderState& state);
// What an Opus quality level spends on each channel.
int opusChannelBitrate(int opusQual);

// The Vorbis level 0..10 an OGGqual value stands for, as its list shows it.
int vorbisLevelOf(int oggQual);

// ---- Texts ----
// The main window's caption for RecMode "WAV" ("WAV - 44100 Hz - 16 Bit - Stereo"), "OGG"
// ("OGG - Level 6 - Stereo"), "FLAC" ("FLAC - 44100 Hz - 24 Bit - Stereo") and "OPUS"
// ("OPUS - 64 Kbps - Mono", "OPUS - Level 6 - Stereo"), from the values as their lists show them.
// Empty for every other RecMode: MP3's caption is UpdateSettingsCaption's own.
QString formatCaption(const RecorderState& state);
// The estimate for RecMode "WAV", "OGG", "FLAC" and "OPUS" in the form "5,168  KB
// (estimated)"; empty for every other RecMode.
QString formatDiskPerMinute(const RecorderState& state);
// WAV: exactly rate × channels × bytes per sample × 60 bytes, in KB of 1024 bytes.
QString wavDiskPerMinute(int rate, int channels, int bits);
// Ogg Vorbis: from the encoder's nominal bitrate for the level (at 44100 Hz).
QString oggDiskPerMinute(int level, int channels);
// FLAC: what music typically keeps of the 16-bit sound captured, whatever the bits of the
// file (a 24-bit file of 16-bit sound costs FLAC next to nothing more).
QString flacDiskPerMinute(int rate, int channels);
// Opus: the bitrate for all channels and the Ogg pages around its packets.
QString opusDiskPerMinute(int bitrate);

} // namespace sonvale
