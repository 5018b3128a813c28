/*
 * Checks the window that resets the recorder's saved start-up position, on ini files in temporary
 * folders. The window does its work while it is constructed, so the outcome is read straight
 * afterwards. One test then starts the recorder on the same file, to show that both agree on path
 * and keys; the other makes writing impossible.
 */
#include "KorvetWindow.h"
#include "TestHarness.h"
#include "state/SettingsPath.h"

#include <QLabel>
#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>

using namespace sonvale;

TEST(Korvet, ResetsThePositionTheRecorderStartsAt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sonvale/sonvale.ini"));
    {
        // Leaving the inner scope destroys this object, which writes its values to disk before the
        // window opens the file.
        QSettings earlier(path, QSettings::IniFormat);
        earlier.setValue(QStringLiteral("Settings/SaveTop"), QStringLiteral("4000"));
        earlier.setValue(QStringLiteral("Settings/OutFileName"), QStringLiteral("Show"));
    }
    korvet::KorvetWindow window(path);
    EXPECT_TRUE(window.resetSucceeded());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Position reset completed..."));
    EXPECT_EQ(window.objectName(), QStringLiteral("Form1"));
    auto* label = window.findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(),
              QStringLiteral("FREE Tirel Recorder start-up positions have been reset."));
    const double dpi = window.logicalDpiX();
    // Positions count in 1440ths of an inch: at 96 dpi, 150 becomes 10 pixels and 270 becomes 18.
    EXPECT_EQ(label->pos(), QPoint(std::lround(150 * dpi / 1440), std::lround(270 * dpi / 1440)));

    // The recorder's next start reads the reset values and keeps the other keys.
    test::Harness harness;
    IniSettingsBackend store(path);
    harness.store = &store;
    harness.start();
    EXPECT_EQ(harness.state().SaveTop, 100);
    EXPECT_EQ(harness.state().SaveLeft, 100);
    EXPECT_EQ(harness.state().OutFileName, QStringLiteral("Show"));
    const double windowDpi = harness.window().logicalDpiY();
    EXPECT_EQ(harness.window().pos(),
              QPoint(std::lround(100 * windowDpi / 1440), std::lround(100 * windowDpi / 1440)));
}

TEST(Korvet, SaysSoWhenTheSettingsCannotBeWritten) {
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    // A plain file now stands where the path needs a folder, so the ini file cannot be created
    // below it.
    QFile(blocker).open(QIODevice::WriteOnly);
    korvet::KorvetWindow window(blocker + QStringLiteral("/sonvale/sonvale.ini"));
    EXPECT_FALSE(window.resetSucceeded());
    auto* label = window.findChild<QLabel*>(QStringLiteral("Label1"));
    EXPECT_TRUE(label->text().contains(QLatin1String("could not be reset")));
    EXPECT_GE(window.width(), label->geometry().right());
}
