#pragma once

// The settings file's text, read line by line so that one bad line costs only itself.
//
// The layout is the one QSettings' INI format writes and reads (Korvet writes the same file
// through it): "[Section]" headers, "key=value" lines, ";" comments, values with C-style
// escapes, optionally in double quotes, "@" doubled at the start of a value. QSettings' own
// reader lets one unclosed quote or "[" swallow the lines after it; here such a line is
// ignored and every other line is still read.

#include <QByteArray>
#include <QList>
#include <QSettings>

namespace sonvale::ini {

struct Parsed {
    // "Section/key" → text, as QSettings names them; keys of [General] have no section.
    QSettings::SettingsMap values;
    // 1-based numbers of the lines that could not be read.
    QList<int> ignoredLines;
};

// False when the bytes cannot be a settings file at all: NUL bytes, or text that is not UTF-8.
bool isText(const QByteArray& data);

// Reads every line that can be read; later lines win over earlier ones with the same key.
Parsed parse(const QByteArray& data);

// The text QSettings' INI reader (and parse) reads back as the same map of texts.
QByteArray write(const QSettings::SettingsMap& values);

// The settings file's format for QSettings: this reader and writer, behind QSettings' locking
// and atomic replacement of the file.
QSettings::Format tolerantIniFormat();

} // namespace sonvale::ini
