/*
 * Builds the options dialog at fixed positions and hands what the user does to the options logic.
 * The constructor makes it frame by frame through m_make, whose callback leads to userChanged()
 * and on to m_logic; pressing and releasing the volume slider and leaving a custom limit box reach
 * the logic by connections of their own. Object names tie the parts together: the style sheet, the
 * control ids and the Getting-started window's pictures all go by them. The order in which
 * controls are made counts too, because orderTabs() derives the Tab order from it at each show.
 * Plain Escape and Enter are handled here, since the dialog ignores reject().
 */
#include "FormRecordSettings.h"

#include "DialogKeys.h"

#include "Guarded.h"
#include "options/RecordSettings.h"
#include "ui/SvgArt.h"

#include <tamlet/mavSlider.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace sonvale {

namespace {

// Fits the fixed positions below: the right column ends at 546 + 258 = 804 and OK at 568 + 30 =
// 598, leaving 8 pixels on both sides. It is the minimum size as well, for no layout would move
// the controls into a smaller window.
constexpr QSize kDialogSize(812, 606);
const QColor kBackground(224, 224, 224);

// A rule by #name outranks one by class, so the two value labels stay white although QLabel is
// grey. The group boxes' top margin leaves room for the title, which is placed from the margin's
// edge and so sits across the border line.
const char* const kStyle = R"(
#FormRecordSettings, QGroupBox, QCheckBox, QRadioButton, QLabel { background: rgb(224, 224, 224); }
#lblRecDiskSpace, #lblOutPath { background: white; }
QGroupBox { border: 1px solid rgb(150, 150, 160); border-radius: 3px; margin-top: 7px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: rgb(0, 0, 128); }
)";

} // namespace

// The logic is held by reference and must outlive the dialog. The builder's callback captures
// this, so changes made in any control it wires arrive at userChanged() with the control's id.
FormRecordSettings::FormRecordSettings(RecordSettings& logic, QWidget* parent)
    : QDialog(parent), m_logic(logic),
      m_make([this](OptionsControl control) { userChanged(control); }) {
    setObjectName(QStringLiteral("FormRecordSettings"));
    setWindowTitle(QStringLiteral(" FREE Tirel Recorder - Recording Options "));
    // Screen readers read a dialog by its name, which Qt leaves empty for this one: its title
    // does not reach them.
    setAccessibleName(windowTitle().trimmed());
    // A tool window without minimise, maximise or close buttons; imgMin stands in.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setStyleSheet(QString::fromLatin1(kStyle));
    resize(kDialogSize);
    setMinimumSize(kDialogSize);

    // The order of these calls is also the Tab order of the frames, because orderTabs() walks the
    // children as they were made. The schedule's frame is made in the middle for that reason: its
    // controls, added later, still come between the manual length and the file name.
    buildRecordTo();
    buildInputSource();
    buildManualLength();
    m_scheduleFrame = m_make.frame(this, "fraAutoRec", QStringLiteral("Set Scheduled Recording"),
                                   {280, 106, 258, 236});
    buildFileName();
    buildWindowOptions();
    buildSoundActivation();
    buildAutoSplit();
    buildOutputRow();

    auto* minimise = m_make.button(this, "imgMin", QStringLiteral("_"), {784, 3, 22, 20});
    // The caption is a bare underscore, which would tell a screen reader's user nothing.
    minimise->setAccessibleName(QStringLiteral("Minimize"));
    minimise->setFlat(true);
    m_minimise = minimise;
    auto* ok = m_make.button(this, "cmdOKrecSettings", QStringLiteral("OK"), {724, 568, 80, 30});
    ok->setAccessibleName(QStringLiteral("OK"));
    ok->setDefault(true);
    m_ok = ok;
    // Needs the slider that buildInputSource() made.
    connectRecordVolume();
    // Attached after the last control is made, so that the table and the check of reporting ids
    // below meet the complete dialog. A control added in this constructor belongs above this line.
    m_controls.attach(*this, ControlTable<OptionsControl>::Signals::Held);
    for (const OptionsControl reporting : m_make.reporting())
        m_logic.controls().requireActionFor(reporting);
}

// The one way from the builder's controls to the logic. It passes on only which control changed,
// not its new value; the logic can ask for that through the OptionsView methods.
void FormRecordSettings::userChanged(OptionsControl control) {
    m_logic.changed(control);
}

void FormRecordSettings::buildRecordTo() {
    QGroupBox* frame =
        m_make.frame(this, "fraRecModes", QStringLiteral("Record To"), {8, 6, 264, 244});
    // Two rows of three: six formats do not fit the frame's width in one.
    m_make.pictureOption(frame, "optMP3", "lblOptMP3", QStringLiteral("MP3"), {10, 18});
    m_make.pictureOption(frame, "optWMA", "lblOptWMA", QStringLiteral("WMA"), {92, 18});
    m_make.pictureOption(frame, "optOGG", "lblOptOGG", QStringLiteral("OGG"), {174, 18});
    m_make.pictureOption(frame, "optWAV", "lblOptWAV", QStringLiteral("WAV"), {10, 38});
    m_make.pictureOption(frame, "optFLAC", "lblOptFLAC", QStringLiteral("FLAC"), {92, 38});
    m_make.pictureOption(frame, "optOPUS", "lblOptOPUS", QStringLiteral("OPUS"), {174, 38});
    // The six format panels all lie at kFormatPanel, one on top of another, and only the one for
    // MP3 is left unhidden. They end at 60 + 104 = 164, just above the restore button at 166, so a
    // taller panel would run into it.
    buildMp3Panel(frame);
    buildOtherPanels(frame);
    buildLosslessAndOpusPanels(frame);
    m_make.button(frame, "cmdRestoreDefaults", QStringLiteral("Restore Default Quality"),
                  {8, 166, 248, 24});
    auto* caption =
        m_make.label(frame, QStringLiteral("Disk space used per minute"), {8, 194, 248, 16});
    caption->setAlignment(Qt::AlignCenter);
    m_make.boxLabel(frame, "lblRecDiskSpace", QString(), {42, 212, 180, 22});
}

void FormRecordSettings::buildMp3Panel(QWidget* frame) {
    QWidget* mp3 = m_make.panel(frame, "picSetMP3", kFormatPanel);
    m_make.label(mp3, QStringLiteral("MP3 Mode"), {2, 0, 200, 16});
    m_make.list(mp3, "cmbUseVbrCbr", {2, 16, 244, 24})
        ->setAccessibleName(QStringLiteral("MP3 Mode"));
    m_make.label(mp3, QStringLiteral("Constant Bitrate - Quality"), {2, 46, 244, 16}, "Label22");
    m_make.list(mp3, "cmbMP3rate", {2, 62, 148, 24})
        ->setAccessibleName(QStringLiteral("MP3 constant bitrate"));
    // Takes the same place as the constant bitrate list and starts hidden. Whoever shows one of
    // the two must hide the other, or they overlap.
    QComboBox* vbr = m_make.list(mp3, "cmbMP3vbrRate", {2, 62, 148, 24});
    vbr->setAccessibleName(QStringLiteral("MP3 variable bitrate quality"));
    vbr->hide();
    m_make.list(mp3, "cmbMP3chan", {156, 62, 78, 24})
        ->setAccessibleName(QStringLiteral("MP3 channels"));
}

void FormRecordSettings::buildOtherPanels(QWidget* frame) {
    QWidget* wma = m_make.panel(frame, "picSetWMA", kFormatPanel);
    // Six legend lines of 11 pixels start at 0, 11 and so on to 55 and end at 66, exactly where
    // the profile list begins. The list ends at 90 and the line below it at 104, the panel's full
    // height, so one more legend line would need the rest moved.
    int y = 0;
    for (const char* legend :
         {"KBPS = Bitrate/Main Quality", "CBR = Constant Bitrate", "VBR = Variable Bitrate",
          "48 kHz = Pro Quality", "44 kHz = Normal/CD Quality", "St = Stereo / Mo = Mono"}) {
        QLabel* line = m_make.label(wma, QString::fromLatin1(legend), {2, y, 244, 11});
        QFont small = line->font();
        // Scaled from the label's own font so that it follows the user's font size: 10 points
        // become 8, to suit the 11-pixel lines.
        small.setPointSizeF(small.pointSizeF() * 0.8);
        line->setFont(small);
        y += 11;
    }
    m_make.list(wma, "cmbWMAprofile", {2, 66, 244, 24})
        ->setAccessibleName(QStringLiteral("WMA profile"));
    m_make.label(wma, QStringLiteral("Windows Media Audio 9"), {2, 90, 244, 14});
    // An explicit hide() lasts when the parent is shown, so this panel stays out of sight until it
    // is shown by its own call.
    wma->hide();

    QWidget* ogg = m_make.panel(frame, "picSetOGG", kFormatPanel);
    m_make.label(ogg, QStringLiteral("OGG Vorbis Quality"), {2, 0, 244, 16});
    m_make.list(ogg, "cmbOGGqual", {2, 16, 148, 24})
        ->setAccessibleName(QStringLiteral("OGG Vorbis Quality"));
    m_make.list(ogg, "cmbOGGchan", {156, 16, 78, 24})
        ->setAccessibleName(QStringLiteral("OGG channels"));
    ogg->hide();

    QWidget* wav = m_make.panel(frame, "picSetWAV", kFormatPanel);
    m_make.label(wav, QStringLiteral("WAV"), {2, 0, 148, 16});
    m_make.list(wav, "cmbWavBits", {156, 16, 78, 24})
        ->setAccessibleName(QStringLiteral("WAV sample size"));
    m_make.label(wav, QStringLiteral("Sample Rate - Quality"), {2, 46, 244, 16});
    m_make.list(wav, "cmbWavRate", {2, 62, 148, 24})
        ->setAccessibleName(QStringLiteral("WAV sample rate"));
    m_make.list(wav, "cmbWavChan", {156, 62, 78, 24})
        ->setAccessibleName(QStringLiteral("WAV channels"));
    wav->hide();
}

void FormRecordSettings::buildLosslessAndOpusPanels(QWidget* frame) {
    QWidget* flac = m_make.panel(frame, "picSetFLAC", kFormatPanel);
    m_make.label(flac, QStringLiteral("FLAC Lossless - Sample Rate"), {2, 0, 244, 16});
    m_make.list(flac, "cmbFLACrate", {2, 16, 148, 24})
        ->setAccessibleName(QStringLiteral("FLAC sample rate"));
    m_make.list(flac, "cmbFLACchan", {156, 16, 78, 24})
        ->setAccessibleName(QStringLiteral("FLAC channels"));
    m_make.label(flac, QStringLiteral("Compression - Sample Size"), {2, 46, 244, 16});
    m_make.list(flac, "cmbFLAClevel", {2, 62, 148, 24})
        ->setAccessibleName(QStringLiteral("FLAC compression"));
    m_make.list(flac, "cmbFLACbits", {156, 62, 78, 24})
        ->setAccessibleName(QStringLiteral("FLAC sample size"));
    flac->hide();

    QWidget* opus = m_make.panel(frame, "picSetOPUS", kFormatPanel);
    m_make.label(opus, QStringLiteral("Opus Mode"), {2, 0, 244, 16});
    m_make.list(opus, "cmbOPUSmode", {2, 16, 244, 24})
        ->setAccessibleName(QStringLiteral("Opus Mode"));
    m_make.label(opus, QStringLiteral("Bitrate - Quality (48000 Hz)"), {2, 46, 244, 16});
    m_make.list(opus, "cmbOPUSrate", {2, 62, 148, 24})
        ->setAccessibleName(QStringLiteral("Opus bitrate"));
    // As with MP3, two lists share one place: bitrate is visible at first and quality hidden.
    QComboBox* quality = m_make.list(opus, "cmbOPUSqual", {2, 62, 148, 24});
    quality->setAccessibleName(QStringLiteral("Opus quality"));
    quality->hide();
    m_make.list(opus, "cmbOPUSchan", {156, 62, 78, 24})
        ->setAccessibleName(QStringLiteral("Opus channels"));
    opus->hide();
}

void FormRecordSettings::buildInputSource() {
    // The Getting-started window looks up Frame38, cboDevices, cboInputSources and slRecVol by
    // these names. If one is renamed here alone, the picture for its step shows the whole dialog
    // instead. Captions 16 pixels above their lists also fall within the 18 pixels that window
    // allows for them.
    QGroupBox* frame =
        m_make.frame(this, "Frame38", QStringLiteral("Select Input Source - Set Record Volume"),
                     {8, 254, 264, 304});
    m_make.label(frame, QStringLiteral("Recording Devices"), {10, 20, 244, 16});
    m_make.list(frame, "cboDevices", {10, 36, 244, 24})
        ->setAccessibleName(QStringLiteral("Recording Devices"));
    m_make.label(frame, QStringLiteral("Input Source"), {10, 64, 244, 16});
    m_make.list(frame, "cboInputSources", {10, 80, 244, 24})
        ->setAccessibleName(QStringLiteral("Input Source"));
    m_make.label(frame, QStringLiteral("Record Volume"), {10, 110, 110, 16});
    m_recVol = m_make.slider(frame, "slRecVol", 0, 65535, {18, 130, 22, 150});
    m_recVol->setAccessibleName(QStringLiteral("Record Volume"));
    m_make.label(frame, QStringLiteral("0"), {44, 196, 28, 16}, "lblVolPerc")
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_make.label(frame, QStringLiteral("%"), {74, 196, 14, 16});

    // Made directly and not through m_make, so the builder does not wire it to userChanged(), and
    // its name, place and range have to be set by hand. It shows a level and takes no input.
    m_level = new tamlet::mavSlider(frame); // owned by the frame
    m_level->setObjectName(QStringLiteral("slProgRecLvl"));
    m_level->move(94, 130);
    m_level->setRailStyle(tamlet::mavSlider::ByPicture);
    m_level->setRailPicture(svgart::image(QStringLiteral("level-rail"), devicePixelRatioF()));
    m_level->setMax(91);
    m_level->setEnabledFlag(false);
    // An indicator: read by screen readers, passed over by Tab.
    m_level->setFocusPolicy(Qt::NoFocus);
    m_level->setAccessibleName(QStringLiteral("Record level"));

    // Qt makes radio buttons exclude one another among the children of one parent, so a set of
    // options needs a frame of its own. Without it, choosing Preview could clear an option of
    // another set.
    QGroupBox* level =
        m_make.frame(frame, nullptr, QStringLiteral("Record Volume"), {126, 112, 116, 96});
    m_make.option(level, "optPreviewLvl", QStringLiteral("Preview"), {10, 18, 100, 20});
    m_make.option(level, "optAutoSetLvl", QStringLiteral("Auto Set"), {10, 40, 100, 20});
    m_make.button(level, "cmdGo", QStringLiteral("Go"), {10, 64, 96, 24});
    QGroupBox* play = m_make.frame(frame, nullptr, QStringLiteral("Play"), {126, 214, 116, 76});
    m_make.label(play, QStringLiteral("Volume"), {10, 18, 96, 16});
    m_make.button(play, "cmdPlayVol", QStringLiteral("Mixer..."), {10, 40, 96, 24});
}

void FormRecordSettings::buildManualLength() {
    QGroupBox* frame = m_make.frame(this, "fraManRec", QStringLiteral("Manual Recording Length"),
                                    {280, 6, 258, 96});
    m_make.pictureOption(frame, "optSpecify", "lblSpecify", QStringLiteral("Specify"), {10, 20});
    m_make.pictureOption(frame, "optUnlimited", "lblUnlimited", QStringLiteral("Unlimited"),
                         {110, 20});
    // One row for each list, so that its caption, its position and its name for screen readers
    // cannot drift apart.
    const struct {
        const char* list;
        const char* caption;
        int x;
    } parts[] = {
        {"cmbManHrs", "Hours", 10}, {"cmbManMin", "Minutes", 92}, {"cmbManSec", "Seconds", 174}};
    for (const auto& part : parts) {
        m_make.label(frame, QString::fromLatin1(part.caption), {part.x, 44, 70, 16});
        m_make.list(frame, part.list, {part.x, 60, 70, 24})
            ->setAccessibleName(QString::fromLatin1(part.caption));
    }
    // The lists are 70 wide and start 82 apart, at 10, 92 and 174. That leaves gaps from 80 to 92
    // and from 162 to 174, and a colon 10 wide sits in each.
    for (const int x : {82, 164}) {
        QLabel* colon = m_make.label(frame, QStringLiteral(":"), {x, 60, 10, 24});
        QFont bold = colon->font();
        bold.setBold(true);
        colon->setFont(bold);
        colon->setAlignment(Qt::AlignCenter);
    }
}

void FormRecordSettings::buildFileName() {
    QGroupBox* frame = m_make.frame(this, "Frame2", QStringLiteral("Filename For Recordings"),
                                    {280, 346, 258, 82});
    m_make.pictureOption(frame, "optAddDateTime", "lblOptAddDateTime",
                         QStringLiteral("Add Date-time"), {10, 20});
    m_make.pictureOption(frame, "optAddNum", "lblOptAddNum", QStringLiteral("Add Number"),
                         {136, 20});
    m_outFile = m_make.textBox(frame, "txtOutFile", {10, 46, 238, 26});
    m_outFile->setAccessibleName(QStringLiteral("Filename For Recordings"));
}

void FormRecordSettings::buildOutputRow() {
    m_make.label(this, QStringLiteral("Output recorded files to"), {8, 572, 150, 20});
    m_outPath = m_make.boxLabel(this, "lblOutPath", QString(), {160, 570, 223, 24});
    m_outPath->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Without tracking, a label gets mouse moves only while a button is held down, and
    // eventFilter() would have no occasion to set the tip on a plain hover.
    m_outPath->setMouseTracking(true);
    m_outPath->installEventFilter(this);
    m_selectLocation =
        m_make.button(this, "cmdSelectLocation", QStringLiteral("Browse..."), {389, 570, 80, 26});
}

void FormRecordSettings::buildWindowOptions() {
    // These first three boxes are kept in members because the accessors in the header hand them
    // out; the others made here are not.
    m_showToolTips =
        m_make.check(this, "chkShowToolTips", QStringLiteral("Show ToolTips"), {284, 436, 254, 22});
    m_minToSysTray = m_make.check(this, "chkMinToSysTray",
                                  QStringLiteral("Minimize to System Tray"), {284, 458, 254, 22});
    m_keepOnTop = m_make.check(this, "chkKeepOnTop", QStringLiteral("Recorder Always On Top"),
                               {284, 480, 254, 22});
    m_make.check(this, "chkWinStartup", QStringLiteral("Open Recorder at System Startup"),
                 {284, 502, 254, 22});
    // One sentence over two lines: "Keep the last N seconds before Record".
    QCheckBox* preRecord =
        m_make.check(this, "chkPreRecord", QStringLiteral("Keep the last"), {284, 524, 112, 22});
    QComboBox* seconds = m_make.list(this, "cmbPreRecordSec", {398, 523, 60, 24});
    QLabel* rest = m_make.label(this, QStringLiteral("seconds before Record"), {304, 547, 230, 20});
    // The box's caption is only the start of the sentence, so the whole of it is given here for
    // screen readers.
    preRecord->setAccessibleName(QStringLiteral("Keep the last N seconds before Record"));
    seconds->setAccessibleName(QStringLiteral("Seconds kept before Record"));
    // Ties the words on the second line to the list they belong to, which stands on the line
    // above.
    rest->setBuddy(seconds);
}

void FormRecordSettings::buildSoundActivation() {
    QGroupBox* frame = m_make.frame(
        this, "Frame1", QStringLiteral("Sound Activation - Song Detection"), {546, 26, 258, 290});
    m_make.check(frame, "chkSoundActiv", QStringLiteral("Sound Activation"), {10, 20, 150, 22});
    m_make.button(frame, "cmdRestSndActvDef", QStringLiteral("Defaults"), {170, 18, 78, 24});
    // The frame has a name of its own, unlike the plain groups below, so it can be looked up as a
    // whole.
    QGroupBox* silence =
        m_make.frame(frame, "fraSilDet", QStringLiteral("At silence:"), {8, 46, 242, 62});
    m_make.option(silence, "optSilNewFile", QStringLiteral("Create new file"), {10, 16, 220, 20});
    m_make.option(silence, "optSilRemvSil", QStringLiteral("Remove silence"), {10, 36, 220, 20});

    QGroupBox* start = m_make.frame(frame, nullptr, QStringLiteral("Start"), {8, 112, 84, 170});
    m_make.label(start, QStringLiteral("sound level"), {6, 16, 76, 16});
    // Both level sliders run from -91 to 0, and the number labels under them start with the low
    // end, "-91". A change of range has to be carried into those texts as well.
    m_make.slider(start, "slAttackDB", -91, 0, {8, 34, 22, 104})
        ->setAccessibleName(QStringLiteral("Start sound level"));
    // Same top and height as the slider beside it, 34 and 104, so "Loud" lies level with its upper
    // end and "Soft", from 88 to 104, with its lower end.
    QWidget* legend = m_make.panel(start, "picLoudSoft", {36, 34, 44, 104});
    m_make.label(legend, QStringLiteral("Loud"), {0, 0, 44, 16});
    m_make.label(legend, QStringLiteral("Soft"), {0, 88, 44, 16});
    m_make.label(start, QStringLiteral("-91"), {4, 144, 30, 16}, "lblAttackDB")
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_make.label(start, QStringLiteral("dB"), {38, 144, 30, 16});

    QGroupBox* detect =
        m_make.frame(frame, nullptr, QStringLiteral("Detect silence"), {96, 112, 154, 170});
    auto* below = m_make.label(detect, QStringLiteral("when sound drops below"), {6, 14, 144, 16});
    QFont small = below->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    below->setFont(small);
    m_make.slider(detect, "slReleaseDB", -91, 0, {14, 34, 22, 104})
        ->setAccessibleName(QStringLiteral("Silence sound level"));
    m_make.label(detect, QStringLiteral("-91"), {4, 144, 30, 16}, "lblReleaseDB")
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_make.label(detect, QStringLiteral("dB"), {38, 144, 24, 16});
    m_make.label(detect, QStringLiteral("for"), {66, 80, 24, 16});
    m_make.slider(detect, "slReleaseMS", 1, 30, {94, 34, 22, 104})
        ->setAccessibleName(QStringLiteral("Silence length"));
    m_make.label(detect, QStringLiteral("0.1"), {84, 144, 28, 16}, "lblReleaseMS")
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_make.label(detect, QStringLiteral("Sec."), {116, 144, 34, 16});
}

void FormRecordSettings::buildAutoSplit() {
    QGroupBox* frame = m_make.frame(
        this, "Frame53", QStringLiteral("Automatically Split Recordings"), {546, 320, 258, 238});
    m_make.check(frame, "chkLimitLenSize", QStringLiteral("Use Auto-Split"), {10, 20, 200, 22});
    QGroupBox* limits = m_make.frame(
        frame, nullptr, QStringLiteral("Create new file at the limit below"), {8, 46, 242, 184});
    // The captions and the names below are matched by position: entry i of one belongs to entry i
    // of the other, and the loop expects six in each.
    const char* const captions[] = {"74 min. (for Audio CD)", "80 min. (for Audio CD)",
                                    "650 MB (for Data CD)",   "700 MB (for Data CD)",
                                    "Custom length",          "Custom file size"};
    const char* const names[] = {"optLimit0", "optLimit1", "optLimit2",
                                 "optLimit3", "optLimit4", "optLimit5"};
    for (int i = 0; i < 6; ++i) {
        // The four fixed limits stand 24 apart, at 18, 42, 66 and 90. The two custom ones are set
        // lower and 30 apart, at 118 and 148, to leave room for the taller text boxes at 116 and
        // 146. They are also only 126 wide, ending at 136, just short of the boxes at 138.
        const int y = i < 4 ? 18 + i * 24 : 118 + (i - 4) * 30;
        m_make.option(limits, names[i], QString::fromLatin1(captions[i]),
                      {10, y, i < 4 ? 224 : 126, 22});
    }
    QLineEdit* minutes = m_make.textBox(limits, "txtCustMin", {138, 116, 56, 24});
    minutes->setAccessibleName(QStringLiteral("Custom length in minutes"));
    m_make.label(limits, QStringLiteral("Min."), {200, 118, 36, 20});
    QLineEdit* megabytes = m_make.textBox(limits, "txtCustMB", {138, 146, 56, 24});
    megabytes->setAccessibleName(QStringLiteral("Custom file size in MB"));
    m_make.label(limits, QStringLiteral("MB"), {200, 148, 36, 20});
    for (QLineEdit* box : {minutes, megabytes}) {
        // The box's object name must be one that OptionsControl knows, for the result is
        // dereferenced at once. The id is copied into the handler, as the loop's variables are
        // gone by the time it runs.
        const OptionsControl id = *controlNamed<OptionsControl>(box->objectName());
        // editingFinished comes when the box loses the focus or on Enter, not at each keystroke,
        // so the logic is not called for a half-typed number.
        connect(box, &QLineEdit::editingFinished, this,
                guarded("Custom box left", [this, id] { m_logic.length().custBoxLeft(id); }));
    }
}

// A change of value says nothing about when a drag starts or ends. These two connections tell the
// logic so, apart from the changes that go through userChanged().
void FormRecordSettings::connectRecordVolume() {
    connect(m_recVol, &tamlet::mavSlider::MouseDown, this,
            guarded("slRecVol MouseDown", [this] { m_logic.devices().slRecVol_MouseDown(); }));
    connect(m_recVol, &tamlet::mavSlider::MouseUp, this,
            guarded("slRecVol MouseUp", [this] { m_logic.devices().slRecVol_MouseUp(); }));
}

// Runs at each show, not just the first, so controls added while the dialog was hidden get their
// place in the order too.
void FormRecordSettings::showEvent(QShowEvent* event) {
    // The schedule's frame is filled after the dialog is made: Tab follows the frames as
    // they lie, theirs included, rather than the order the controls were made in.
    orderTabs();
    QDialog::showEvent(event);
}

// Walks the tree depth first and links each control that takes Tab to the one found before it.
// Hidden and disabled controls are linked as well; Qt passes over them while they are so, and
// switching to another format panel therefore needs no new order.
void FormRecordSettings::orderTabs() {
    QWidget* previous = nullptr;
    const std::function<void(QWidget*)> walk = [&](QWidget* parent) {
        for (QObject* object : parent->children()) {
            auto* widget = qobject_cast<QWidget*>(object);
            // Skips children that are not widgets, separate windows, and the two corner buttons,
            // which are linked after the walk.
            if (!widget || widget->isWindow() || widget == m_minimise || widget == m_ok)
                continue;
            // A control that takes Tab is not searched further, so its inner widgets keep to
            // themselves. One that does not, such as a frame or a panel, is entered for what it
            // holds; the level meter, with no focus policy, drops out here.
            if (widget->focusPolicy() & Qt::TabFocus) {
                // The first control found has nothing before it to be linked to.
                if (previous)
                    setTabOrder(previous, widget);
                previous = widget;
            } else {
                walk(widget);
            }
        }
    };
    // Leaves the last control found in previous. The links below rely on there being at least one,
    // which the build methods see to.
    walk(this);
    // The minimise button and OK, in the corners, come last.
    setTabOrder(previous, m_minimise);
    setTabOrder(m_minimise, m_ok);
}

// Both keys are accepted even when nothing is pressed, so they go no further up. Escape needs
// handling here because QDialog would answer it with reject(), which this class overrides to do
// nothing.
void FormRecordSettings::keyPressEvent(QKeyEvent* event) {
    // Escape leaves as OK does, the dialog having no other way out.
    if (isPlainEscape(*event)) {
        event->accept();
        // While OK is disabled, Escape has no effect at all.
        if (m_ok->isEnabled() && isVisible())
            m_ok->click();
        return;
    }
    // Enter presses the button that has the focus, or else OK.
    if (isPlainEnter(*event)) {
        event->accept();
        if (isVisible())
            pressFocusedOr(*this, m_ok);
        return;
    }
    // Other keys take QDialog's usual course. An Escape that the test above turns down ends in the
    // empty reject() and leaves the dialog open.
    QDialog::keyPressEvent(event);
}

// Sees the events of lblOutPath before the label does. The tip is rebuilt from the label's text at
// each move, so it is up to date after the folder changes without any call from setOutPath().
bool FormRecordSettings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_outPath && event->type() == QEvent::MouseMove) {
        // Always, tips on or off: the whole folder can be read however narrow the label.
        m_outPath->setToolTip(QStringLiteral(" Output location: ") + m_outPath->text() +
                              QLatin1Char(' '));
    }
    // The move is not swallowed: the base class decides, and the label still gets its event.
    return QDialog::eventFilter(watched, event);
}

} // namespace sonvale
