#include "FaceHarness.h"
#include "ui/ToolTips.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace sonvale;
using test::ShownHarness;

TEST(Face, ToolTipsFollowTheirTwoCheckBoxes) {
    ShownHarness h;
    FormMain& w = h.window();
    FormRecordSettings& options = h.app->options();
    const auto tipOf = [](QWidget& window, const QString& control) {
        QWidget* widget = window.findChild<QWidget*>(control);
        return widget ? std::optional<QString>(widget->toolTip()) : std::nullopt;
    };
    // Every tip of both tables where its control exists; the options dialog does not hold
    // all of its controls yet.
    const auto expectAllTips = [&](bool minimiseToTray) {
        for (const tooltips::Tip& tip : tooltips::mainTips(minimiseToTray))
            EXPECT_EQ(tipOf(w, tip.control), tip.text) << qPrintable(tip.control);
        int present = 0;
        for (const tooltips::Tip& tip : tooltips::optionsTips()) {
            const auto shown = tipOf(options, tip.control);
            if (shown && tip.control != QLatin1String("imgMin")) {
                ++present;
                EXPECT_EQ(*shown, tip.text) << qPrintable(tip.control);
            }
        }
        EXPECT_GE(present, 5);
    };
    for (const auto& tips : {tooltips::mainTips(false), tooltips::optionsTips()}) {
        for (const tooltips::Tip& tip : tips) {
            EXPECT_TRUE(tip.text.startsWith(QLatin1Char(' ')) &&
                        tip.text.endsWith(QLatin1Char(' ')) &&
                        !tip.text.startsWith(QLatin1String("  ")) &&
                        !tip.text.endsWith(QLatin1String("  ")))
                << qPrintable(tip.control);
        }
    }
    EXPECT_EQ(tipOf(w, QStringLiteral("imgMin")), QStringLiteral(" Minimize "));
    EXPECT_EQ(tipOf(w, QStringLiteral("cmdHelp")),
              QStringLiteral(" (Left click, About) - (Right click for Help) "));
    EXPECT_EQ(tipOf(options, QStringLiteral("chkKeepOnTop")),
              QStringLiteral(" Keeps the recorder always on top of all other windows "));
    expectAllTips(false);

    options.showToolTips().click(); // off
    EXPECT_FALSE(h.state().ShowToolTips);
    for (QWidget* window : {static_cast<QWidget*>(&w), static_cast<QWidget*>(&options)}) {
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (widget->objectName() == QLatin1String("chkShowToolTips"))
                EXPECT_EQ(widget->toolTip(), QStringLiteral(" All other ToolTips are hidden "));
            else
                EXPECT_EQ(widget->toolTip(), QString()) << qPrintable(widget->objectName());
        }
    }
    options.showToolTips().click(); // on again: every text back
    expectAllTips(false);

    options.minToSysTray().click();
    EXPECT_TRUE(h.state().MinToSysTray);
    EXPECT_EQ(tipOf(w, QStringLiteral("imgMin")), QStringLiteral(" Minimize to System Tray "));
    expectAllTips(true);
}

TEST(Face, FileNameBoxesShowTheWholeNameOnMouseMoveWhileTipsAreOn) {
    ShownHarness h;
    h.state().RecordFileName = QStringLiteral("A very long recording name 12-13-2023.mp3");
    h.state().PlayFileName = QStringLiteral("tune.ogg");
    struct Case {
        const char* box;
        QString name;
    };
    for (const Case& c : {Case{"lblFileName", h.state().RecordFileName},
                          Case{"lblPlayFilename", h.state().PlayFileName}}) {
        QWidget* box = h.window().findChild<QWidget*>(QString::fromLatin1(c.box));
        h.state().ShowToolTips = true;
        QTest::mouseMove(box, QPoint(4, 4));
        EXPECT_EQ(box->toolTip(), c.name) << c.box;
        h.state().ShowToolTips = false;
        QTest::mouseMove(box, QPoint(6, 5));
        EXPECT_EQ(box->toolTip(), QString()) << c.box;
    }
}
