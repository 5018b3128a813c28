// The window's outline as the screen shows it: the real program on a private X server with
// and without a compositing manager, and on a headless Wayland compositor (weston), at
// scales 1 and 2; each screen read back and compared, pixel for pixel, with the picture
// the window is cut from.

#include "ProgramRig.h"

#include "ui/WindowSkin.h"

#include <QImage>

using namespace sonvale;
using namespace sonvale::test;

namespace {

// What is wrong with the window as the screen shows it, or nothing: no pixel on the whole
// screen looks magenta; the window (whatever differs from the desktop's colour) is exactly
// the picture's size; wherever the picture is cut away the desktop shows through, and
// elsewhere the window is drawn.
QString outlineProblems(const QImage& screen, qreal scale) {
    if (screen.isNull())
        return QStringLiteral("no screenshot");
    const QImage picture = skin::background(scale);
    const QRgb desktop = screen.pixel(0, screen.height() - 1);
    QRect window;
    int magenta = 0;
    QPoint firstMagenta;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            if (qRed(pixel) > 0xC0 && qBlue(pixel) > 0xC0 && qGreen(pixel) < 0x50 && magenta++ == 0)
                firstMagenta = {x, y};
            if (pixel != desktop)
                window |= QRect(x, y, 1, 1);
        }
    }
    if (magenta > 0)
        return QStringLiteral("%1 magenta pixels, the first at %2,%3")
            .arg(magenta)
            .arg(firstMagenta.x())
            .arg(firstMagenta.y());
    if (window.size() != picture.size())
        return QStringLiteral("the window covers %1x%2 pixels, its picture is %3x%4")
            .arg(window.width())
            .arg(window.height())
            .arg(picture.width())
            .arg(picture.height());
    int cut = 0;
    int undrawn = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb shown = screen.pixel(window.topLeft() + QPoint(x, y));
            if (picture.pixel(x, y) == skin::kCutAway) {
                ++cut;
                if (shown != desktop)
                    return QStringLiteral("at %1,%2 of the window the desktop does not show "
                                          "through the cut-away outside")
                        .arg(x)
                        .arg(y);
            } else if (shown == desktop) {
                ++undrawn;
            }
        }
    }
    if (cut == 0)
        return QStringLiteral("the picture has no outline");
    if (undrawn > picture.width() * picture.height() / 100)
        return QStringLiteral("%1 pixels of the window are not drawn").arg(undrawn);
    return {};
}

// The whole screen of an X server, as a screenshot tool sees it.
QImage x11Screen(const QString& display) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("screen.png"));
    QProcess grab;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("QT_SCALE_FACTOR");
    grab.setProcessEnvironment(environment);
    grab.start(QStringLiteral(SONVALE_SCREEN_GRAB), {file});
    if (!grab.waitForFinished(30000) || grab.exitCode() != 0)
        return {};
    return QImage(file);
}

// The screen as the compositor composed it, at the first try that passes the check (the
// window takes a moment to appear and be drawn on a loaded machine).
QString problemsOnceShown(const std::function<QImage()>& screenshot, qreal scale) {
    QString problems;
    runUntil(
        [&] {
            problems = outlineProblems(screenshot(), scale);
            return problems.isEmpty();
        },
        30000);
    return problems;
}

// A headless Wayland compositor of the test's own, drawing with pixman into memory.
class PrivateWeston {
public:
    explicit PrivateWeston(int scale) {
        QDir().mkpath(runtimeDir());
        QFile(runtimeDir())
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
        QFile config(m_folder.filePath("weston.ini"));
        if (config.open(QIODevice::WriteOnly))
            config.write(QByteArrayLiteral("[core]\nidle-time=0\n[shell]\n"
                                           "background-color=0xff204060\npanel-position=none\n"));
        config.close();
        m_server.setProcessEnvironment(environment());
        m_server.setStandardOutputFile(m_folder.filePath("weston.log"));
        m_server.setStandardErrorFile(m_folder.filePath("weston.log"));
        // --debug lets a client take a screenshot.
        m_server.start("weston",
                       {"--backend=headless-backend.so", "--use-pixman", "--socket=" + socket(),
                        "--width=700", "--height=500", QStringLiteral("--scale=%1").arg(scale),
                        "--config=" + config.fileName(), "--debug"});
        m_running =
            m_server.waitForStarted() &&
            runUntil([&] { return QFileInfo::exists(runtimeDir() + "/" + socket()); }, 60000);
    }
    ~PrivateWeston() {
        m_server.terminate();
        if (!m_server.waitForFinished(15000))
            m_server.kill();
        m_server.waitForFinished();
    }
    bool running() const { return m_running; }
    QString runtimeDir() const { return m_folder.filePath("run"); }
    QString socket() const { return QStringLiteral("wayland-sonvale"); }
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtimeDir());
        environment.insert("WAYLAND_DISPLAY", socket());
        return environment;
    }
    QImage screenshot() {
        QDir shots(m_folder.filePath("shots"));
        shots.mkpath(".");
        for (const QString& old : shots.entryList(QDir::Files))
            shots.remove(old);
        QProcess shooter;
        shooter.setProcessEnvironment(environment());
        shooter.setWorkingDirectory(shots.path());
        shooter.start("weston-screenshooter", {});
        if (!shooter.waitForFinished(30000))
            return {};
        const QStringList taken = shots.entryList({"*.png"}, QDir::Files);
        return taken.isEmpty() ? QImage() : QImage(shots.filePath(taken.first()));
    }
    QString log() const {
        QFile file(m_folder.filePath("weston.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

private:
    QTemporaryDir m_folder;
    QProcess m_server;
    bool m_running = false;
};

// Settings that start the program quietly: no first-start notice over the window.
// The window at the screen's top-left corner, where it fits whole at scale 2.
constexpr char kQuietStart[] = "[Settings]\nFirstRun=False\nSaveTop=15\nSaveLeft=15\n";

} // namespace

TEST(Outline, OnX11TheDesktopShowsAroundTheWindowWithAndWithoutACompositor) {
    struct Row {
        const char* name;
        bool compositor;
        int scale;
    };
    for (const Row row :
         {Row{"no compositor, scale 1", false, 1}, Row{"no compositor, scale 2", false, 2},
          Row{"xcompmgr, scale 1", true, 1}, Row{"xcompmgr, scale 2", true, 2}}) {
        SCOPED_TRACE(row.name);
        ProcessRig rig;
        rig.writeSettings(kQuietStart);
        QProcess compositor;
        if (row.compositor) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("DISPLAY", rig.display.name());
            compositor.setProcessEnvironment(environment);
            compositor.start("xcompmgr", {});
            ASSERT_TRUE(compositor.waitForStarted());
        }
        RecorderProcess recorder(rig.home.path(), rig.display.name(), rig.bus.address(), {},
                                 {{"QT_SCALE_FACTOR", QString::number(row.scale)}});
        ASSERT_FALSE(recorder.window().isEmpty()) << "the window did not appear";
        EXPECT_EQ(problemsOnceShown([&] { return x11Screen(rig.display.name()); }, row.scale)
                      .toStdString(),
                  "");
        compositor.kill();
        compositor.waitForFinished();
    }
}

TEST(Outline, OnWaylandTheDesktopShowsAroundTheWindowAndItRecords) {
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        ProcessRig rig;
        rig.writeSettings(kQuietStart);
        PrivateWeston weston(scale);
        ASSERT_TRUE(weston.running()) << qPrintable(weston.log());
        const QProcessEnvironment wayland = weston.environment();
        QMap<QString, QString> environment = {{"QT_QPA_PLATFORM", "wayland"}};
        for (const char* name : {"XDG_RUNTIME_DIR", "WAYLAND_DISPLAY"})
            environment.insert(name, wayland.value(name));
        RecorderProcess recorder(rig.home.path(), QString(), rig.bus.address(), {}, environment);
        EXPECT_EQ(problemsOnceShown([&] { return weston.screenshot(); }, scale).toStdString(), "");
        if (scale != 1)
            continue;
        // The recorder on Wayland records like anywhere else, driven from outside here
        // (a headless compositor has no pointer to click with).
        rig.playNoise();
        QProcess command;
        QProcessEnvironment commandEnvironment =
            RecorderProcess::environmentFor(rig.home.path(), QString(), rig.bus.address());
        for (auto it = environment.begin(); it != environment.end(); ++it)
            commandEnvironment.insert(it.key(), it.value());
        command.setProcessEnvironment(commandEnvironment);
        command.start(QStringLiteral(SONVALE_BINARY), {"--record"});
        ASSERT_TRUE(command.waitForFinished(60000));
        EXPECT_EQ(command.exitCode(), 0) << command.readAllStandardError().constData();
        ASSERT_TRUE(rig.recordingGrows());
        recorder.signal(SIGTERM);
        ASSERT_TRUE(finished(recorder.process(), 15000));
        ASSERT_EQ(rig.files().size(), 1);
        test::expectFinished(rig.recordings() + rig.files()[0]);
        // The desktop places the window there; the position stored for X11 stays as it was.
        QSettings saved = rig.settings();
        saved.beginGroup("Settings");
        EXPECT_EQ(saved.value("SaveTop").toString(), "15");
        EXPECT_EQ(saved.value("SaveLeft").toString(), "15");
        EXPECT_EQ(saved.value("FirstRun").toString(), "False");
    }
}
