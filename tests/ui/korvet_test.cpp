/*
 * Checks the small program that puts the recorder's stored start-up position back, working on real
 * settings files in temporary folders. Constructing a KorvetWindow on a path does the reset at
 * once, so the outcome can be read before the window is shown: from resetSucceeded(), from the
 * text of Label1 and from the file itself. Sizes and places are given in twips and turned into
 * pixels as twips * dpi / 1440.
 */
#include "KorvetWindow.h"
#include "TestHarness.h"
#include "state/SettingsPath.h"

#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

using namespace sonvale;

TEST(Korvet, ResetsThePositionTheRecorderStartsAt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sonvale/sonvale.ini"));
    {
        // The inner scope ends this QSettings before the window opens the same file: its
        // destructor writes out what is still pending.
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
    // At 96 dpi this is (10, 18): 150 * 96 / 1440 and 270 * 96 / 1440.
    EXPECT_EQ(label->pos(), QPoint(std::lround(150 * dpi / 1440), std::lround(270 * dpi / 1440)));

    // The recorder's next start reads the reset values and keeps the other keys.
    test::Harness harness;
    IniSettingsBackend store(path);
    // The store has to be in place before start(), where the recorder takes its settings in.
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
    // Creates an ordinary file where the path below needs a folder, so nothing can be made under
    // it and the write fails whatever rights the user has.
    QFile(blocker).open(QIODevice::WriteOnly);
    korvet::KorvetWindow window(blocker + QStringLiteral("/sonvale/sonvale.ini"));
    EXPECT_FALSE(window.resetSucceeded());
    auto* label = window.findChild<QLabel*>(QStringLiteral("Label1"));
    EXPECT_TRUE(label->text().contains(QLatin1String("could not be reset")));
    EXPECT_GE(window.width(), label->geometry().right());
}

TEST(Korvet, OnWaylandItResetsThePositionAndSaysTheDesktopPlacesTheWindow) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sonvale/sonvale.ini"));
    korvet::KorvetWindow window(path, true);
    EXPECT_TRUE(window.resetSucceeded());
    // A second QSettings reads back what the window stored. The folder held no settings file
    // before, so the reset has to create it.
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("Settings/SaveTop").toString(), "100");
    window.show();
    auto* label = window.findChild<QLabel*>(QStringLiteral("Label1"));
    EXPECT_TRUE(label->text().startsWith(
        QStringLiteral("FREE Tirel Recorder start-up positions have been reset.\n")));
    EXPECT_TRUE(label->text().contains(QLatin1String("Wayland")));
    // Both lines shown whole.
    EXPECT_LT(label->geometry().right(), window.width());
    EXPECT_LT(label->geometry().bottom(), window.height());
    // The message carries a line break, so a label one line high would cut off the Wayland part.
    EXPECT_GE(label->height(), 2 * label->fontMetrics().height());
}

TEST(Korvet, TakesItsOuterSizeAndShowsTheWholeMessage) {
    QTemporaryDir dir;
    korvet::KorvetWindow window(dir.filePath(QStringLiteral("sonvale/sonvale.ini")));
    window.show();
    const double dpi = window.logicalDpiX();
    // The offscreen platform draws a frame of its own, known from the first show.
    EXPECT_EQ(window.frameGeometry().size(),
              QSize(std::lround(4470 * dpi / 1440), std::lround(855 * dpi / 1440)));
    auto* label = window.findChild<QLabel*>(QStringLiteral("Label1"));
    EXPECT_GE(label->width(), label->sizeHint().width());
    EXPECT_LT(label->geometry().right(), window.width());
    EXPECT_LT(label->geometry().bottom(), window.height());
    EXPECT_GE(label->font().pointSizeF(), window.font().pointSizeF() * 0.8);
}

TEST(Korvet, ClosingTheWindowEndsTheProgram) {
    QTemporaryDir dir;
    // Fires only if closing the window left the program running; the loop then ends with 1.
    QTimer stillRunning;
    stillRunning.setSingleShot(true);
    QObject::connect(&stillRunning, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    // A zero timer waits for an event loop, so this runs once run() has started its own. The
    // second timer is started even when no visible Form1 was found, so that case ends with 1 and
    // does not hang.
    QTimer::singleShot(0, [&stillRunning] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String("Form1") && window->isVisible())
                window->close(); // as the close box does
        }
        stillRunning.start(0);
    });
    EXPECT_EQ(korvet::run(dir.filePath(QStringLiteral("sonvale/sonvale.ini"))), 0);
}
