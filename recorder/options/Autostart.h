#pragma once

#include "ports/Outcome.h"

#include <QString>

namespace sonvale {

// The recorder's entry in the user's autostart folder, as freedesktop.org desktops read it:
// while it exists, the desktop starts the recorder when the user logs in.
class Autostart {
public:
    // The entry for the program at that path, in $XDG_CONFIG_HOME/autostart (usually
    // ~/.config/autostart).
    explicit Autostart(QString program = QString());

    QString entryPath() const;
    bool isOn() const;
    // Writes or removes the entry; failed, saying why, when that could not be done.
    Outcome set(bool on);

    // The entry's text; the program's path quoted as the Exec key requires.
    QString entryText() const;
    static QString execQuoted(const QString& program);

private:
    QString m_program;
};

} // namespace sonvale
