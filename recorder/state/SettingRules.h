#pragma once

// What a stored text must be before the recorder uses it. The settings file is outside input:
// a text that fails its check gives the key's default.

#include <QString>

#include <optional>

namespace sonvale {

// The name without the characters a file name of ours never holds, as the file-name box
// removes them while the user types: \ / : * ? " < > |
QString withoutForbiddenNameCharacters(const QString& text);

// The checks; each gives the text the program may use, or nullopt.

// A base name that stays inside the output folder: the forbidden characters, control
// characters and leading blanks and dots removed; nullopt when nothing is left of a name that
// was not blank.
std::optional<QString> safeBaseName(const QString& text);
// An absolute folder, ending in "/".
std::optional<QString> absoluteFolder(const QString& text);
// Any absolute path.
std::optional<QString> absolutePath(const QString& text);
// Any text but a blank one.
std::optional<QString> notBlank(const QString& text);
// "AM" or "PM", exactly.
std::optional<QString> amOrPm(const QString& text);
// An hour of the 12-hour clock, "1" to "12".
std::optional<QString> twelveHour(const QString& text);
// A number that holds a boolean: "-1" for true, "0" for false; read as any boolean is.
std::optional<QString> booleanNumber(const QString& text);

// The sample rates a WAV recording offers: 48000, 44100, 22050, 11025, 8000.
std::optional<QString> wavSampleRate(const QString& text);
// 16 or 8 bits.
std::optional<QString> wavSampleBits(const QString& text);
// A Vorbis level × 100: 0, 100, .. 1000.
std::optional<QString> vorbisQuality(const QString& text);
// 16 or 24 bits.
std::optional<QString> flacSampleBits(const QString& text);
// The Opus bitrates the options offer, in bits per second: 256000 .. 16000.
std::optional<QString> opusBitrate(const QString& text);

} // namespace sonvale
