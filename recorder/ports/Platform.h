#pragma once

// Every effect the recorder's logic has on the world outside the process goes through one
// of these seams, so tests can replace them: the clock, message boxes, the disk, the
// desktop, the file dialogs and the computer's sleep.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include "SleepGuard.h"
#include "WindowTimer.h"

#include <optional>

namespace sonvale {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // The locale whose date forms the names and the schedule's dates use.
    virtual QLocale locale() const = 0;
};

enum class MessageIcon { None, Warning };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // One OK button; returns when the user has closed it.
    virtual void show(const QString& title, const QString& text, MessageIcon icon) = 0;
};

class Disk {
public:
    virtual ~Disk() = default;
    virtual bool exists(const QString& path) const = 0;
    // Bytes available to the user on the file system that holds the path (or would hold it,
    // for a folder not yet made); nullopt when that cannot be found out.
    virtual std::optional<qint64> freeBytes(const QString& path) const = 0;
    virtual bool makePath(const QString& path) = 0;
    virtual bool removeFile(const QString& path) = 0;
    // The user's home folder, ending in "/": the root under which default folders live.
    virtual QString systemDriveRoot() const = 0;
};

class Desktop {
public:
    virtual ~Desktop() = default;
    virtual bool openFile(const QString& path) = 0;
    // Starts the first of the programs that exists; false when none could be started.
    virtual bool startFirstProgram(const QStringList& programs) = 0;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // A modal file-open dialog starting in the folder, offering the name filters (Qt's form,
    // "MP3 files (*.mp3)") with the selected one chosen. The chosen file's full path, or
    // nullopt when the user cancelled.
    virtual std::optional<QString> openFile(const QString& title, const QString& folder,
                                            const QStringList& filters,
                                            const QString& selectedFilter) = 0;
    // A modal chooser of real folders titled as given, starting at the folder; the chosen
    // folder's path, or nullopt when the user cancelled.
    virtual std::optional<QString> chooseFolder(const QString& title, const QString& folder) {
        Q_UNUSED(title)
        Q_UNUSED(folder)
        return std::nullopt;
    }
};

struct Platform {
    Clock& clock;
    MessageBoxes& messages;
    Disk& disk;
    Desktop& desktop;
    Timers& timers;
    FileDialogs& files;
    SleepGuard& sleep;
};

} // namespace sonvale
