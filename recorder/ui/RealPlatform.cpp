/*
 * Answers the program's needs with Qt and the system: time, message boxes, disk, desktop, file
 * dialogs and timers. Failure or a cancelled dialog comes back as false or an empty optional, for
 * the caller to test. The boxes and dialogs hold the caller until the user is done, while the
 * timers call back later from the event loop.
 */
#include "RealPlatform.h"

#include "Guarded.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <sys/statvfs.h>

#include <cerrno>

namespace sonvale {

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

QLocale SystemClock::locale() const {
    return QLocale::system();
}

void DialogMessageBoxes::show(const QString& title, const QString& text, MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    title, text, QMessageBox::Ok, m_parent);
    // A box as narrow as a short text would have its title cut by the window manager.
    constexpr int kTitleRoom = 160; // the frame's buttons and margins beside the title
    // The added row is empty and of no height, but spans all columns and so sets a least width: a
    // title of 120 pixels asks for 280. Were the layout not a grid, the box would simply keep its
    // own width.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int wanted = box.fontMetrics().horizontalAdvance(title) + kTitleRoom;
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount()); // owned by the layout
    }
    // Returns once the box is closed; timers and other events go on being handled meanwhile.
    box.exec();
}

bool LocalDisk::exists(const QString& path) const {
    return QFileInfo::exists(path);
}

// Counts the blocks open to ordinary users, not those reserved for root. Both factors are widened
// before multiplying: 1,000,000 blocks of 4096 bytes are 4,096,000,000, more than a signed 32-bit
// number holds.
std::optional<qint64> LocalDisk::freeBytes(const QString& path) const {
    // One system call while recording; a folder that does not exist yet will be made inside
    // its nearest existing parent.
    QString probe = QDir::cleanPath(path);
    while (!probe.isEmpty()) {
        struct statvfs figures {};
        if (::statvfs(QFile::encodeName(probe).constData(), &figures) == 0)
            return static_cast<qint64>(figures.f_bavail) * static_cast<qint64>(figures.f_frsize);
        // Saved at once, because the Qt calls that follow may change errno.
        const int reason = errno;
        const QString parent = QFileInfo(probe).path();
        // With only /home/a existing, /home/a/Rec/New fails, then /home/a/Rec, and /home/a gives
        // the answer. Other errors, such as a refused access, end the search, and so does a path
        // that is its own parent ("/" or "."), which would loop for ever.
        if ((reason != ENOENT && reason != ENOTDIR) || parent == probe)
            break;
        probe = parent;
    }
    return std::nullopt;
}

bool LocalDisk::makePath(const QString& path) {
    return QDir().mkpath(path);
}

bool LocalDisk::removeFile(const QString& path) {
    return QFile::remove(path);
}

// The home folder stands in for a drive root, with exactly one slash at its end: "/home/a" becomes
// "/home/a/", and "/" stays as it is.
QString LocalDisk::systemDriveRoot() const {
    QString home = QDir::homePath();
    if (!home.endsWith(QLatin1Char('/')))
        home += QLatin1Char('/');
    return home;
}

// Says no only when the query ended normally and printed nothing. Where the tool is absent, fails
// to start or takes too long the answer is yes, so that doubt never keeps a file from being
// opened.
bool desktopHasProgramFor(const QString& path) {
    constexpr int kAnswerMs = 3000;
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return true;
    const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess handler;
    handler.start(query, {QStringLiteral("query"), QStringLiteral("default"), mime});
    // Holds up the calling thread, for three seconds at most.
    if (!handler.waitForFinished(kAnswerMs) || handler.exitStatus() != QProcess::NormalExit)
        return true;
    return !handler.readAllStandardOutput().trimmed().isEmpty();
}

bool SessionDesktop::openFile(const QString& path) {
    // A missing file is nothing to open: the desktop would only show its own error.
    if (!QFileInfo::exists(path) || !desktopHasProgramFor(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// The order of the list is the order of preference. A program that is not found or does not start
// is passed over; one that starts gets no arguments and lives on after this program ends.
bool SessionDesktop::startFirstProgram(const QStringList& programs) {
    for (const QString& program : programs) {
        const QString found = QStandardPaths::findExecutable(program);
        if (!found.isEmpty() && QProcess::startDetached(found, {}))
            return true;
    }
    return false;
}

std::optional<QString> WindowFileDialogs::openFile(const QString& title, const QString& folder,
                                                   const QStringList& filters,
                                                   const QString& selectedFilter) {
    // A copy, since the dialog writes the filter the user ended with into it; that choice is not
    // handed back.
    QString selected = selectedFilter;
    const QString path = QFileDialog::getOpenFileName(
        m_parent, title, folder, filters.join(QStringLiteral(";;")), &selected);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> WindowFileDialogs::chooseFolder(const QString& title,
                                                       const QString& folder) {
    const QString chosen =
        QFileDialog::getExistingDirectory(m_parent, title, folder, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

namespace {

class QtWindowTimer final : public WindowTimer {
public:
    explicit QtWindowTimer(int intervalMs) {
        m_timer.setInterval(intervalMs);
        // The timer is a member, so the connection ends with this object and the captured pointer
        // cannot outlive it. onTimeout is looked up at each tick and may be set or replaced after
        // construction.
        QObject::connect(&m_timer, &QTimer::timeout, guarded("Window timer", [this] {
            if (onTimeout)
                onTimeout();
        }));
    }
    void setEnabled(bool enabled) override {
        // Starting a running timer would begin its interval again: one of 100 ms enabled every 50
        // ms would never fire.
        if (enabled && !m_timer.isActive())
            m_timer.start();
        else if (!enabled)
            m_timer.stop();
    }
    bool isEnabled() const override { return m_timer.isActive(); }
    void setInterval(int intervalMs) override {
        // QTimer restarts its countdown when the interval is set while it runs, so an unchanged
        // value is left alone.
        if (m_timer.interval() != intervalMs)
            m_timer.setInterval(intervalMs);
    }

private:
    QTimer m_timer;
};

} // namespace

// The timer comes back stopped; it ticks only after setEnabled(true).
std::unique_ptr<WindowTimer> QtTimers::create(int intervalMs) {
    return std::make_unique<QtWindowTimer>(intervalMs);
}

} // namespace sonvale
