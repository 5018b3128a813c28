/*
 * Exercises the main window and its helper windows through what a user can observe: painted
 * pixels, window shape, accessible names, accelerators, mouse presses, stay-on-top state and
 * repainted areas. Tests that need a window build their own ShownHarness, take the FormMain from
 * it and look controls up by object name. Pixel checks work in physical pixels and convert to or
 * from logical coordinates with the device pixel ratio, so the same code holds at ratio 1 and 2.
 * Repaints and deferred deletions reach widgets as posted events, so tests that depend on them
 * flush the queue before reading the result.
 */
#include "FaceHarness.h"
#include "FakeTray.h"
#include "ui/AudioDisplayWidget.h"
#include "ui/FormRecScrnShot.h"
#include "ui/HelpWindow.h"
#include "ui/PictureButton.h"
#include "ui/SvgArt.h"
#include "ui/ToolTips.h"
#include "ui/WindowSkin.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMouseEvent>
#include <QTest>

#include <tamlet/mavSlider.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace sonvale;
using test::ShownHarness;

namespace {

// The ratio the run was started with (CTest runs this program at 1 and, with
// QT_SCALE_FACTOR=2, at 2).
qreal expectedRatio() {
    bool ok = false;
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? factor : 1.0;
}

// Sends a full press and release with a chosen button at a point in the widget's own coordinates.
// QAbstractButton::click() carries no mouse button, so it could not tell a left click from a right
// one.
void pressMouse(QWidget* widget, Qt::MouseButton button) {
    QTest::mousePress(widget, button, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(widget, button, Qt::NoModifier, QPoint(5, 5));
}

// Counts the paints each watched widget gets.
class PaintCounter final : public QObject {
public:
    // Each watched widget starts at zero from the moment the counter is built, so paints still
    // pending then must be flushed first or they are counted. Qt drops the filter when the counter
    // is destroyed.
    explicit PaintCounter(std::initializer_list<QWidget*> widgets) {
        for (QWidget* widget : widgets) {
            m_counts[widget] = 0;
            widget->installEventFilter(this);
        }
    }
    // value() gives 0 for a widget that was not watched and adds no entry, so a mistyped lookup
    // reads as "not painted".
    int operator[](QWidget* widget) const { return m_counts.value(widget); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++m_counts[static_cast<QWidget*>(watched)];
        // Returning false lets the paint go on to the widget; true would swallow it and leave the
        // widget undrawn.
        return false;
    }

private:
    QHash<QWidget*, int> m_counts;
};

// Finds a top-level window by object name, or gives nullptr. The visibility test matters because a
// closed window can stay in the list, hidden, until its deferred deletion runs.
QWidget* openWindow(const char* name) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String(name) && widget->isVisible())
            return widget;
    return nullptr;
}

} // namespace

TEST(Face, MagentaOfTheBackgroundLiesOutsideTheWindowOnScreen) {
    ShownHarness h;
    FormMain& w = h.window();
    const qreal ratio = w.devicePixelRatioF();
    // Everything below depends on the ratio, so a run in which the requested scale factor did not
    // take effect stops here.
    ASSERT_EQ(ratio, expectedRatio());
    EXPECT_EQ(w.size(), QSize(250, 367));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(w.windowIcon().isNull());

    const QImage background = skin::background(ratio);
    const QImage shot = w.grab().toImage();
    // Equal sizes let one (x, y) address the same physical pixel in the picture and in the grab.
    ASSERT_EQ(shot.size(), background.size());
    const QRegion shape = w.mask();
    int cut = 0;
    int kept = 0;
    for (int y = 0; y < background.height(); ++y) {
        for (int x = 0; x < background.width(); ++x) {
            // The mask and childAt() use logical coordinates, so the physical position is divided
            // and truncated: at ratio 2, pixel (5, 7) belongs to logical pixel (2, 3).
            const QPoint logical(static_cast<int>(x / ratio), static_cast<int>(y / ratio));
            if (background.pixel(x, y) == skin::kCutAway) {
                ++cut;
                ASSERT_FALSE(shape.contains(logical)) << x << "," << y;
                // Nor does a control draw there, where the mask cuts no pixels (Wayland).
                ASSERT_EQ(w.childAt(logical), nullptr) << x << "," << y;
            } else if (shape.contains(logical)) {
                ++kept;
            }
            // The window never shows the cut-away colour, inside its shape or out.
            ASSERT_NE(shot.pixel(x, y), skin::kCutAway) << x << "," << y;
        }
    }
    // Without at least one cut pixel the assertions about the cut-away colour would have had
    // nothing to check.
    EXPECT_GT(cut, 0);
    // Nearly the whole picture is window: only the rounded outline is cut.
    EXPECT_GT(kept, background.width() * background.height() * 9 / 10);
    // Row 366 is the last of the 367, so this is the bottom left corner, which the rounding
    // removes; the next point lies well inside the window.
    EXPECT_FALSE(shape.contains(QPoint(0, 366)));
    EXPECT_TRUE(shape.contains(QPoint(125, 150)));
}

TEST(Face, OutlineCutsEveryLogicalPixelThatShowsAnyMagenta) {
    // A fractional ratio puts the outline's edge inside logical pixels.
    const QImage background = skin::background(1.5);
    const QRegion shape = skin::outline(background);
    for (int y = 0; y < background.height(); ++y) {
        for (int x = 0; x < background.width(); ++x) {
            if (background.pixel(x, y) == skin::kCutAway) {
                // At 1.5 a logical pixel covers one or two physical columns: columns 0 and 1 both
                // truncate to logical 0, column 2 goes to 1 and column 3 to 2. One magenta pixel
                // among those sharing a logical pixel is enough to require that it be cut.
                ASSERT_FALSE(shape.contains(QPoint(int(x / 1.5), int(y / 1.5)))) << x << "," << y;
            }
        }
    }
}

// The pictures the build drew are the ones the program would draw now, at every ratio it
// keeps them for; at other ratios the program draws them itself.
TEST(Face, PicturesDrawnByTheBuildMatchTheirSources) {
    const QStringList names = QDir(QStringLiteral(":/art")).entryList();
    // With an empty list the loop would run no checks at all.
    ASSERT_FALSE(names.isEmpty());
    int baked = 0;
    // The name is taken by value because the suffix is chopped off in place.
    for (QString name : names) {
        name.chop(4); // ".svg"
        for (const qreal ratio : {1.0, 2.0, 1.5}) {
            SCOPED_TRACE(qPrintable(QStringLiteral("%1 at %2").arg(name).arg(ratio)));
            const QImage used = svgart::image(name, ratio);
            const QImage drawn = svgart::render(name, ratio);
            ASSERT_FALSE(used.isNull());
            EXPECT_EQ(used.devicePixelRatio(), ratio);
            // QImage equality also compares the pixel format, so the picture in use is first
            // brought to the premultiplied format that the freshly drawn one is expected to have.
            EXPECT_EQ(used.convertToFormat(QImage::Format_ARGB32_Premultiplied), drawn);
            if (QFile::exists(QStringLiteral(":/baked/") + svgart::bakedName(name, int(ratio))))
                ++baked;
        }
    }
    EXPECT_GT(baked, 2 * 30); // the window's pictures, at both ratios
    // An unknown name gives a null image, which a caller can detect with isNull().
    EXPECT_TRUE(svgart::image(QStringLiteral("no-such-picture"), 1).isNull());
}

TEST(Face, EveryPictureButtonAndIndicatorHasAnAccessibleName) {
    ShownHarness h;
    h.state().ShowToolTips = false; // names do not depend on the tips
    const QMap<QString, QString> expected{{"cmdRecMan", "Record"},
                                          {"cmdStopMan", "Stop"},
                                          {"cmdPause", "Pause"},
                                          {"cmdPlay", "Play"},
                                          {"cmdPlayOpen", "Open a file to play"},
                                          {"cmdOptions", "Options"},
                                          {"cmdHelp", "Help and About"},
                                          {"imgMin", "Minimize"},
                                          {"imgCloseX", "Close"},
                                          {"asbRedOn", "Recording"},
                                          {"asbRedOff", "Not recording"}};
    int named = 0;
    for (QAbstractButton* button : h.window().findChildren<QAbstractButton*>()) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(face, nullptr);
        const QString name = button->objectName();
        if (name.endsWith(QLatin1String("Invis")) || name.contains(QLatin1String("Invis"))) {
            // Keyboard-only helpers are not offered to screen readers.
            EXPECT_TRUE(face->state().invisible) << qPrintable(name);
            continue;
        }
        // Trimming makes a name of blanks count as missing. This covers buttons outside the
        // expected table too, so a newly added button without a name fails here.
        EXPECT_FALSE(face->text(QAccessible::Name).trimmed().isEmpty()) << qPrintable(name);
        if (expected.contains(name)) {
            EXPECT_EQ(face->text(QAccessible::Name), expected.value(name)) << qPrintable(name);
            ++named;
        }
    }
    // The loop sees only buttons that exist, so one that was renamed or removed would go
    // unnoticed. The count has to reach the 11 entries of the table.
    EXPECT_EQ(named, expected.size());
}

TEST(Face, AcceleratorsActOnlyWhileTheirButtonIsEnabled) {
    ShownHarness h;
    FormMain& w = h.window();
    // Qt matches window shortcuts against the active window, so the Alt keys below need this one
    // to be active.
    QApplication::setActiveWindow(&w);
    int clicks = 0;
    QStringList clicked;
    for (const char* name : {"cmdRecMan", "cmdPlay", "cmdPlayOpen", "cmdStopMan", "cmdPause",
                             "cmdOptions", "imgMin", "imgCloseX"}) {
        // The two null arguments disconnect every receiver of clicked, so pressing Close or
        // Minimize here is recorded without closing or minimizing anything. The recording slot
        // must therefore be connected afterwards.
        QAbstractButton* button = w.button(name);
        // Only the click is under test: the buttons' actions stay out of it.
        QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::connect(button, &QAbstractButton::clicked,
                         [&clicked, name] { clicked << QString::fromLatin1(name); });
    }
    // As during a recording: Record, Play and Open disabled.
    for (const char* name : {"cmdRecMan", "cmdPlay", "cmdPlayOpen"})
        w.button(name)->setEnabled(false);
    // The first three keys belong to the disabled buttons and must leave no trace; the other five
    // must each be recorded once, in the order pressed.
    for (Qt::Key key :
         {Qt::Key_R, Qt::Key_A, Qt::Key_F, Qt::Key_S, Qt::Key_P, Qt::Key_O, Qt::Key_M, Qt::Key_X})
        QTest::keyClick(&w, key, Qt::AltModifier);
    EXPECT_EQ(clicked,
              QStringList({"cmdStopMan", "cmdPause", "cmdOptions", "imgMin", "imgCloseX"}));

    // A disabled picture button ignores the mouse as well.
    QTest::mouseClick(w.button("cmdRecMan"), Qt::LeftButton);
    EXPECT_EQ(clicked.count(QStringLiteral("cmdRecMan")), 0);
    clicks = int(clicked.size());
    // Enabling the button and repeating the same click shows that the click before it was lost to
    // the disabled state and not to a bad position or a missing connection. The list grows from
    // five entries to six.
    w.button("cmdRecMan")->setEnabled(true);
    QTest::mouseClick(w.button("cmdRecMan"), Qt::LeftButton);
    EXPECT_EQ(clicked.size(), clicks + 1);
}

TEST(Face, HelpButtonOpensTheDocumentOnTheRightAndAboutOnAnyOther) {
    ShownHarness h;
    FormMain& w = h.window();
    QApplication::setActiveWindow(&w);
    // The help document is expected beside the running program, whatever the current directory is.
    const QString document =
        QCoreApplication::applicationDirPath() + QStringLiteral("/sonvale-help.html");

    pressMouse(w.button("cmdHelp"), Qt::RightButton);
    EXPECT_EQ(h.desktop.opened, QStringList({document}));
    EXPECT_EQ(openWindow("frmAbout"), nullptr);
    // Alt+H takes the same path as the right button, so the document is opened a second time.
    // Alt+B, among the cases below, stands for the About path.
    QTest::keyClick(&w, Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(h.desktop.opened, QStringList({document, document}));

    struct Case {
        const char* how;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"left", [&] { pressMouse(w.button("cmdHelp"), Qt::LeftButton); }},
        {"middle", [&] { pressMouse(w.button("cmdHelp"), Qt::MiddleButton); }},
        {"Alt+B", [&] { QTest::keyClick(&w, Qt::Key_B, Qt::AltModifier); }},
    };
    for (const Case& c : cases) {
        c.open();
        QWidget* about = openWindow("frmAbout");
        ASSERT_NE(about, nullptr) << c.how;
        EXPECT_EQ(about->windowTitle(), QStringLiteral("About...")) << c.how;
        // A second opening brings the same window forward.
        c.open();
        // Comparing pointers shows that the second opening reused the window. A new one with the
        // same object name would otherwise look the same.
        EXPECT_EQ(openWindow("frmAbout"), about) << c.how;
        // Closing hides the window, so the next case cannot find this one and take it for its own.
        about->close();
    }
    // The count is still the two openings from the start: six requests for About, two in each of
    // three cases, opened no document.
    EXPECT_EQ(h.desktop.opened.size(), 2);
}

TEST(Face, HelpWindowsTakeTheTopmostPlaceWhileOpen) {
    struct Case {
        int recOnTop;
        const char* closeBy;
    };
    // Both ways of closing are tried with the setting on. The case with it off shows that closing
    // About restores the setting and does not simply make the main window topmost.
    for (const Case c : {Case{1, "cmdOKabout"}, Case{1, "close box"}, Case{0, "cmdOKabout"}}) {
        ShownHarness h;
        h.state().RecOnTop = c.recOnTop;
        // The setting is changed after the harness has started the program, so it has to be
        // applied to the window explicitly.
        h.app->help().SetTopMost();
        FormMain& w = h.window();
        EXPECT_EQ(w.isTopMost(), c.recOnTop == 1);

        h.app->help().ShowAbout();
        FormAbout* about = h.app->help().about();
        ASSERT_NE(about, nullptr);
        EXPECT_FALSE(w.isTopMost());
        EXPECT_TRUE(about->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        if (QLatin1String(c.closeBy) == QLatin1String("cmdOKabout"))
            about->findChild<QAbstractButton*>(QStringLiteral("cmdOKabout"))->click();
        else
            about->close();
        // Deletion through deleteLater() waits for an event loop, which this test does not run.
        // Sending the deferred deletes by hand lets about() be checked for null straight away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(h.app->help().about(), nullptr) << c.closeBy;
        EXPECT_EQ(w.isTopMost(), c.recOnTop == 1) << c.closeBy;
        EXPECT_TRUE(w.isVisible());
    }
}

TEST(Face, KeepOnTopFollowsItsBoxAndTheMainWindowState) {
    // The setting is handed over at construction, so the window already comes up topmost and the
    // box already ticked.
    ShownHarness h({{QStringLiteral("RecOnTop"), QStringLiteral("1")}});
    FormMain& w = h.window();
    QCheckBox& box = h.app->options().keepOnTop();
    EXPECT_TRUE(w.isTopMost());
    EXPECT_TRUE(box.isChecked());

    // The same native window throughout: nothing made anew, nothing taken off the screen.
    const WId native = w.winId();
    // Changing window flags through QWidget can hide the window or create a new native one. The
    // saved id and the visibility check after both clicks would reveal either.
    box.click();
    EXPECT_EQ(h.state().RecOnTop, 0);
    EXPECT_FALSE(w.isTopMost());
    // Reads the flag from the QWindow as well, so that the widget's own idea of being topmost and
    // the window beneath it cannot drift apart.
    EXPECT_FALSE(w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    box.click();
    EXPECT_EQ(h.state().RecOnTop, 1);
    EXPECT_TRUE(w.isTopMost());
    EXPECT_TRUE(w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(w.winId(), native);
    EXPECT_TRUE(w.isVisible());

    w.button("imgMin")->click(); // MinToSysTray off: to the task bar
    EXPECT_TRUE(w.windowState() & Qt::WindowMinimized);
    EXPECT_EQ(box.text(), QStringLiteral("Can't change when Minimized!"));
    EXPECT_FALSE(box.isEnabled());
    // Leaving the minimized state must bring back both the caption and the enabled state of the
    // box, with no further action from the user.
    w.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(box.text(), QStringLiteral("Recorder Always On Top"));
    EXPECT_TRUE(box.isEnabled());

    auto tray = std::make_unique<test::FakeTray>();
    // The reference is taken before ownership moves to the application, because the unique_ptr is
    // empty after the move. It stays usable as long as the application keeps the icon.
    test::FakeTray& icon = *tray;
    h.app->useTrayIcon(std::move(tray));
    h.state().MinToSysTray = true;
    w.button("imgMin")->click();
    EXPECT_TRUE(icon.shown);
    EXPECT_FALSE(w.isVisible());
    // Minimizing to the tray hides the window and leaves its state alone. With the minimized flag
    // still set, showing it again would bring it back minimized.
    EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);
}

TEST(Face, OptionsShowTheTipAndGettingStartedUntilTheUserDeclines) {
    ShownHarness h;
    FormMain& w = h.window();
    HelpScreens& help = h.app->help();
    ASSERT_EQ(h.state().ShRecScrnShot, 0);

    // No separator stands between %1 and the folder name, so any has to come with the home path
    // itself. The doubled apostrophes are part of the text.
    const QString tip = QStringLiteral("Recordings are saved to ''%1My Recordings'' by default but "
                                       "you can change to any location in the lower left corner "
                                       "of Options.")
                            .arg(h.disk.home);
    // Round 0 ticks the box and clears it again, so the setting stays 0 and the next opening shows
    // both messages once more. Round 1 leaves it ticked, which stores 1 and ends them.
    for (int round = 0; round < 2; ++round) {
        w.button("cmdOptions")->click();
        EXPECT_TRUE(h.app->options().isVisible());
        // The list of messages is never emptied, so one new tip for each round gives 1 and then 2.
        ASSERT_EQ(h.messages.shown.size(), size_t(round + 1));
        EXPECT_EQ(h.messages.shown.back().title, QStringLiteral("Tip..."));
        EXPECT_EQ(h.messages.shown.back().text, tip);
        EXPECT_EQ(h.messages.shown.back().icon, MessageIcon::None);
        FormRecScrnShot* start = help.gettingStarted();
        ASSERT_NE(start, nullptr);
        EXPECT_TRUE(start->isVisible());
        EXPECT_EQ(start->windowTitle(), QStringLiteral("Getting Started..."));
        // Each opening starts unticked; ticking and clearing again leaves the setting off.
        EXPECT_FALSE(start->dontShowAgain().isChecked());
        start->dontShowAgain().click();
        if (round == 0)
            start->dontShowAgain().click();
        start->findChild<QAbstractButton*>(QStringLiteral("Command1"))->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(help.gettingStarted(), nullptr);
        EXPECT_EQ(h.state().ShRecScrnShot, round == 0 ? 0 : 1);
    }

    // The dialog is still open from the rounds above. Hiding it first makes the visibility check
    // below prove that this click opened it.
    h.app->options().hide();
    w.button("cmdOptions")->click(); // declined: the dialog only
    EXPECT_TRUE(h.app->options().isVisible());
    EXPECT_EQ(h.messages.shown.size(), size_t(2));
    EXPECT_EQ(help.gettingStarted(), nullptr);
}

TEST(Face, GettingStartedTakesTheTopmostPlaceAndGivesItBack) {
    ShownHarness h({{QStringLiteral("RecOnTop"), QStringLiteral("1")}});
    HelpScreens& help = h.app->help();
    help.ShowGettingStarted();
    help.ShowGettingStarted(); // one window only
    EXPECT_EQ(QApplication::topLevelWidgets().count(help.gettingStarted()), 1);
    EXPECT_FALSE(h.window().isTopMost());
    EXPECT_TRUE(help.gettingStarted()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // No deferred deletes are flushed before the next check, so the main window must get its place
    // back at the close itself and not when the closed window is destroyed.
    help.gettingStarted()->close(); // as the window system closes it
    EXPECT_TRUE(h.window().isTopMost());
}

TEST(Face, TheWindowIsTakenByItsBarePanelsOnly) {
    ShownHarness h;
    FormMain& w = h.window();
    int moves = 0;
    // One counter serves all the panels, so a press that starts a move on a panel other than the
    // intended one is counted too.
    for (DragPanel* panel : w.findChildren<DragPanel*>())
        QObject::connect(panel, &DragPanel::moveStarted, [&moves] { ++moves; });
    struct Case {
        const char* widget;
        QPoint at;
        Qt::MouseButton button;
        int moves;
    };
    // Each point is in the coordinates of the named widget. Qt passes an unaccepted press on to
    // the parent, so the rows expecting 0 check that labels and buttons lying on a panel do not
    // let it through and start a move.
    const Case cases[] = {
        {"Picture22", {40, 10}, Qt::LeftButton, 1},
        {"Picture53", {4, 10}, Qt::RightButton, 1},
        {"picButtonSurround", {2, 2}, Qt::LeftButton, 1},
        {"picInfoScreen", {120, 230}, Qt::LeftButton, 1},
        {"Label1", {4, 4}, Qt::LeftButton, 0},       // a label on the info screen
        {"lblSettings", {4, 4}, Qt::RightButton, 0}, // the same with another button
        {"cmdHelp", {4, 4}, Qt::RightButton, 0},     // a button over the title row
    };
    for (const Case& c : cases) {
        moves = 0;
        QWidget* target = w.findChild<QWidget*>(QString::fromLatin1(c.widget));
        ASSERT_NE(target, nullptr) << c.widget;
        QTest::mousePress(target, c.button, Qt::NoModifier, c.at);
        QTest::mouseRelease(target, c.button, Qt::NoModifier, c.at);
        EXPECT_EQ(moves, c.moves) << c.widget;
    }
}

TEST(Face, PositionSliderPaintsForTheScreensPixels) {
    ShownHarness h;
    FormMain& w = h.window();
    const qreal ratio = w.devicePixelRatioF();
    tamlet::mavSlider* slider = w.positionSlider();
    // Logical size as drawn; the pictures and the surface made for the screen's pixels.
    EXPECT_EQ(slider->size(), QSize(194, 16));
    EXPECT_EQ(slider->SliderIcon().devicePixelRatio(), ratio);
    EXPECT_EQ(slider->RailPicture().devicePixelRatio(), ratio);
    EXPECT_EQ(slider->surface().devicePixelRatio(), ratio);
    // Rounding up keeps a partly covered last column on the surface: 194 gives 388 at ratio 2, and
    // at 1.25 it would give 243 for 242.5.
    EXPECT_EQ(slider->surface().width(), static_cast<int>(std::ceil(194 * ratio)));
}

TEST(Face, SoundDisplayRepaintsAloneAndOnlyForNewSoundWithTheGuideLinesOverTheWave) {
    ShownHarness h;
    FormMain& w = h.window();
    // A reference cast throws std::bad_cast if the display is of another class, so no null check
    // is needed.
    auto& display = dynamic_cast<AudioDisplayWidget&>(w.display());
    QWidget* info = w.findChild<QWidget*>(QStringLiteral("picInfoScreen"));
    ASSERT_NE(info, nullptr);
    // A window that is not yet exposed is not painted. Waiting here and then flushing the queue
    // gets the initial paints over before the counter is attached.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::sendPostedEvents();
    const PaintCounter paints{&w, info, &display};

    // Full scale up and down in blocks: the line crosses every guide line many times.
    DisplayData wave(static_cast<std::size_t>(display.PointCount()));
    // Sixteen samples at the top alternate with sixteen at the bottom: 0 to 15 are 32767, 16 to 31
    // are -32767, and so on.
    for (std::size_t i = 0; i < wave.size(); ++i)
        wave[i] = (i / 16) % 2 ? -32767 : 32767;
    display.DrawArray(wave);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(paints[&display], 1);
    // Neither the skinned window nor the info screen under the display is painted again.
    EXPECT_EQ(paints[&w], 0);
    EXPECT_EQ(paints[info], 0);
    display.DrawArray(wave); // the same sound again, as from a silent input
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(paints[&display], 1);

    // grab() makes the widget paint, which the counter would see, so the counts are read before
    // this point.
    const QImage shot = display.grab().toImage();
    const qreal ratio = w.devicePixelRatioF();
    ASSERT_EQ(shot.size(), display.size() * ratio);
    // Scales position and size separately. QRect::right() is x + width - 1, so scaling the edges
    // would lose pixels: x 3 and width 1 become x 6 and width 2 at ratio 2, covering columns 6 and
    // 7.
    const auto physical = [ratio](const QRect& r) {
        return QRect(
            QPoint(static_cast<int>(r.x() * ratio), static_cast<int>(r.y() * ratio)),
            QSize(static_cast<int>(r.width() * ratio), static_cast<int>(r.height() * ratio)));
    };
    QRegion guides;
    int guideCount = 0;
    for (QWidget* panel : display.findChildren<QWidget*>()) {
        if (panel->objectName() != QLatin1String("picLvlLine") &&
            panel->objectName() != QLatin1String("Picture2"))
            continue;
        ++guideCount;
        const QRect area = physical(panel->geometry());
        guides += area;
        // bottom() and right() are the last row and column inside the rectangle, hence the
        // inclusive comparisons.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ASSERT_EQ(shot.pixelColor(x, y), QColor(128, 128, 255)) << x << "," << y;
    }
    EXPECT_EQ(guideCount, 6);
    // The wave reaches near the top and the bottom edge; away from it and from the guides the
    // screen's own blue shows.
    const auto greenIn = [&](int fromY, int toY) {
        int count = 0;
        for (int y = fromY; y < toY; ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (!guides.contains(QPoint(x, y)) && shot.pixelColor(x, y).green() > 200)
                    ++count;
        return count;
    };
    EXPECT_GT(greenIn(0, static_cast<int>(3 * ratio)), 0);
    EXPECT_GT(greenIn(shot.height() - static_cast<int>(3 * ratio), shot.height()), 0);
    const int quiet = static_cast<int>(12 * ratio);   // between the first two guides,
    const int column = static_cast<int>(100 * ratio); // on a level stretch of the wave
    EXPECT_EQ(shot.pixelColor(column, quiet), QColor(0, 0, 128));
}

TEST(Face, SoundDisplayRepaintsTheRowsOfTheOldAndTheNewWaveAndLeavesNothingBehind) {
    ShownHarness h;
    FormMain& w = h.window();
    auto& display = dynamic_cast<AudioDisplayWidget&>(w.display());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::sendPostedEvents();
    QRect painted;
    // Keeps the rectangle of the latest paint. It watches from outside and returns false, so the
    // display still paints normally.
    struct PaintArea final : QObject {
        QRect* area;
        explicit PaintArea(QRect* into) : area(into) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                *area = static_cast<QPaintEvent*>(event)->rect();
            return false;
        }
    } watch(&painted);
    display.installEventFilter(&watch);

    // Builds a square wave of blocks of 16 samples. A negative amplitude turns it upside down, so
    // blocks(-1500) is as quiet as blocks(1500) but still differs from it and cannot be skipped as
    // the same sound.
    const auto blocks = [&display](int amplitude) {
        DisplayData wave(static_cast<std::size_t>(display.PointCount()));
        for (std::size_t i = 0; i < wave.size(); ++i)
            wave[i] = static_cast<std::int16_t>((i / 16) % 2 ? -amplitude : amplitude);
        return wave;
    };
    struct Step {
        const char* what;
        DisplayData wave;
        int mostRows; // of the 70 the display has
    };
    // The order matters, since each repaint has to cover the wave before it as well as the new
    // one. A quiet wave after a loud one may need all 70 rows. Taking full scale as half the
    // height, 1500 is about 35 * 1500 / 32767 = 1.6 rows from the middle, so between quiet waves
    // 12 rows leave ample room.
    const Step steps[] = {
        {"a loud wave", blocks(32767), 70},
        {"a quiet one after it", blocks(1500), 70}, // the loud one is wiped off
        {"another quiet one", blocks(-1500), 12},
        {"a flat line", DisplayData(display.PointCount(), 0), 12},
        {"a loud one again", blocks(20000), 70},
        {"no sound", {}, 70},
    };
    const qreal ratio = w.devicePixelRatioF();
    const QPoint at = display.mapTo(&w, QPoint(0, 0));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Clearing the rectangle makes a step that paints nothing fail below; otherwise the area
        // of the previous step, or of its grab(), would still stand here.
        painted = {};
        display.DrawArray(step.wave);
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(painted.isEmpty());
        EXPECT_LE(painted.height(), step.mostRows);
        // What the screen holds is what the whole display drawn afresh shows. (The offscreen
        // screen hands its pictures over at the logical size: compared at ratio 1.)
        if (ratio != 1.0)
            continue;
        // The screen holds the result of the partial repaints, while grab() below draws the whole
        // display anew. Rows of an old wave that were not wiped would make the two differ. Both
        // are converted to RGB32 because image equality also compares formats.
        const QImage screen = w.screen()
                                  ->grabWindow(w.winId())
                                  .toImage()
                                  .copy(QRect(at, display.size()))
                                  .convertToFormat(QImage::Format_RGB32);
        const QImage fresh = display.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(screen == fresh);
    }
}
