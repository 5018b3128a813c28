// The windows by keys alone, offscreen: Tab orders, the keys that press picture buttons, and
// Esc and Enter in the dialogs.

#include "FaceHarness.h"
#include "ui/FormRecScrnShot.h"
#include "ui/HelpWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <tamlet/mavSlider.h>

#include <gtest/gtest.h>

using namespace sonvale;
using test::ShownHarness;

namespace {

// The names in the window's Tab order from `first` on, round to it again: the controls that
// take the focus by Tab, hidden and disabled ones too (Tab passes those by).
QStringList tabChain(QWidget* first) {
    QStringList names;
    QWidget* at = first;
    do {
        if (at->focusPolicy() & Qt::TabFocus && at->window() == first->window())
            names << at->objectName();
        at = at->nextInFocusChain();
    } while (at != first && names.size() < 500);
    return names;
}

// Counts a button's clicks, its own action left out.
struct Clicks {
    explicit Clicks(QAbstractButton* button) {
        QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::connect(button, &QAbstractButton::clicked, [this] { ++count; });
    }
    int count = 0;
};

} // namespace

TEST(Keys, TheMainWindowTabsFromRecordAlongItsButtonsAndTheirKeysPressThem) {
    ShownHarness h;
    FormMain& w = h.window();
    QApplication::setActiveWindow(&w);
    EXPECT_EQ(QApplication::focusWidget(), w.button("cmdRecMan"));
    const QStringList order = tabChain(w.button("cmdRecMan"));
    // The indicators, always disabled, are passed over.
    QStringList buttons;
    for (const QString& name : order)
        if (!name.startsWith(QLatin1String("asb")) && name != QLatin1String("PlayIcon"))
            buttons << name;
    EXPECT_EQ(buttons, QStringList({"cmdRecMan", "cmdStopMan", "cmdPause", "cmdPlay", "cmdPlayOpen",
                                    "mavSlider1", "cmdPreview", "cmdOptions", "cmdHelp", "imgMin",
                                    "imgCloseX"}));

    // A click leaves the focus where it was; Space, Enter and keypad Enter press the button
    // that has it.
    QAbstractButton* stop = w.button("cmdStopMan");
    const Clicks stops(stop);
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), w.button("cmdRecMan"));
    stop->setFocus(Qt::TabFocusReason);
    QTest::keyClick(stop, Qt::Key_Space);
    QTest::keyClick(stop, Qt::Key_Return);
    QTest::keyClick(stop, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(stop, Qt::Key_Return, Qt::ControlModifier); // not a press
    EXPECT_EQ(stops.count, 4);
    stop->setEnabled(false);
    QTest::keyClick(stop, Qt::Key_Return);
    EXPECT_EQ(stops.count, 4);
}

TEST(Keys, EscClosesAboutAndGettingStartedAndEnterPressesTheirButton) {
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        ShownHarness h;
        HelpScreens& help = h.app->help();
        help.ShowAbout();
        ASSERT_NE(help.about(), nullptr);
        QTest::keyClick(help.about()->focusWidget(), key);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(help.about(), nullptr) << key;

        help.ShowGettingStarted();
        FormRecScrnShot* start = help.gettingStarted();
        ASSERT_NE(start, nullptr);
        // Enter with the box ticked by Space: OK, and the box kept.
        start->dontShowAgain().setFocus();
        QTest::keyClick(&start->dontShowAgain(), Qt::Key_Space);
        QTest::keyClick(&start->dontShowAgain(), key);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(help.gettingStarted(), nullptr) << key;
        EXPECT_TRUE(h.state().ShRecScrnShot) << key;
    }
}

TEST(Keys, OptionsTabsThroughTheScheduleBeforeOkAndEscAndEnterLeaveAsOkDoes) {
    ShownHarness h;
    FormRecordSettings& d = h.app->options();
    d.show();
    QApplication::setActiveWindow(&d);
    auto* ok = d.findChild<QPushButton*>(QStringLiteral("cmdOKrecSettings"));
    const QStringList order = tabChain(ok);
    const auto at = [&](const char* name) { return order.indexOf(QString::fromLatin1(name)); };
    // From OK on: round to the first format, and the schedule's buttons, Set then Cancel,
    // between the recording length and the file name.
    EXPECT_EQ(order.value(1), QStringLiteral("optMP3"));
    ASSERT_GT(at("cmdAutoRecCancel"), 0);
    EXPECT_LT(at("cmbManSec"), at("optRecOnce"));
    EXPECT_LT(at("cmdSetAutoRec"), at("cmdAutoRecCancel"));
    EXPECT_LT(at("cmdAutoRecCancel"), at("txtOutFile"));
    EXPECT_EQ(at("slProgRecLvl"), -1); // the level meter is read, not set
    EXPECT_LT(at("slRecVol"), at("slAttackDB"));
    EXPECT_LT(at("slAttackDB"), at("slReleaseDB"));
    EXPECT_LT(at("slReleaseDB"), at("slReleaseMS"));

    // Enter on a button presses it; in a text box, OK.
    for (const char* name : {"cmdGo", "cmdSetAutoRec"}) {
        auto* button = d.findChild<QPushButton*>(QString::fromLatin1(name));
        const Clicks presses(button);
        button->setEnabled(true);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        EXPECT_EQ(presses.count, 1) << name;
        EXPECT_TRUE(d.isVisible()) << name;
    }
    auto* name = d.findChild<QLineEdit*>(QStringLiteral("txtOutFile"));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        d.show();
        h.memoryStore.values.remove(QStringLiteral("RecMode"));
        name->setFocus();
        QTest::keyClick(name, key);
        EXPECT_FALSE(d.isVisible()) << key;
        EXPECT_TRUE(h.memoryStore.values.contains(QStringLiteral("RecMode")))
            << key << " stored nothing";
    }
}
