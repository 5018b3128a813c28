/*
 * Compares the tool tips of the main window and the options dialog with the exact texts expected,
 * and checks when they appear and disappear. Two tables pair object names with texts, and a shared
 * helper looks each control up inside the window it is given. The first test clicks the check
 * boxes and reads the tips of both windows after each click. The second sets the state directly
 * and uses mouse moves to make the file name boxes refresh their tips.
 */
#include "FaceHarness.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

#include <span>
#include <string>

using namespace sonvale;
using test::ShownHarness;

namespace {

// Both members point at string literals, which live as long as the program, so the tables can be
// constexpr and entries can be copied freely.
struct Tip {
    const char* control;
    const char* text;
};

// The texts the user reads, blanks at both ends included. The minimise button's tip depends on
// where minimising leads and is checked apart.
constexpr Tip kMainTips[] = {
    {"imgCloseX", " Close "},
    {"cmdOptions",
     " Mode, quality, length, schedule, volume, source, sound-activation, splitting "},
    {"cmdRecMan", " Record "},
    {"cmdStopMan", " Stop "},
    {"cmdPause", " Pause - Resume "},
    {"cmdPlay", " Play "},
    {"cmdPlayOpen", " Select file to play "},
    {"cmdHelp", " (Left click, About) - (Right click for Help) "},
    {"mavSlider1", " Play position "},
    {"cmdPreview", " Click to Preview record level "},
};

// An option button and its label are separate widgets, so each has its own row with the same text;
// changing one text means changing both rows. Names are looked up within the dialog, which is why
// imgMin can appear here and also be checked separately on the main window.
constexpr Tip kOptionsTips[] = {
    {"optMP3", " Record to the compressed, space-saving MP3 format "},
    {"lblOptMP3", " Record to the compressed, space-saving MP3 format "},
    {"cmbUseVbrCbr",
     " Use Constant for best MP3 player compatibility. Variable adjusts to the audio as needed. "},
    {"cmbMP3rate", " Select bitrate in kbps "},
    {"cmbMP3vbrRate", " Select VBR quality level "},
    {"optWAV", " Record to the non-compressed WAV format "},
    {"lblOptWAV", " Record to the non-compressed WAV format "},
    {"cmbWavRate", " Select sample rate in Hertz, (Hz) "},
    {"optWMA", " Record to the compressed, space-saving WMA format "},
    {"lblOptWMA", " Record to the compressed, space-saving WMA format "},
    {"optOGG", " Record to the compressed, space-saving OGG format "},
    {"lblOptOGG", " Record to the compressed, space-saving OGG format "},
    {"cmbWMAprofile", " Select WMA bitrate / quality level "},
    {"cmbOGGqual", " Select OGG Vorbis quality level (approx. 56 to 400 kbps range) "},
    {"optFLAC", " Record to the lossless, compressed FLAC format "},
    {"lblOptFLAC", " Record to the lossless, compressed FLAC format "},
    {"cmbFLAClevel",
     " Select FLAC compression: higher levels make smaller files, never worse sound "},
    {"optOPUS", " Record to the compressed, space-saving Opus format, best for speech "},
    {"lblOptOPUS", " Record to the compressed, space-saving Opus format, best for speech "},
    {"cmbOPUSmode", " Choose the bitrate of the whole file, or a quality level that gives "
                    "each channel its bits "},
    {"cmbOPUSrate", " Select Opus bitrate in kbps "},
    {"cmbOPUSqual", " Select Opus quality level (approx. 6 to 128 kbps for each channel) "},
    {"optRecOnce", " Record only on specified day and time "},
    {"lblOptRecOnce", " Record only on specified day and time "},
    {"optRecDaily", " Record every day at the same time "},
    {"lblOptRecDaily", " Record every day at the same time "},
    {"optRecWeekly", " Record on the same day of the week, every week "},
    {"lblOptRecWeekly", " Record on the same day of the week, every week "},
    {"cmdSelectLocation", " Select where to save recordings "},
    {"optAddDateTime", " Automatically add date and time to filename "},
    {"lblOptAddDateTime", " Automatically add date and time to filename "},
    {"optAddNum", " Automatically add a number to filename, (only if necessary), to avoid "
                  "overwriting existing files "},
    {"lblOptAddNum", " Automatically add a number to filename, (only if necessary), to avoid "
                     "overwriting existing files "},
    {"optUnlimited", " Continuous, unlimited recording "},
    {"lblUnlimited", " Continuous, unlimited recording "},
    {"optSpecify", " Enter a length of time to record "},
    {"lblSpecify", " Enter a length of time to record "},
    {"txtOutFile", " Filename can be up to 255 characters. (Extension is added automatically). "},
    {"cmdSetAutoRec", " Set Scheduled Recording(s) "},
    {"cmdAutoRecCancel", " Cancel Scheduled Recording(s), re-enable schedule options "},
    {"chkShowToolTips", " Show or hide all pop-up ToolTips like this one "},
    {"chkMinToSysTray", " Minimize to System Tray, (near clock), instead of Taskbar "},
    {"chkKeepOnTop", " Keeps the recorder always on top of all other windows "},
    {"chkWinStartup", " Opens the recorder when you log in. (Good for scheduled recordings "
                      "and power failures). "},
    {"cmdRestoreDefaults", " Restore all quality, bitrate and stereo settings to factory "
                           "defaults. (Doesn't affect other settings). "},
    {"cboDevices", " Sound cards or virtual recording devices "},
    {"cboInputSources", " To record most sounds, look for What you hear: and the output you "
                        "listen on, such as your speakers or headphones "},
    {"slRecVol", " Set record volume. (Also might need to click Play Volume and raise the "
                 "playing program's volume). "},
    {"optPreviewLvl", " Click this, then Go, to preview the record level "},
    {"optAutoSetLvl", " Play a louder portion of audio from your player or device, then click "
                      "this, then Go, to auto-set the record level "},
    {"cmdGo", " Initiates Preview record volume or Auto Set record volume "},
    {"cmdPlayVol", " Opens your desktop's volume control. (You might need to adjust the "
                   "playing program's volume to get the record level into the proper range). "},
    {"chkSoundActiv", " Main on/off switch for all Sound Activation/Song Detection functions. "
                      "(Click Record or Set a Schedule to start this). "},
    {"cmdRestSndActvDef", " Sets the 3 sliders below to their Default levels "},
    {"optSilNewFile", " Automatic Song Detection or Monitoring function. Creates a new file for "
                      "each new sound. "},
    {"optSilRemvSil", " Automatic Sound/Voice Activation, Monitoring function. Records only "
                      "during sound. Saves all sounds to one file. "},
    {"slAttackDB", " Sets sound sensitivity level for automatically starting recordings "},
    {"slReleaseDB", " Sets silence sensitivity level for automatically stopping recordings "},
    {"slReleaseMS", " Sets length of time to wait before stopping when silence is detected "},
    {"chkLimitLenSize", " Main on/off switch for all Auto-Split by length or size functions "},
    {"optLimit0", " Create a new file every 74 minutes to fit onto an Audio CD "},
    {"optLimit1", " Create a new file every 80 minutes to fit onto an Audio CD "},
    {"optLimit2", " Create a new file every time 650 MB is reached to fit onto a Data CD "},
    {"optLimit3", " Create a new file every time 700 MB is reached to fit onto a Data CD "},
    {"optLimit4", " Create a new file every time the number of minutes entered is reached "},
    {"optLimit5", " Create a new file every time the number of megabytes entered is reached "},
    {"txtCustMin", " Enter number of minutes "},
    {"txtCustMB", " Enter number of megabytes "},
    {"imgMin", " Minimize "}, // the dialog's own, wherever minimising the main window leads
};

// The control's tip as plain text, so a failure shows the two texts.
std::string tipOf(QWidget& window, const char* control) {
    // The search goes through all descendants of the given window, not just its direct children. A
    // control that is not found gives a marker text that matches no table entry, so a renamed
    // control shows up as a readable mismatch and not as a crash.
    QWidget* widget = window.findChild<QWidget*>(QString::fromLatin1(control));
    return widget ? widget->toolTip().toStdString() : "<no such control>";
}

// The span accepts either table whatever its length. EXPECT_EQ carries on after a mismatch, so a
// single run reports every wrong text, each with the name of its control.
void expectTips(QWidget& window, std::span<const Tip> tips) {
    for (const Tip& tip : tips)
        EXPECT_EQ(tipOf(window, tip.control), tip.text) << tip.control;
}

} // namespace

TEST(Face, ToolTipsFollowTheirTwoCheckBoxes) {
    ShownHarness h;
    FormMain& w = h.window();
    FormRecordSettings& options = h.app->options();
    // The parameter applies to the main window's minimise button alone. The dialog's button of the
    // same name stays in the table with a fixed text, so the last call also proves that the tray
    // setting leaves it unchanged.
    const auto expectAllTips = [&](const char* minimise) {
        EXPECT_EQ(tipOf(w, "imgMin"), minimise);
        expectTips(w, kMainTips);
        expectTips(options, kOptionsTips);
    };
    // Establishes the starting point: a new harness has the tips on and minimises to the task bar.
    // Without this, the later "on again" check could not show that the original texts came back.
    expectAllTips(" Minimize ");

    options.showToolTips().click(); // off
    EXPECT_FALSE(h.state().ShowToolTips);
    // The two windows have different types, and a braced list in a range-based for needs one
    // common type, hence the casts to QWidget*.
    for (QWidget* window : {static_cast<QWidget*>(&w), static_cast<QWidget*>(&options)}) {
        // Goes through every child widget and not through the tables, so a tip left showing on a
        // control that no table lists is caught too.
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            // This check box is the exception: with the tips off it still has one, with a
            // different text that tells the user why the others are gone.
            if (widget->objectName() == QLatin1String("chkShowToolTips"))
                EXPECT_EQ(widget->toolTip(), QStringLiteral(" All other ToolTips are hidden "));
            else
                EXPECT_EQ(widget->toolTip(), QString()) << qPrintable(widget->objectName());
        }
    }
    // The hidden texts have to be restored in full, including the original text of this check box,
    // which is one of the table's rows.
    options.showToolTips().click(); // on again: every text back
    expectAllTips(" Minimize ");

    // Clicking the tray option must change the tip of the main window's minimise button at once,
    // with no need to switch the tips off and on.
    options.minToSysTray().click();
    EXPECT_TRUE(h.state().MinToSysTray);
    expectAllTips(" Minimize to System Tray ");
}

TEST(Face, FileNameBoxesShowTheWholeNameOnMouseMoveWhileTipsAreOn) {
    ShownHarness h;
    // The names are put straight into the state, with no recording or playback involved. The first
    // is long, so a tip built from shortened text would not match it.
    h.state().RecordFileName = QStringLiteral("A very long recording name 12-13-2023.mp3");
    h.state().PlayFileName = QStringLiteral("tune.ogg");
    struct Case {
        const char* box;
        QString name;
    };
    // Each case copies its name out of the state, so the expected text stays fixed while the loop
    // changes the flag.
    for (const Case& c : {Case{"lblFileName", h.state().RecordFileName},
                          Case{"lblPlayFilename", h.state().PlayFileName}}) {
        QWidget* box = h.window().findChild<QWidget*>(QString::fromLatin1(c.box));
        // The flag is set at the start of each pass because the previous pass left it off. It is
        // written directly and not through the check box, so the tip can only follow once the box
        // handles the next mouse move.
        h.state().ShowToolTips = true;
        QTest::mouseMove(box, QPoint(4, 4));
        EXPECT_EQ(box->toolTip(), c.name) << c.box;
        h.state().ShowToolTips = false;
        // This move goes to a different point from the first, since moving the pointer to where it
        // already is may deliver no event. The tip must then be cleared, not left showing the name
        // from the move before.
        QTest::mouseMove(box, QPoint(6, 5));
        EXPECT_EQ(box->toolTip(), QString()) << c.box;
    }
}
