/*
 * Builds the whole window in the constructor: it grabs the options dialog into one pixmap, cuts a
 * piece out of it for each of the three steps, and sets picture, number and words side by side in
 * a grid above the notes on microphones and outside devices. The pieces are found by object name
 * through placeOf() and band(), then cut and shrunk by picture(), so the names used here must
 * match those FormRecordSettings gives its controls. The options dialog is used only during
 * construction and no reference to it is kept. Once all the words are in place the window grows to
 * fit them and is centred.
 */
#include "FormRecScrnShot.h"

#include "Guarded.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace sonvale {

namespace {

const QColor kStepBlue(0, 0, 128);
constexpr int kPictureWidth = 140;

// Names repeat, Label22 three times and Label53 twice, so the "index" property is what tells such
// labels apart. A negative index sets no property, for the names used once.
QLabel* text(QWidget* parent, const char* name, int index, const QString& words) {
    auto* label = new QLabel(words, parent); // owned by the window
    label->setObjectName(QString::fromLatin1(name));
    if (index >= 0)
        label->setProperty("index", index);
    // Wrapping makes the label's height depend on its width, which is what totalHeightForWidth()
    // at the end of the constructor works from.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return label;
}

QLabel* stepNumber(QWidget* parent, const char* name, const char* number) {
    QLabel* label = text(parent, name, -1, QString::fromLatin1(number));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    QPalette blue = label->palette();
    blue.setColor(QPalette::WindowText, kStepBlue);
    label->setPalette(blue);
    return label;
}

// Where a named control of the dialog lies in the dialog's picture; nothing when it has none.
QRect placeOf(const QWidget& dialog, const char* control) {
    // The search goes through the whole tree below the dialog, so a control inside a frame is
    // found too. It also makes the dialog an ancestor of the child, as mapTo() demands.
    const auto* child = dialog.findChild<const QWidget*>(QString::fromLatin1(control));
    if (!child)
        return {};
    return QRect(child->mapTo(&dialog, QPoint(0, 0)), child->size());
}

// The stretch of the dialog across a frame from just above one control (its caption) to the
// foot of another, so the picture shows what its step speaks of.
QRect band(const QWidget& dialog, const char* frame, const char* top, const char* bottom) {
    constexpr int kCaptionHeight = 18;
    constexpr int kMargin = 4;
    const QRect across = placeOf(dialog, frame);
    const QRect from = placeOf(dialog, top);
    const QRect to = placeOf(dialog, bottom);
    // One missing control is enough to fall back on the whole dialog: at 812 by 606, picture()
    // then shrinks it to 140 by about 104.
    if (across.isEmpty() || from.isEmpty() || to.isEmpty())
        return QRect(QPoint(0, 0), dialog.size());
    // Both corners belong to the rectangle, as right() and bottom() do. With Frame38 at {8, 254,
    // 264, 304} and cboDevices at {10, 36, 244, 24} inside it, the list covers rows 290 to 313 of
    // the dialog and the band rows 272 to 317, columns 8 to 271. The intersection keeps a control
    // near the frame's edge from drawing in its neighbours.
    return QRect(QPoint(across.left(), from.top() - kCaptionHeight),
                 QPoint(across.right(), to.bottom() + kMargin))
        .intersected(across);
}

QLabel* picture(QWidget* parent, const char* name, const QPixmap& source, QRect part,
                const QString& accessibleName) {
    auto* label = new QLabel(parent); // owned by the window
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::Box);
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    label->setAccessibleName(accessibleName);
    const qreal ratio = source.devicePixelRatio();
    // The part is in logical pixels but copy() counts device pixels. At a ratio of 2, a part of
    // 264 by 46 becomes a cut of 528 by 92.
    const QRect device(part.topLeft() * ratio, part.size() * ratio);
    QPixmap cut = source.copy(device);
    // With the ratio set, the 528 device pixels are shown as 264 logical ones, not at double size.
    cut.setDevicePixelRatio(ratio);
    // Only shrinks; a narrower cut keeps its size. The target is in device pixels as well: at a
    // ratio of 2 the 528 go down to 280, shown as 140, and the height follows in proportion.
    if (part.width() > kPictureWidth)
        cut = cut.scaledToWidth(int(kPictureWidth * ratio), Qt::SmoothTransformation);
    label->setPixmap(cut);
    // The two extra pixels are the box frame's line on either side. A fixed width keeps the three
    // pictures in one even column.
    label->setFixedWidth(kPictureWidth + 2);
    return label;
}

} // namespace

FormRecScrnShot::FormRecScrnShot(QWidget& options, QWidget* parent) : HelpWindow(parent) {
    setObjectName(QStringLiteral("FormRecScrnShot"));
    setWindowTitle(QStringLiteral("Getting Started..."));
    // A sizable frame without a close box: the OK button closes it.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::CustomizeWindowHint);
    resize(517, 553);

    // One grab serves all three pictures. It holds the dialog as it looks at this moment; later
    // changes there do not reach this window.
    const QPixmap optionsDialog = options.grab();
    auto* steps = new QGridLayout;
    steps->addWidget(stepNumber(this, "Label8", "(1)"), 0, 1);
    steps->addWidget(
        text(this, "Label22", 1,
             QStringLiteral("First select the main recording device. You can use the Default "
                            "recording device of your desktop's sound settings or select your "
                            "sound card(s).")),
        0, 2);
    steps->addWidget(picture(this, "Image53", optionsDialog,
                             band(options, "Frame38", "cboDevices", "cboDevices"),
                             QStringLiteral("The recording device list")),
                     0, 0);
    steps->addWidget(stepNumber(this, "Label9", "(2)"), 1, 1);
    steps->addWidget(
        text(this, "Label22", 0,
             QStringLiteral(
                 "Next, select your input source. For most recording, (unless you're plugging in "
                 "a device: mic, CD player, etc.), use the \"record any sound\" source named "
                 "What you hear: followed by the output you listen on, for example What you "
                 "hear: Speakers. The names of the outputs vary depending on which sound card "
                 "you have.")),
        1, 2);
    steps->addWidget(picture(this, "Image38", optionsDialog,
                             band(options, "Frame38", "cboInputSources", "cboInputSources"),
                             QStringLiteral("The input source list")),
                     1, 0);
    steps->addWidget(stepNumber(this, "Label6", "(3)"), 2, 1);
    steps->addWidget(
        text(this, "Label38", -1,
             QStringLiteral(
                 "Adjust the recording volume level while audio is playing. Activate the sound "
                 "level meter at any time by clicking Preview, then Go. The ideal level is when "
                 "the meter reaches about 80, in the yellow but not in the red. It's best to "
                 "adjust the "
                 "level when you're playing a louder portion of audio. You can adjust manually "
                 "with the slider or click Auto Set, then Go to set it automatically. You might "
                 "also need to click Play Volume and raise the playing program's volume if you "
                 "can't get the "
                 "record level into the proper range. (Use Help for more details). The levels "
                 "can be adjusted at any time.")),
        2, 2);
    steps->addWidget(picture(this, "Picture22", optionsDialog,
                             band(options, "Frame38", "slRecVol", "slRecVol"),
                             QStringLiteral("The record volume and level meter")),
                     2, 0);
    // Column 2 holds the words, so spare width goes to them and not to the pictures or numbers.
    steps->setColumnStretch(2, 1);

    auto* all = new QVBoxLayout(this); // owned by the window
    all->addLayout(steps);
    all->addWidget(text(
        this, "Label53", 1,
        QStringLiteral("To record live sound with a microphone, select Microphone as the input "
                       "source. Plug the mic into the mic jack of your computer, or use a USB "
                       "or headset mic, and set the volume level.")));
    all->addWidget(text(
        this, "Label53", 0,
        QStringLiteral(
            "To convert, (record), records, tapes, CD's, radio, DAT, Mini-Disc, video tape "
            "sounds, T.V. sounds, telephone or from any external device, select Line In as the "
            "input source and adjust the volume. You'll need an appropriate adapter cord to "
            "connect the device to the Line In socket of your sound card (on most computers a "
            "3.5 mm stereo jack), or use a USB audio adapter.")));
    // The indexes of Label22 do not follow the reading order: 1 is the first step, 0 the second
    // and 2 this closing note.
    QLabel* master = text(
        this, "Label22", 2,
        QStringLiteral("In Input Source, if your microphone or line in is missing, open Help, "
                       "Troubleshooting and learn about ways to try and solve that problem with "
                       "PulseAudio or PipeWire."));
    QFont bold = master->font();
    bold.setBold(true);
    // Set before the window's height is worked out, since bold text of another size may wrap into
    // more lines.
    bold.setPointSizeF(9.75);
    master->setFont(bold);
    all->addWidget(master);

    auto* bottom = new QHBoxLayout;
    // The tick is not read in this class; dontShowAgain() hands out the box itself, and the caller
    // reads it there.
    m_dontShowAgain = new QCheckBox(QStringLiteral("Don't show again"), this);
    m_dontShowAgain->setObjectName(QStringLiteral("chkShRecScrnShot"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    bottom->addWidget(m_dontShowAgain);
    bottom->addStretch();
    bottom->addWidget(ok);
    all->addLayout(bottom);
    connect(ok, &QPushButton::clicked, this, guarded("Command1", [this] { close(); }));
    setDefaultButton(ok);

    // Tall enough for every word at the usual width, whatever the font; centred.
    resize(width(), std::max(height(), all->totalHeightForWidth(width())));
    // Needs the final size, so it follows the resize. On a free area of 1920 by 1040 at the
    // origin, a window of 517 by 553 goes to (959 - 258, 519 - 276) = (701, 243). Without a
    // primary screen the position is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace sonvale
