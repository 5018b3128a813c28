// The options dialog's real widgets, offscreen: names, texts, the user's own gestures, and
// the round trip of its settings through a real settings file.

#include "TestHarness.h"
#include "state/SettingsStore.h"
#include "ui/ToolTips.h"

#include <tamlet/mavSlider.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace sonvale;
using test::Harness;

namespace {

// Searches the whole tree below the dialog; a control of another type under that name counts as
// not found. The check is an EXPECT because gtest's ASSERT macros can't be used in a function that
// returns a value. After a failure the null still goes back to the caller.
template <typename Control> Control* find(FormRecordSettings& dialog, const char* name) {
    auto* control = dialog.findChild<Control*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Gives the texts in list order with their padding spaces, so a comparison with the result checks
// order and spacing too.
QStringList entries(QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

} // namespace

TEST(OptionsDialog, EveryControlCarriesItsNameAndItsExactText) {
    Harness h;
    h.start();
    FormRecordSettings& d = h.app->options();
    EXPECT_EQ(d.windowTitle(), " FREE Tirel Recorder - Recording Options ");

    struct Frame {
        const char* name;
        const char* caption;
    };
    // The pointer is tested in the condition, so a missing frame is reported by find() and the
    // frames after it are still checked.
    for (const Frame f :
         {Frame{"fraRecModes", "Record To"},
          Frame{"Frame38", "Select Input Source - Set Record Volume"},
          Frame{"fraManRec", "Manual Recording Length"},
          Frame{"fraAutoRec", "Set Scheduled Recording"},
          Frame{"Frame2", "Filename For Recordings"},
          Frame{"Frame1", "Sound Activation - Song Detection"}, Frame{"fraSilDet", "At silence:"},
          Frame{"Frame53", "Automatically Split Recordings"}})
        if (auto* frame = find<QGroupBox>(d, f.name)) {
            EXPECT_EQ(frame->title(), f.caption);
        }
    EXPECT_EQ(d.scheduleFrame(), d.findChild<QGroupBox*>("fraAutoRec"));

    struct Caption {
        const char* name;
        const char* text;
    };
    // The captions of the format options are labels of their own, apart from the radio buttons.
    // The numbers among the texts are those shown right after start-up, before any slider or list
    // has been touched.
    for (const Caption c :
         {Caption{"lblOptMP3", "MP3"}, Caption{"lblOptWMA", "WMA"}, Caption{"lblOptOGG", "OGG"},
          Caption{"lblOptWAV", "WAV"}, Caption{"lblOptFLAC", "FLAC"}, Caption{"lblOptOPUS", "OPUS"},
          Caption{"lblSpecify", "Specify"}, Caption{"lblUnlimited", "Unlimited"},
          Caption{"lblOptAddDateTime", "Add Date-time"}, Caption{"lblOptAddNum", "Add Number"},
          Caption{"Label22", "Constant Bitrate - Quality"}, Caption{"lblAttackDB", "-40"},
          Caption{"lblReleaseDB", "-40"}, Caption{"lblReleaseMS", "0.1"},
          Caption{"lblVolPerc", "50"}, Caption{"lblRecDiskSpace", "584  KB (estimated)"}})
        if (auto* label = find<QLabel>(d, c.name)) {
            EXPECT_EQ(label->text(), c.text) << c.name;
        }
    // Searched as QAbstractButton, the base of both QRadioButton and QCheckBox, so one table
    // serves the two kinds.
    for (const Caption c :
         {Caption{"optPreviewLvl", "Preview"}, Caption{"optAutoSetLvl", "Auto Set"},
          Caption{"optSilNewFile", "Create new file"}, Caption{"optSilRemvSil", "Remove silence"},
          Caption{"optLimit0", "74 min. (for Audio CD)"},
          Caption{"optLimit1", "80 min. (for Audio CD)"},
          Caption{"optLimit2", "650 MB (for Data CD)"},
          Caption{"optLimit3", "700 MB (for Data CD)"}, Caption{"optLimit4", "Custom length"},
          Caption{"optLimit5", "Custom file size"}, Caption{"chkSoundActiv", "Sound Activation"},
          Caption{"chkLimitLenSize", "Use Auto-Split"}, Caption{"chkShowToolTips", "Show ToolTips"},
          Caption{"chkMinToSysTray", "Minimize to System Tray"},
          Caption{"chkKeepOnTop", "Recorder Always On Top"},
          Caption{"chkWinStartup", "Open Recorder at System Startup"}})
        if (auto* button = find<QAbstractButton>(d, c.name)) {
            EXPECT_EQ(button->text(), c.text) << c.name;
        }

    EXPECT_EQ(entries(find<QComboBox>(d, "cmbMP3rate")),
              QStringList({" 320   Extreme", " 256   Studio", " 224   Very High", " 192   CD",
                           " 160   High", " 128   Near CD", " 112", "   96   Fair", "   80",
                           "   64", "   56   Voice", "   48", "   40", "   32", "   24",
                           "   16   Phone", "     8   Low"}));
    EXPECT_EQ(entries(find<QComboBox>(d, "cmbMP3vbrRate")),
              QStringList({" VBR - Extreme", " VBR - Very Tirel+", " VBR - Very Tirel",
                           " VBR - Tirel (CD)", " VBR - Very Good", " VBR - Good", " VBR - Fair",
                           " VBR - Fair-", " VBR - Low", " VBR - Lowest"}));
    EXPECT_EQ(entries(find<QComboBox>(d, "cmbUseVbrCbr")),
              QStringList({"Constant Rate CBR", "Variable Rate VBR"}));
    EXPECT_EQ(entries(find<QComboBox>(d, "cmbOGGqual")).size(), 11);
    EXPECT_EQ(entries(find<QComboBox>(d, "cmbWavRate")),
              QStringList({" 48000 Pro (Studio)", " 44100 High (CD)", " 22050 Medium",
                           " 11025 Fair", "   8000 Low"}));
    EXPECT_EQ(entries(find<QComboBox>(d, "cmbWavBits")), QStringList({"16 Bit", "  8 Bit"}));
    EXPECT_EQ(entries(find<QComboBox>(d, "cmbManHrs")).size(), 200);
    EXPECT_EQ(entries(find<QComboBox>(d, "cmbManSec")).last(), "59");
    EXPECT_EQ(entries(find<QComboBox>(d, "cboDevices")),
              QStringList({"Default recording device", "Sim Card"}));
    EXPECT_EQ(entries(find<QComboBox>(d, "cboInputSources")),
              QStringList({"Microphone", "Line In"}));

    // Every control of the tips' table is on the dialog, so every tip has its place; the
    // schedule's controls come with the schedule frame.
    const QStringList schedule{"optRecOnce",     "lblOptRecOnce",   "optRecDaily",
                               "lblOptRecDaily", "optRecWeekly",    "lblOptRecWeekly",
                               "cmdSetAutoRec",  "cmdAutoRecCancel"};
    for (const tooltips::Tip& tip : tooltips::optionsTips())
        if (!schedule.contains(tip.control)) {
            EXPECT_NE(d.findChild<QWidget*>(tip.control), nullptr) << qPrintable(tip.control);
        }
    // The main window's caption is composed at the end of start-up.
    EXPECT_EQ(h.text("lblSettings"), "MP3 - CBR - 80 Kbps - Stereo");
}

TEST(OptionsDialog, TheSixFormatsAndTheirPanelsFitRecordToWithoutCovering) {
    Harness h;
    h.start();
    FormRecordSettings& d = h.app->options();
    auto* frame = find<QGroupBox>(d, "fraRecModes");
    auto* restore = find<QWidget>(d, "cmdRestoreDefaults");
    ASSERT_TRUE(frame && restore);
    // contentsRect() is in the frame's own coordinates and geometry() in those of a widget's
    // parent, so the comparisons below hold for controls placed directly in the frame.
    const QRect inside = frame->contentsRect();
    // The options and their captions, each clear of the others.
    std::vector<QRect> taken;
    for (const char* format : {"MP3", "WMA", "OGG", "WAV", "FLAC", "OPUS"}) {
        SCOPED_TRACE(format);
        // For MP3 the two names are optMP3 and lblOptMP3.
        for (const QString& name :
             {QStringLiteral("opt") + format, QStringLiteral("lblOpt") + format}) {
            auto* control = frame->findChild<QWidget*>(name);
            ASSERT_NE(control, nullptr);
            EXPECT_TRUE(inside.contains(control->geometry())) << qPrintable(name);
            // Each rectangle is compared with those before it and added only afterwards, so no
            // control is held against itself and each pair is compared once.
            for (const QRect& other : taken)
                EXPECT_FALSE(other.intersects(control->geometry())) << qPrintable(name);
            taken.push_back(control->geometry());
        }
    }
    // One place for every panel, below the options and above the button; each panel's
    // controls inside it.
    const QRect place = find<QWidget>(d, "picSetMP3")->geometry();
    for (const char* panel :
         {"picSetMP3", "picSetWMA", "picSetOGG", "picSetWAV", "picSetFLAC", "picSetOPUS"}) {
        SCOPED_TRACE(panel);
        auto* widget = find<QWidget>(d, panel);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), place);
        EXPECT_TRUE(inside.contains(place));
        EXPECT_LT(place.bottom(), restore->geometry().top());
        for (const QRect& option : taken)
            EXPECT_FALSE(option.intersects(place));
        // A child's geometry counts from the panel's corner, hence a rectangle at (0, 0) with the
        // panel's size. Deeper descendants count from their own parents and would be measured
        // against the wrong corner, so only direct children are taken.
        for (auto* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(QRect(QPoint(), place.size()).contains(child->geometry()))
                << qPrintable(child->objectName());
    }
    // Choosing a format shows its panel alone.
    find<QRadioButton>(d, "optOPUS")->click();
    // The dialog isn't shown in this test, so isVisible() would be false for every panel.
    // isVisibleTo(&d) tells whether the panel would appear once the dialog did.
    EXPECT_TRUE(find<QWidget>(d, "picSetOPUS")->isVisibleTo(&d));
    EXPECT_FALSE(find<QWidget>(d, "picSetMP3")->isVisibleTo(&d));
    // The state follows the click itself, with no OK in between.
    EXPECT_EQ(h.state().RecMode, "OPUS");
    EXPECT_EQ(entries(find<QComboBox>(d, "cmbOPUSmode")),
              QStringList({"By Bitrate", "By Quality"}));
    find<QRadioButton>(d, "optFLAC")->click();
    EXPECT_TRUE(find<QWidget>(d, "picSetFLAC")->isVisibleTo(&d));
    EXPECT_FALSE(find<QWidget>(d, "picSetOPUS")->isVisibleTo(&d));
    EXPECT_EQ(h.state().RecMode, "FLAC");
    EXPECT_EQ(entries(find<QComboBox>(d, "cmbFLACbits")), QStringList({"16 Bit", "24 Bit"}));
}

// The blocks share one harness and run in order, each starting from what the last one left. The
// check of the written keys belongs right after the first OK, because it compares everything
// written up to that point.
TEST(OptionsDialog, TheUsersGesturesActAsTheirControlsSay) {
    Harness h;
    h.start();
    FormRecordSettings& d = h.app->options();
    d.show();

    // The rate list, then OK: the estimate at once, the caption and the save on OK.
    auto* rates = find<QComboBox>(d, "cmbMP3rate");
    rates->setFocus();
    QTest::keyClick(rates, Qt::Key_Down); // "   64"
    QTest::keyClick(rates, Qt::Key_Down); // "   56   Voice"
    EXPECT_EQ(rates->currentText(), "   56   Voice");
    // The state holds bits per second, so the entry for 56 Kbps becomes 56000.
    EXPECT_EQ(h.state().MP3rate, 56000);
    // The estimate falls in step with the rate: 584 KB stood here at 80 Kbps, and 584 * 56 / 80 =
    // 408.8, shown as 408.
    EXPECT_EQ(find<QLabel>(d, "lblRecDiskSpace")->text(), "408  KB (estimated)");
    // The new rate is in the state by now, yet the main window still tells the old one: its
    // caption changes on OK.
    EXPECT_EQ(h.text("lblSettings"), "MP3 - CBR - 80 Kbps - Stereo");
    find<QAbstractButton>(d, "cmdOKrecSettings")->click();
    EXPECT_EQ(h.text("lblSettings"), "MP3 - CBR - 56 Kbps - Stereo");
    EXPECT_FALSE(d.isVisible());
    // Equality, not containment: a key saved by the list itself, before OK, would fail here as
    // well.
    EXPECT_EQ(h.memoryStore.writes, optionKeys() + shownExitKeys());
    d.show();

    // The name box keeps only what a file name can hold, and the caret where it was.
    auto* name = find<QLineEdit>(d, "txtOutFile");
    name->clear();
    name->setFocus();
    // Twelve characters go in and four letters stay; the state gets the filtered text, not what
    // was typed.
    QTest::keyClicks(name, QStringLiteral("a/b:c*?\"<>|d"));
    EXPECT_EQ(name->text(), "abcd");
    EXPECT_EQ(h.state().OutFileName, "abcd");
    // The caret stands between b and c. Putting the text back with a plain setText() would send it
    // to the end, and the X typed below would then give abcdX.
    name->setCursorPosition(2);
    QTest::keyClick(name, Qt::Key_Colon, Qt::ShiftModifier);
    EXPECT_EQ(name->text(), "abcd");
    EXPECT_EQ(name->cursorPosition(), 2);
    QTest::keyClicks(name, QStringLiteral("X"));
    EXPECT_EQ(name->text(), "abXcd");

    // The custom boxes show the number in force, whatever reaches them: digits, another
    // key, Tab, a paste by the keys or by the context menu (both QLineEdit::paste).
    auto* minutes = find<QLineEdit>(d, "txtCustMin");
    minutes->setFocus();
    minutes->selectAll();
    // The digits replace the selected text; without selectAll() they would join the number already
    // there.
    QTest::keyClicks(minutes, QStringLiteral("45"));
    EXPECT_EQ(minutes->text(), "45");
    EXPECT_EQ(h.state().CustMin, 45);
    QTest::keyClicks(minutes, QStringLiteral("x"));
    QTest::keyClick(minutes, Qt::Key_Tab);
    EXPECT_EQ(minutes->text(), "45");
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    // Drops any selection and puts the caret after 45, so an unfiltered paste would read 45abc.
    minutes->end(false);
    minutes->paste();
    EXPECT_EQ(minutes->text(), "45");
    EXPECT_EQ(h.state().CustMin, 45);
    minutes->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("99"));
    // This paste goes through the box's own key handling, where the one above called paste()
    // directly. With everything selected, 99 takes the place of 45.
    QTest::keySequence(minutes, QKeySequence::Paste);
    EXPECT_EQ(minutes->text(), "99");
    EXPECT_EQ(h.state().CustMin, 99);
    // Emptied while typing, then left: the number in force comes back.
    QTest::keyClick(minutes, Qt::Key_Backspace);
    EXPECT_EQ(h.state().CustMin, 9); // what the box shows
    // The box may stand empty for the moment. That is no number, so CustMin stays at 9 and doesn't
    // drop to 0.
    QTest::keyClick(minutes, Qt::Key_Backspace);
    EXPECT_EQ(minutes->text(), "");
    EXPECT_EQ(h.state().CustMin, 9);
    // Qt sends this signal when the box loses the focus or Enter is pressed; emitting it by hand
    // gives the same result without depending on where the focus goes.
    emit minutes->editingFinished(); // the focus gone elsewhere
    EXPECT_EQ(minutes->text(), "9");
    minutes->selectAll();
    QTest::keyClicks(minutes, QStringLiteral("0"));
    EXPECT_EQ(minutes->text(), "0");
    // A typed 0 is a number in its own right and reaches the state, unlike the empty box above.
    EXPECT_EQ(h.state().CustMin, 0); // no split

    // The volume reaches the server once, when the mouse lets go at the top.
    tamlet::mavSlider& volume = d.recordVolumeSlider();
    // Puts the thumb at the lower end, where the mouse press below expects it.
    volume.setValue(0);
    const int engineBefore = h.sim.record->SourceVolume();
    // An ASSERT, because the check for 0 during the drag shows that nothing was sent only if the
    // server's volume was 0 beforehand.
    ASSERT_EQ(engineBefore, 0);
    const QPoint thumb(volume.width() / 2, volume.height() - 4);
    QTest::mousePress(&volume, Qt::LeftButton, {}, thumb);
    // Moves up in steps of 12 pixels. Whatever the slider's height, the last step ends between -20
    // and -9, above the top edge, so the value is driven to its maximum.
    for (int y = volume.height() - 8; y >= -20; y -= 12)
        QTest::mouseMove(&volume, QPoint(thumb.x(), y));
    EXPECT_EQ(find<QLabel>(d, "lblVolPerc")->text(), "100");
    // The label has followed the drag to 100 while the server still has the old volume.
    EXPECT_EQ(h.sim.record->SourceVolume(), 0);
    QTest::mouseRelease(&volume, Qt::LeftButton, {}, QPoint(thumb.x(), -20));
    // 65535 is the top of the volume's range, the 100 percent of the label.
    EXPECT_EQ(volume.Value(), 65535);
    EXPECT_EQ(h.sim.record->SourceVolume(), 65535);
    EXPECT_EQ(h.state().RecVol, 65535);

    // A caption label chooses its option.
    QTest::mouseClick(find<QLabel>(d, "lblSpecify"), Qt::LeftButton);
    EXPECT_TRUE(find<QRadioButton>(d, "optSpecify")->isChecked());
    EXPECT_TRUE(h.state().mSpecify);
    EXPECT_TRUE(find<QComboBox>(d, "cmbManHrs")->isEnabled());
}

TEST(OptionsDialog, OkThenARestartShowsEveryOptionAgainFromTheSettingsFile) {
    QTemporaryDir config;
    const QString file = config.filePath("sonvale.ini");
    QMap<QString, QString> saved; // the 37 keys as the first OK wrote them
    // Makes a new backend on the same file at each call, so the second start has to get its
    // settings from there. The caller's unique_ptr owns the backend and h.store merely points to
    // it; it must be set before start(), which reads the settings.
    const auto withFile = [&](Harness& h, std::unique_ptr<IniSettingsBackend>& store) {
        store = std::make_unique<IniSettingsBackend>(file);
        h.store = store.get();
        h.start();
    };
    {
        Harness h;
        std::unique_ptr<IniSettingsBackend> store;
        withFile(h, store);
        // The choices go in through the OptionsControls interface here, and the second half reads
        // them off the real widgets, so both ways of reaching a setting must agree.
        RecordSettings& s = h.app->settings();
        OptionsControls& c = s.controls();
        c.setText(OptionsControl::txtOutFile, "Concert");
        c.setOption(OptionsControl::optAddNum, true);
        c.check(OptionsControl::chkShowToolTips, false);
        c.check(OptionsControl::chkMinToSysTray, true);
        c.setOption(OptionsControl::optSpecify, true);
        // In these lists the index equals the number shown: 1, 30 and 15 make 1:30:15, which comes
        // back after the restart as 3600 + 1800 + 15 = 5415 seconds.
        c.select(OptionsControl::cmbManHrs, 1);
        c.select(OptionsControl::cmbManMin, 30);
        c.select(OptionsControl::cmbManSec, 15);
        c.check(OptionsControl::chkLimitLenSize, true);
        c.setOption(OptionsControl::optLimit5, true);
        c.setText(OptionsControl::txtCustMB, "640");
        c.setText(OptionsControl::txtCustMin, "17");
        c.check(OptionsControl::chkSoundActiv, true);
        // Both levels start at -40, so -30 here and -50 below can't be taken for untouched values
        // after the restart.
        c.setSlider(OptionsControl::slAttackDB, -30);
        c.setSlider(OptionsControl::slReleaseDB, -50);
        // The slider counts in tenths: 15 is shown as 1.5 in lblReleaseMS.
        c.setSlider(OptionsControl::slReleaseMS, 15);
        c.setOption(OptionsControl::optAutoSetLvl, true);
        // Stands for a press of OK, which does the saving; the keys are read back only after it.
        c.changed(OptionsControl::cmdOKrecSettings);
        for (const QString& key : optionKeys())
            saved.insert(key, store->read(key).value_or("(missing)"));
        EXPECT_EQ(h.text("lblMlength"), "1:30:15");
        EXPECT_EQ(h.text("lblAutoSplit"), "A-Split");
        EXPECT_EQ(h.text("lblSilDetect"), "S-Activ");
        // Ends the application while its backend still exists. The store is declared after h and
        // so destroyed before it, which would otherwise leave the application with a dangling
        // pointer.
        h.app.reset();
    }
    Harness again;
    std::unique_ptr<IniSettingsBackend> store;
    withFile(again, store);
    const RecorderState& s = again.state();
    EXPECT_EQ(s.OutFileName, "Concert");
    EXPECT_TRUE(s.AddNum);
    EXPECT_FALSE(s.ShowToolTips);
    EXPECT_TRUE(s.MinToSysTray);
    EXPECT_EQ(s.mLenTotSec, 5415);
    EXPECT_EQ(s.OptLimitIndex, 5);
    EXPECT_EQ(s.CustMB, 640);
    EXPECT_EQ(s.CustMin, 17);
    EXPECT_EQ(s.AttackDB, -30);
    // Auto Set and Preview are two sides of one setting: choosing optAutoSetLvl is kept as
    // PreviewLvl being false.
    EXPECT_FALSE(s.PreviewLvl);
    FormRecordSettings& d = again.app->options();
    EXPECT_EQ(find<QLineEdit>(d, "txtOutFile")->text(), "Concert");
    EXPECT_TRUE(find<QRadioButton>(d, "optAddNum")->isChecked());
    EXPECT_FALSE(d.showToolTips().isChecked());
    EXPECT_TRUE(d.minToSysTray().isChecked());
    EXPECT_TRUE(find<QRadioButton>(d, "optSpecify")->isChecked());
    EXPECT_EQ(find<QComboBox>(d, "cmbManMin")->currentText(), "30");
    EXPECT_TRUE(find<QCheckBox>(d, "chkLimitLenSize")->isChecked());
    EXPECT_TRUE(find<QRadioButton>(d, "optLimit5")->isChecked());
    EXPECT_EQ(find<QLineEdit>(d, "txtCustMB")->text(), "640");
    EXPECT_TRUE(find<QCheckBox>(d, "chkSoundActiv")->isChecked());
    EXPECT_EQ(find<QLabel>(d, "lblReleaseDB")->text(), "-50");
    EXPECT_EQ(find<QLabel>(d, "lblReleaseMS")->text(), "1.5");
    EXPECT_TRUE(find<QRadioButton>(d, "optAutoSetLvl")->isChecked());
    // OK again writes every one of the 37 keys as it was read.
    again.app->settings().changed(OptionsControl::cmdOKrecSettings);
    for (const QString& key : optionKeys())
        EXPECT_EQ(store->read(key).value_or("(missing)"), saved.value(key)) << qPrintable(key);
    // QMap holds one entry for each key, so a name listed twice in optionKeys() would bring the
    // size below 37.
    EXPECT_EQ(saved.size(), 37);
    again.app.reset();
}

TEST(OptionsDialog, TheFolderLabelKeepsItsWidthRuleAndAlwaysTellsTheWholeFolder) {
    Harness h;
    // Has to be set before start(), when the settings are read.
    h.memoryStore.values = {{"ShowToolTips", "False"}}; // the folder's tip shows all the same
    h.start();
    FormRecordSettings& d = h.app->options();
    d.show();
    d.setWindowState(Qt::WindowNoState); // as the Options button shows it
    auto* path = find<QLabel>(d, "lblOutPath");
    auto* browse = find<QWidget>(d, "cmdSelectLocation");
    // At 96 dpi a pixel is 15 twips, so the two widths expected below are 223 and 469 pixels.
    const double pixelsPerTwip = d.logicalDpiX() / 1440.0;
    // A folder and the width, in twips, that the label should take for it.
    struct Case {
        QString folder;
        int twips;
    };
    QTest::mouseMove(&d, QPoint(1, 1)); // the pointer enters the dialog first
    int x = 5;
    // The first folder has 3 characters and gets the narrow label; the second has 302, far more
    // than even the wide label can show.
    for (const Case& c : {Case{"/a/", 3345}, Case{"/" + QString(300, 'x') + "/", 7035}}) {
        SCOPED_TRACE(c.twips);
        d.setOutPath(c.folder);
        // One pixel of tolerance takes up the rounding from twips to whole pixels.
        EXPECT_NEAR(path->width(), c.twips * pixelsPerTwip, 1.0);
        // The button has to move along when the label widens, or the long path would run under it.
        EXPECT_GT(browse->x(), path->geometry().right());
        // x goes from 5 to 6 between the passes, because a move to the place where the pointer
        // already stands may bring no event.
        QTest::mouseMove(path, QPoint(x++, 5));
        // The tip holds the folder unshortened, for the long path too, where the label has no room
        // for it.
        EXPECT_EQ(path->toolTip(), " Output location: " + c.folder + " ");
    }
}
