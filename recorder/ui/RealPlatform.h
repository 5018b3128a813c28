#pragma once

#include "LogindSleepGuard.h"
#include "ports/Platform.h"

class QWidget;

namespace sonvale {

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    QLocale locale() const override;
};

class DialogMessageBoxes final : public MessageBoxes {
public:
    // The window is not owned. Until one is set, boxes open without a parent; a window that is
    // destroyed first must be replaced here, as show passes the pointer on to Qt.
    void setParent(QWidget* parent) { m_parent = parent; }
    void show(const QString& title, const QString& text, MessageIcon icon) override;

private:
    QWidget* m_parent = nullptr;
};

class LocalDisk final : public Disk {
public:
    bool exists(const QString& path) const override;
    std::optional<qint64> freeBytes(const QString& path) const override;
    bool makePath(const QString& path) override;
    bool removeFile(const QString& path) override;
    QString systemDriveRoot() const override;
};

// False only when the desktop's own tool (xdg-mime) says that no program opens files of this
// type: xdg-open would start, fail and say so on a terminal alone. Where the tool is missing
// or does not answer, the desktop is trusted.
bool desktopHasProgramFor(const QString& path);

class SessionDesktop final : public Desktop {
public:
    bool openFile(const QString& path) override;
    bool startFirstProgram(const QStringList& programs) override;
};

class WindowFileDialogs final : public FileDialogs {
public:
    void setParent(QWidget* parent) { m_parent = parent; }
    std::optional<QString> openFile(const QString& title, const QString& folder,
                                    const QStringList& filters,
                                    const QString& selectedFilter) override;
    std::optional<QString> chooseFolder(const QString& title, const QString& folder) override;

private:
    QWidget* m_parent = nullptr;
};

class QtTimers final : public Timers {
public:
    std::unique_ptr<WindowTimer> create(int intervalMs) override;
};

// Owns one of each real seam.
struct RealPlatform {
    SystemClock clock;
    DialogMessageBoxes messages;
    LocalDisk disk;
    SessionDesktop desktop;
    QtTimers timers;
    WindowFileDialogs files;
    LogindSleepGuard sleep;
    // The arguments go by position, so their order has to follow Platform's.
    Platform platform() { return Platform{clock, messages, disk, desktop, timers, files, sleep}; }
};

} // namespace sonvale
