// The tray: the minimise button's hand-off, the icon's mouse and menu, and Exit from it.
#include "FakeTray.h"
#include "PlaybackRig.h"
#include "RecordingRig.h"
#include "ui/SystemTrayIcon.h"

#include <QAbstractButton>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace sonvale::test {

namespace {

// A shown recorder whose tray icon the test controls.
struct TrayRig : Rig {
    // Borrowed, not owned: the pointer is taken before the unique_ptr moves into the app, so it is
    // good only as long as the app keeps that icon.
    FakeTray* tray = nullptr;
    // start() comes first because stored settings are read at start-up; the setting is then
    // written straight into the running state. The host flag is set before the hand-over, so the
    // app cannot see the fake's default of true in a case without a host.
    explicit TrayRig(bool minToSysTray = true, bool host = true) {
        start();
        window().show();
        auto icon = std::make_unique<FakeTray>();
        icon->host = host;
        tray = icon.get();
        app->useTrayIcon(std::move(icon));
        state().MinToSysTray = minToSysTray;
    }
    // Goes through the real button, so the click's own handling decides between tray and task bar.
    void minimise() { window().button("imgMin")->click(); }
    bool minimised() const { return app->window().windowState().testFlag(Qt::WindowMinimized); }
};

} // namespace

TEST(Tray, MinimiseGoesToTheTrayOnlyWithTheSettingAndATrayHost) {
    struct Case {
        const char* label;
        bool minToSysTray;
        bool host;
        bool toTray;
    };
    const Case cases[] = {
        {"setting off", false, true, false},
        {"setting on", true, true, true},
        // Hidden with no icon to click, the window could never come back.
        {"no tray host", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TrayRig h(c.minToSysTray, c.host);
        h.minimise();
        EXPECT_EQ(h.tray->shown, c.toTray);
        EXPECT_EQ(h.state().InTray, c.toTray);
        // Qt counts a minimised window as visible, so it takes both checks to tell the outcomes
        // apart: in the tray it is hidden and not minimised, on the task bar visible and
        // minimised.
        EXPECT_EQ(h.window().isVisible(), !c.toTray);
        EXPECT_EQ(h.minimised(), !c.toTray);
        if (c.toTray) {
            EXPECT_EQ(h.tray->tip, QStringLiteral(" FREE Tirel Recorder "));
            EXPECT_EQ(h.tray->controlCaption, QStringLiteral("Show Recorder"));
        } else {
            // Stricter than shown being false, which would also hold after an add followed by a
            // remove.
            EXPECT_TRUE(h.tray->calls.isEmpty());
        }
    }
}

TEST(Tray, OnlyADoubleClickOrShowRecorderBringsTheWindowBack) {
    using Restore = std::function<void(TrayRig&)>;
    const std::pair<const char*, Restore> ways[] = {
        {"double click", [](TrayRig& h) { h.tray->press(TrayMouse::DoubleClick); }},
        {"a StatusNotifier host's activation",
         [](TrayRig& h) { h.tray->press(TrayMouse::Activate); }},
        {"Show Recorder", [](TrayRig& h) { h.tray->mnuCTRL_Click(); }},
    };
    for (const auto& [label, restore] : ways) {
        SCOPED_TRACE(label);
        TrayRig h;
        h.minimise();
        // These run on the same rig just before the restore, so they must neither bring the window
        // back nor spoil the way that does.
        for (TrayMouse other :
             {TrayMouse::SingleClick, TrayMouse::MiddleClick, TrayMouse::MenuRequest}) {
            h.tray->press(other);
            EXPECT_FALSE(h.window().isVisible());
            EXPECT_TRUE(h.tray->shown);
        }
        restore(h);
        EXPECT_TRUE(h.window().isVisible());
        EXPECT_FALSE(h.minimised());
        EXPECT_FALSE(h.tray->shown);
        EXPECT_FALSE(h.state().InTray);
        EXPECT_EQ(h.tray->controlCaption, QStringLiteral("Minimize to System Tray"));
        // The full list proves one round trip: no ignored press added or removed the icon a second
        // time.
        EXPECT_EQ(h.tray->calls, QStringList({"add", "remove"}));

        // And again: the second trip works like the first.
        h.minimise();
        EXPECT_TRUE(h.tray->shown);
        EXPECT_EQ(h.tray->controlCaption, QStringLiteral("Show Recorder"));
    }
}

TEST(Tray, RecordingGoesOnInTheTrayAndExitThereFinishesItAndEnds) {
    TrayRig h;
    h.record();
    ASSERT_TRUE(h.state().IsRecording);
    h.minimise();
    h.run(3000);
    EXPECT_TRUE(h.state().IsRecording);
    const QStringList files = h.files();
    ASSERT_EQ(files.size(), 1);
    // Of the 3 s run, 2 s must already be in the file; the margin allows for sound not yet written
    // while recording goes on.
    EXPECT_GE(h.secondsIn(files[0]), 2.0);
    // Read before Exit for that reason. At a rate of 44100 this gives 176400, so the last check
    // asks for at least 529200 bytes.
    const double bytesPerSecond = 4.0 * h.sim.file->rate; // the file object ends with the program

    h.tray->mnuExit_Click();
    EXPECT_FALSE(h.tray->shown);
    EXPECT_FALSE(h.state().IsRecording);
    EXPECT_TRUE(h.app->shell().unloaded());
    EXPECT_TRUE(h.messages.shown.empty());
    // Exit finishes the same file: no second one appears and the name stays.
    EXPECT_EQ(h.files(), files);
    // The full 3 s now, where 2 s were enough before: Exit must write out what was still held
    // back.
    EXPECT_GE(h.sizeOf(files[0]) / bytesPerSecond, 3.0);
}

TEST(Tray, PlaybackGoesOnInTheTray) {
    PlaybackRig h;
    h.start();
    h.window().show();
    auto icon = std::make_unique<FakeTray>();
    // Taken before the move, which leaves the unique_ptr empty.
    FakeTray& tray = *icon;
    h.app->useTrayIcon(std::move(icon));
    h.state().MinToSysTray = true;
    h.open(h.makeFile(QStringLiteral("long.raw"), 5 * 44100, 1));
    h.play(500);
    h.click("imgMin");
    ASSERT_TRUE(tray.shown);
    // Counted after the minimise, so the later check measures what was heard in the tray alone:
    // 1000 ms at 44100 frames a second.
    const std::size_t before = h.heardFrames();
    h.play(1000);
    EXPECT_TRUE(h.state().IsPlaying);
    EXPECT_GE(h.heardFrames(), before + 44100);
    EXPECT_TRUE(h.heardInOrderFrom(0, {1, 0}));
}

TEST(Tray, ExitWhileIdleEndsTheProgram) {
    TrayRig h;
    h.minimise();
    h.tray->mnuExit_Click();
    EXPECT_FALSE(h.tray->shown);
    EXPECT_FALSE(h.state().InTray);
    EXPECT_TRUE(h.app->shell().unloaded());
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST(Tray, TheWindowComesBackWhenTheTrayHostGoes) {
    TrayRig h;
    h.minimise();
    // The fake reports a lost host only while its icon is shown, so the test must really be in the
    // tray first.
    ASSERT_FALSE(h.window().isVisible());
    h.tray->loseHost();
    EXPECT_TRUE(h.window().isVisible());
    EXPECT_FALSE(h.tray->shown);
    EXPECT_FALSE(h.state().InTray);
    // With no host now, the next minimise goes to the task bar.
    h.minimise();
    EXPECT_TRUE(h.minimised());
    EXPECT_FALSE(h.tray->shown);
}

TEST(Tray, TheDesktopIconCarriesTheTipAndTheMenu) {
    SystemTrayIcon tray;
    const QList<QAction*> items = tray.menu().actions();
    // Stops the test here on a wrong count, since the items are indexed below.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->objectName(), QStringLiteral("mnuCTRL"));
    EXPECT_EQ(tray.menu().defaultAction(), items[0]); // drawn bold
    EXPECT_EQ(items[1]->text(), QStringLiteral("Exit"));
    EXPECT_EQ(tray.icon().contextMenu(), &tray.menu());
    EXPECT_FALSE(tray.icon().icon().isNull());

    tray.setControlCaption(QStringLiteral("Show Recorder"));
    EXPECT_EQ(items[0]->text(), QStringLiteral("Show Recorder"));
    tray.add(QString::fromLatin1(SysTray::kTip));
    EXPECT_EQ(tray.icon().toolTip(), QStringLiteral(" FREE Tirel Recorder "));

    QStringList chosen;
    // Set after the menu was built, so the actions must look up these handlers when triggered.
    // trigger() calls them before it returns, and the list then shows both the pairing and the
    // order.
    tray.mnuCTRL_Click = [&] { chosen << QStringLiteral("mnuCTRL"); };
    tray.mnuExit_Click = [&] { chosen << QStringLiteral("mnuExit"); };
    items[0]->trigger();
    items[1]->trigger();
    EXPECT_EQ(chosen, QStringList({"mnuCTRL", "mnuExit"}));
    tray.remove();
    EXPECT_FALSE(tray.icon().isVisible());
}

} // namespace sonvale::test
