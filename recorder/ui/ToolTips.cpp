/*
 * Keeps the tips of the main window and the options dialog as tables of control name and text, and
 * puts them on the widgets. Each Set or Clear call builds its table afresh, and setAll finds the
 * controls by objectName and overwrites their tips, so the calls can be repeated and the last one
 * wins. Clearing runs the same tables with the texts emptied, so it reaches the same controls as
 * setting. FileNameTip works apart from the tables: it refreshes the tip of one box from a
 * callback as the mouse moves.
 */
#include "ToolTips.h"

#include "Controls.h"
#include "Guarded.h"

#include <QEvent>
#include <QWidget>

namespace sonvale::tooltips {

namespace {

// The rows hold bare pointers, and the QStrings made here are copies of what they point to.
// Control names are read as Latin-1 and texts as UTF-8, so a text may hold characters outside
// ASCII.
std::vector<Tip> table(std::initializer_list<std::pair<const char*, const char*>> rows) {
    std::vector<Tip> tips;
    for (const auto& [control, text] : rows)
        tips.push_back({QString::fromLatin1(control), QString::fromUtf8(text)});
    return tips;
}

// Writes the tips in table order; if a table named a control twice, the later text would stay.
void setAll(QWidget& window, const std::vector<Tip>& tips, bool skipMissing) {
    for (const Tip& tip : tips) {
        // findChild searches the whole tree below the window and gives null for a name it does not
        // find, which the check below passes over. A misspelled name in such a table therefore
        // goes unnoticed: the control just has no tip.
        QWidget* control = skipMissing ? window.findChild<QWidget*>(tip.control)
                                       : requireChild<QWidget>(&window, tip.control);
        if (control)
            control->setToolTip(tip.text);
    }
}

// Takes its own copy and empties the texts but keeps the names, since setAll needs them to find
// the controls. Qt shows no tip for an empty text.
std::vector<Tip> cleared(std::vector<Tip> tips) {
    for (Tip& tip : tips)
        tip.text.clear();
    return tips;
}

} // namespace

// The names must match the objectNames in the main window, which is looked up without skipping.
std::vector<Tip> mainTips(bool minimiseToTray) {
    std::vector<Tip> tips = table({
        {"imgMin", ""},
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
    });
    // Fills in the blank text of the first row, so imgMin has to stay at the head of the table.
    // With minimiseToTray true it reads " Minimize to System Tray ", otherwise " Minimize "; a row
    // put before it would lose its own text to this.
    tips.front().text =
        minimiseToTray ? QStringLiteral(" Minimize to System Tray ") : QStringLiteral(" Minimize ");
    return tips;
}

// Many option buttons share their text with a label of their own, as optMP3 with lblOptMP3, so the
// tip shows over either; change both rows together. A long text is split into adjacent literals
// that the compiler joins, so the blank between two words has to stand at one side of the split.
std::vector<Tip> optionsTips() {
    return table({
        {"optMP3", " Record to the compressed, space-saving MP3 format "},
        {"lblOptMP3", " Record to the compressed, space-saving MP3 format "},
        {"cmbUseVbrCbr", " Use Constant for best MP3 player compatibility. Variable adjusts to "
                         "the audio as needed. "},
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
        {"lblOptAddNum", " Automatically add a number to filename, (only if necessary), to "
                         "avoid overwriting existing files "},
        {"optUnlimited", " Continuous, unlimited recording "},
        {"lblUnlimited", " Continuous, unlimited recording "},
        {"optSpecify", " Enter a length of time to record "},
        {"lblSpecify", " Enter a length of time to record "},
        {"txtOutFile", " Filename can be up to 255 characters. (Extension is added "
                       "automatically). "},
        {"cmdSetAutoRec", " Set Scheduled Recording(s) "},
        {"cmdAutoRecCancel", " Cancel Scheduled Recording(s), re-enable schedule options "},
        {"chkShowToolTips", " Show or hide all pop-up ToolTips like this one "},
        {"chkMinToSysTray", " Minimize to System Tray, (near clock), instead of Taskbar "},
        {"chkKeepOnTop", " Keeps the recorder always on top of all other windows "},
        {"chkWinStartup", " Opens the recorder when you log in. (Good for scheduled "
                          "recordings and power failures). "},
        {"cmdRestoreDefaults", " Restore all quality, bitrate and stereo settings to factory "
                               "defaults. (Doesn't affect other settings). "},
        {"cboDevices", " Sound cards or virtual recording devices "},
        {"cboInputSources", " To record most sounds, look for What you hear: and the output "
                            "you listen on, such as your speakers or headphones "},
        {"slRecVol", " Set record volume. (Also might need to click Play Volume and raise the "
                     "playing program's volume). "},
        {"optPreviewLvl", " Click this, then Go, to preview the record level "},
        {"optAutoSetLvl", " Play a louder portion of audio from your player or device, then "
                          "click this, then Go, to auto-set the record level "},
        {"cmdGo", " Initiates Preview record volume or Auto Set record volume "},
        {"cmdPlayVol", " Opens your desktop's volume control. (You might need to adjust the "
                       "playing program's volume to get the record level into the proper "
                       "range). "},
        {"chkSoundActiv", " Main on/off switch for all Sound Activation/Song Detection "
                          "functions. (Click Record or Set a Schedule to start this). "},
        {"cmdRestSndActvDef", " Sets the 3 sliders below to their Default levels "},
        {"optSilNewFile", " Automatic Song Detection or Monitoring function. Creates a new file "
                          "for each new sound. "},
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
        {"imgMin", " Minimize "},
    });
}

void SetMainToolTips(QWidget& main, bool minimiseToTray) {
    setAll(main, mainTips(minimiseToTray), false);
}

void ClearMainToolTips(QWidget& main) {
    // The argument makes no difference here: it only picks the text of imgMin, which is emptied
    // with the rest.
    setAll(main, cleared(mainTips(false)), false);
}

void SetOptionsToolTips(QWidget& options) {
    setAll(options, optionsTips(), true);
}

// Leaves one tip standing: chkShowToolTips tells the user that the others are hidden.
void ClearOptionsToolTips(QWidget& options) {
    std::vector<Tip> tips = cleared(optionsTips());
    // The text is put in after the clearing and before setAll, so one pass over the dialog does
    // both. Were it set before cleared(), it would be emptied too.
    for (Tip& tip : tips)
        if (tip.control == QLatin1String("chkShowToolTips"))
            tip.text = kTipsHidden;
    setAll(options, tips, true);
}

// The box is the parent, so it deletes this object and m_box stays valid without further care.
// Whatever the callback captures has to live as long as the box, as any later mouse move may call
// it.
FileNameTip::FileNameTip(QWidget& box, std::function<QString()> text)
    : QObject(&box), m_box(box), m_text(std::move(text)) {
    // Without tracking, Qt sends mouse moves only while a button is held, and hovering would never
    // refresh the tip.
    box.setMouseTracking(true);
    box.installEventFilter(this);
}

bool FileNameTip::eventFilter(QObject* watched, QEvent* event) {
    // The callback is asked at every move, so it should be quick. While the notice property is
    // true the tip is left as it is, or the first move would replace the notice's text with the
    // file name. A box that never had the property reads as false and gets the name.
    if (watched == &m_box && event->type() == QEvent::MouseMove &&
        !m_box.property(kNoticeProperty).toBool())
        runGuarded("File name tip", [this] { m_box.setToolTip(m_text()); });
    // The event is never taken, so the box still handles its own mouse moves.
    return false;
}

} // namespace sonvale::tooltips
