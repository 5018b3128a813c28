#include "TestHarness.h"
#include "tamlet/mavSlider.h"
#include "ui/Guarded.h"
#include "ui/ScreenPlacement.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <stdexcept>

using namespace sonvale;
using test::Harness;

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A recorder started on the real settings file at path, as the program starts.
struct FileHarness : Harness {
    std::unique_ptr<IniSettingsBackend> file;
    explicit FileHarness(const QString& path) : file(std::make_unique<IniSettingsBackend>(path)) {
        store = file.get();
    }
    ~FileHarness() { app.reset(); } // the recorder goes before its settings file

    QLineEdit& fileNameBox() { return *window().findChild<QLineEdit*>("lblFileName"); }
};

QRect availableArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

TEST(SettingsFile, AStrayLineKeepsEveryGoodValueThroughAStartAndExit) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sonvale/sonvale.ini"));
    writeBytes(path, "[Settings]\n"
                     "FirstRun=False\n"
                     "RecVol=1234\n"
                     "OutFileName=Show\n"
                     "this line lost its equals sign\n"
                     "MP3rate=64000\n"
                     "AddDT=False\n");
    {
        FileHarness h(path);
        h.start();
        EXPECT_EQ(h.state().RecVol, 1234);
        EXPECT_EQ(h.state().OutFileName, QStringLiteral("Show"));
        EXPECT_EQ(h.state().MP3rate, 64000);
        EXPECT_FALSE(h.state().AddDT);
        EXPECT_EQ(h.fileNameBox().text(), QString()); // nothing to tell: no file was lost
        h.window().close();
        ASSERT_TRUE(h.app->shell().unloaded());
    }
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".corrupt")));
    const QByteArray text = fileBytes(path);
    EXPECT_FALSE(text.contains("equals sign")) << text.constData();

    // The option keys are not written at exit: they survive from the file itself.
    FileHarness again(path);
    again.start();
    EXPECT_EQ(again.state().RecVol, 1234);
    EXPECT_EQ(again.state().OutFileName, QStringLiteral("Show"));
    EXPECT_EQ(again.state().MP3rate, 64000);
    EXPECT_FALSE(again.state().AddDT);
}

TEST(SettingsFile, BinaryGarbageIsMovedAsideAndTheUserIsToldOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sonvale/sonvale.ini"));
    const char bytes[] = "\x7f"
                         "ELF\x02\x01\x01\0\0\0[Settings]\nRecVol=5\n\xff\xfe";
    const QByteArray garbage(bytes, sizeof(bytes) - 1);
    writeBytes(path, garbage);
    {
        FileHarness h(path);
        h.start();
        EXPECT_EQ(h.state().RecVol, 32768);
        EXPECT_EQ(h.fileNameBox().text(), QStringLiteral("Settings damaged; using defaults"));
        EXPECT_TRUE(h.fileNameBox().toolTip().contains(path + QStringLiteral(".corrupt")))
            << qPrintable(h.fileNameBox().toolTip());
        EXPECT_TRUE(h.messages.shown.empty());

        // The first recording's name takes the line, and the notice's tip goes with it.
        h.app->recorder().cmdRecMan_Click();
        ASSERT_TRUE(h.state().IsRecording);
        EXPECT_EQ(h.fileNameBox().text(), h.state().RecordFileName);
        EXPECT_EQ(h.fileNameBox().toolTip(), QString());
        h.app->recorder().cmdStopMan_Click();
        h.window().close();
    }
    EXPECT_EQ(fileBytes(path + QStringLiteral(".corrupt")), garbage);

    FileHarness again(path);
    again.start();
    EXPECT_EQ(again.fileNameBox().text(), QString());
    EXPECT_TRUE(again.file->warning().isEmpty());
}

TEST(MainWindow, APositionOffEveryScreenComesBackWhereItsTitleRowCanBeTaken) {
    const QRect area = availableArea();
    struct Case {
        const char* label;
        int top;
        int left;
        // Expected top-left in pixels from the area and the window's size; nullopt keeps the
        // stored position.
        std::function<QPoint(const QRect& area, const QSize& window)> expected;
    };
    const auto stored = [](int top, int left) {
        return [top, left](const QRect&, const QSize&) {
            return QPoint(std::lround(left / 15.0), std::lround(top / 15.0));
        };
    };
    const Case cases[] = {
        {"far above", -999999999, 200,
         [](const QRect& a, const QSize&) { return QPoint(a.left() + 13, a.top()); }},
        {"far right", 200, 999999999,
         [](const QRect& a, const QSize& w) { return QPoint(a.right() + 1 - w.width(), 13); }},
        {"far below left", INT_MAX, INT_MIN,
         [](const QRect& a, const QSize& w) {
             return QPoint(a.left(), a.bottom() + 1 - w.height());
         }},
        {"title row just above the top", -75, 1500,
         [](const QRect& a, const QSize&) { return QPoint(100, a.top()); }},
        {"on the screen", 1500, 3000, stored(1500, 3000)},
        {"hanging off the right, title row reachable", 1500, (area.right() - 60) * 15,
         stored(1500, (area.right() - 60) * 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h;
        h.memoryStore.values = {{"SaveTop", QString::number(c.top)},
                                {"SaveLeft", QString::number(c.left)}};
        h.start();
        ASSERT_EQ(h.window().logicalDpiX(), 96); // 15 units of 1/1440 inch to the pixel
        const QPoint expected = c.expected(area, h.window().size());
        EXPECT_EQ(h.window().pos(), expected);
        // The stored position is what the window really took.
        h.window().close();
        EXPECT_EQ(h.memoryStore.values.value("SaveTop"), QString::number(expected.y() * 15));
        EXPECT_EQ(h.memoryStore.values.value("SaveLeft"), QString::number(expected.x() * 15));
    }
}

TEST(MainWindow, TheNearestOfSeveralScreensTakesAWindowBack) {
    const QList<QRect> screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const QSize window(250, 367);
    struct Case {
        QPoint wanted;
        QPoint expected;
    };
    const Case cases[] = {
        {{100, 100}, {100, 100}},     // on the first screen
        {{3100, 500}, {3100, 500}},   // hanging off the second, title row reachable
        {{3190, 500}, {2950, 500}},   // too little of the title row to take hold of
        {{2500, 1050}, {2500, 657}},  // below the smaller second screen
        {{-5000, 300}, {0, 300}},     // left of everything
        {{50000, -50000}, {2950, 0}}, // far up and right: the second screen
        {{1800, 2000}, {1670, 713}},  // below both: the first one is nearer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wanted.x() << "," << c.wanted.y());
        EXPECT_EQ(reachablePosition(QRect(c.wanted, window), screens, 22), c.expected);
    }
    EXPECT_EQ(reachablePosition(QRect({-9, -9}, window), {}, 22), QPoint(-9, -9));
}

TEST(Sliders, ValuesOutsideTheirRangeAreClampedInsteadOfThrown) {
    Harness h;
    h.memoryStore.values = {{"RecVol", "70000"}};
    h.start(); // once aborted every start
    tamlet::mavSlider& volume = h.app->options().recordVolumeSlider();
    EXPECT_EQ(volume.Value(), 32768);

    struct Case {
        int given;
        int expected;
    };
    for (const Case c : {Case{70000, 65535}, Case{-5, 0}, Case{INT_MIN, 0}, Case{1234, 1234}}) {
        SCOPED_TRACE(c.given);
        EXPECT_NO_THROW(h.app->options().setRecordVolume(c.given));
        EXPECT_EQ(volume.Value(), c.expected);
        EXPECT_EQ(h.state().RecVol, c.expected); // the slider's action ran with what it shows
    }
    EXPECT_NO_THROW(h.app->options().setLevelMeter(200));
    EXPECT_EQ(h.app->options().levelMeter().Value(), 91);
    EXPECT_NO_THROW(h.app->options().setLevelMeter(-3));
    EXPECT_EQ(h.app->options().levelMeter().Value(), 0);

    auto* position = h.window().findChild<tamlet::mavSlider*>("mavSlider1");
    EXPECT_NO_THROW(h.window().setPlayPosition(INT_MAX));
    EXPECT_EQ(position->Value(), position->Max());
    EXPECT_NO_THROW(h.window().setPlayPosition(-1));
    EXPECT_EQ(position->Value(), position->Min());
}

TEST(Handlers, NoExceptionLeavesAHandlerOfOurs) {
    // The guard itself: arguments pass through, extra signal arguments are left off.
    int received = 0;
    QToolButton button;
    QObject::connect(&button, &QAbstractButton::clicked,
                     guarded("test", [](bool) { throw std::runtime_error("boom"); }));
    QObject::connect(&button, &QAbstractButton::clicked, guarded("test", [&] { ++received; }));
    EXPECT_NO_THROW(button.click());
    EXPECT_EQ(received, 1);

    // A button's action that fails: the click returns, and the next one works again.
    struct BrokenPlayer final : PlaybackControl {
        bool isPlaying() const override { return true; }
        void stopPlayback() override { throw std::runtime_error("player gone"); }
    } broken;
    Harness h;
    h.start();
    h.app->recorder().usePlayback(broken);
    EXPECT_NO_THROW(h.window().button("cmdRecMan")->click());
    EXPECT_NO_THROW(h.window().findChild<QAbstractButton*>("cmdRecInvis")->click());
    EXPECT_FALSE(h.state().IsRecording);
    h.app->recorder().usePlayback(h.app->player());
    h.window().button("cmdRecMan")->click();
    EXPECT_TRUE(h.state().IsRecording);

    h.window().button("cmdStopMan")->click();
    EXPECT_FALSE(h.state().IsRecording);

    // A close request whose check fails part-way still lets the program end when no
    // recording runs.
    h.window().show();
    h.app->shell().usePlayback(broken);
    EXPECT_NO_THROW(h.window().close());
    EXPECT_TRUE(h.app->shell().unloaded());

    // The window itself refuses a close whose check throws, and lets go when shutdown throws.
    Harness bare;
    bare.start();
    bare.window().show();
    bare.window().queryUnload = []() -> bool { throw std::runtime_error("check failed"); };
    EXPECT_NO_THROW(bare.window().close());
    EXPECT_TRUE(bare.window().isVisible());
    bare.window().queryUnload = [] { return true; };
    bare.window().unload = [] { throw std::runtime_error("disk gone"); };
    EXPECT_NO_THROW(bare.window().close());
    EXPECT_FALSE(bare.window().isVisible());
}
