#include "FormMain.h"

#include "Controls.h"
#include "Guarded.h"
#include "MainWindowParts.h"
#include "PictureButton.h"
#include "ScreenPlacement.h"
#include "SvgArt.h"
#include "ToolTips.h"
#include "WindowSkin.h"
#include "ui/AudioDisplayWidget.h"
#include "ui/ControlTable.h"

#include <tamlet/mavSlider.h>

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace sonvale {

using namespace mainparts;

namespace {

// At 96 dpi this makes 15 twips a pixel.
constexpr int kTwipsPerInch = 1440;
// The title bar panels across the top, by which the window is taken and moved.
constexpr int kTitleRowHeight = 22;
const QColor kGuideLine(128, 128, 255);
// Inside the slider's well in the background picture, so the slider blends in.
const QColor kSliderWell(0x1C, 0x1F, 0x26);

// Screen readers take a plain widget for a filler; this one is the program's window.
QAccessibleInterface* windowFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(FormMain::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

FormMain::FormMain(QWidget* parent) : QWidget(parent) {
    static const bool accessible = [] {
        QAccessible::installFactory(windowFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("formMain"));
    setWindowTitle(QStringLiteral("FREE Tirel Recorder"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(250, 367);
    // On Wayland a mask only cuts the input: the rounded corners and the foot come from the
    // picture's transparent outside. X11 cuts the pixels by the mask, and compositing
    // managers there honour it, so the window keeps the plain visual every X server draws.
    if (runsOnWayland())
        setAttribute(Qt::WA_TranslucentBackground);
    buildControls();
    m_controls.attach(*this);
    applySkin();
}

void FormMain::applySkin() {
    const qreal ratio = devicePixelRatioF();
    const QImage picture = skin::background(ratio);
    const QRegion outline = skin::outline(picture);
    setMask(outline);
    // Controls near the rounded corners reach past the outline; where the window's mask does
    // not cut what they draw (Wayland), each is cut to the outline too.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child->window() != this)
            continue; // the never-shown accelerators
        const QRect area(child->mapTo(this, QPoint(0, 0)), child->size());
        if (!QRegion(area).subtracted(outline).isEmpty())
            child->setMask(outline.intersected(area).translated(-area.topLeft()));
    }
    m_background = skin::shown(picture);
    tamlet::mavSlider* slider = positionSlider();
    slider->setRailPicture(svgart::image(QStringLiteral("slider-rail"), ratio));
    slider->setSliderIcon(svgart::image(QStringLiteral("slider-thumb"), ratio));
    update();
}

void FormMain::setTopMost(bool topMost) {
    if (isTopMost() == topMost)
        return;
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, topMost);
    // Told to the window system in place: setting the widget's flags would make the native
    // window anew (off the screen and back, the task bar flickering, the focus lost).
    if (QWindow* handle = windowHandle()) {
        overrideWindowFlags(flags);
        handle->setFlags(flags);
        return;
    }
    setWindowFlags(flags); // no native window yet: nothing to make anew
}

bool FormMain::isTopMost() const {
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void FormMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Other change events, such as a new font or palette, do not reach the hook, and an unset hook
    // is skipped.
    if (event->type() == QEvent::WindowStateChange && windowStateChanged)
        runGuarded("Window state change", [this] { windowStateChanged(); });
}

void FormMain::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_background);
    // The flag is set only when a hook is there, so firstPainted is queued once, and a hook
    // assigned after the first paint is served by the next one.
    if (!m_painted && firstPainted) {
        m_painted = true;
        // Queued: the painted face reaches the screen before the work that waits for it.
        QMetaObject::invokeMethod(this, guarded("First paint", [this] { firstPainted(); }),
                                  Qt::QueuedConnection);
    }
}

void FormMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The constructor made the skin before the window was on a screen, so the ratio may differ by
    // now.
    if (m_background.devicePixelRatio() != devicePixelRatioF())
        applySkin();
    // A move to a screen of another scale needs the picture and the outline made anew.
    if (QWindow* handle = windowHandle(); handle && handle != m_screenWatch) {
        // The native window exists only once the widget is shown. Remembering it keeps repeated
        // shows from connecting again, while a new native window gets its own connection.
        m_screenWatch = handle;
        connect(handle, &QWindow::screenChanged, this, guarded("Screen change", [this] {
                    if (m_background.devicePixelRatio() != devicePixelRatioF())
                        applySkin();
                }));
    }
}

void FormMain::buildControls() {
    // The background picture shows through the panels; they only take the mouse.
    dragPanel(this, "Picture22", {0, 0, 130, 22});
    dragPanel(this, "Picture53", {130, 0, 120, 22});

    pictureButton(this, "cmdOptions", {140, 3, 53, 16}, "options", "Options");
    pictureButton(this, "cmdHelp", {196, 3, 16, 16}, "help", "Help and About");
    pictureButton(this, "imgMin", {214, 3, 16, 16}, "minimize", "Minimize");
    pictureButton(this, "imgCloseX", {232, 3, 16, 16}, "close", "Close");

    QWidget* info = dragPanel(this, "picInfoScreen", {8, 28, 234, 232});
    info->setAutoFillBackground(true);
    QPalette screen = info->palette();
    screen.setColor(QPalette::Window, kInfoScreenBlue);
    info->setPalette(screen);
    m_display = named<AudioDisplayWidget>(info, "NCTAudioDisplay1", {6, 6, 222, 70});
    m_display->setAccessibleName(QStringLiteral("Sound display"));
    for (int i = 0; i < 5; ++i) {
        auto* line = panel(m_display, "picLvlLine", {0, 7 + i * 14, 222, 1}, kGuideLine);
        line->setProperty("index", i);
        m_display->addGuide(line);
    }
    m_display->addGuide(panel(m_display, "Picture2", {210, 0, 1, 70}, kGuideLine));

    pictureButton(info, "cmdPreview", {6, 82, 44, 16}, "preview", "Preview the record level");
    QWidget* elapsedPanel = panel(info, "picEltime", {110, 80, 118, 26}, QColor(0, 0, 64));
    // Centred in its panel however many hour digits it shows.
    QLabel* elapsed = infoLabel(elapsedPanel, "lblElapsedTime", {0, 0, 118, 26},
                                QStringLiteral("0:00:00"), Qt::AlignCenter);
    QFont big = elapsed->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    elapsed->setFont(big);
    QWidget* totalPanel = panel(info, "Picture1", {150, 108, 78, 16}, QColor(0, 0, 64));
    infoLabel(totalPanel, "lblTotPlayTime", {0, 0, 74, 16}, QStringLiteral("0:00:00"),
              Qt::AlignRight | Qt::AlignVCenter);

    infoLabel(info, "Label1", {6, 108, 140, 14}, QStringLiteral("Recording Length:"));
    infoLabel(info, "lblMlength", {6, 122, 62, 14}, QStringLiteral("0:00:00"));
    // What is being recorded, so nobody records the speakers wanting their voice.
    QLabel* input =
        elidedInfoLabel(info, "lblRecInput", {68, 122, 160, 14}, Qt::AlignRight | Qt::AlignVCenter);
    QFont smaller = input->font();
    smaller.setPointSize(std::max(smaller.pointSize() - 1, 6));
    input->setFont(smaller);
    infoLabel(info, "lblSettings", {6, 136, 222, 14},
              QStringLiteral("WAV - 44100 Hz - 16 Bit - Stereo"));
    indicator(info, "asbClockOn", {6, 152, 14, 14}, "clock", "Schedule");
    infoLabel(info, "lblMainSchedStatus", {24, 152, 204, 14}, QString());
    infoLabel(info, "lblSilDetect", {6, 170, 50, 14}, QStringLiteral("S-Activ"));
    infoLabel(info, "lblAutoSplit", {56, 170, 50, 14}, QStringLiteral("A-Split"));
    // Shown while the input is heard before Record, so nobody is listened to unknowingly.
    infoLabel(info, "lblPreRecord", {6, 184, 92, 14}, QString());
    infoLabel(info, "lblRecStatus", {100, 168, 70, 28}, QStringLiteral("222,222.00"),
              Qt::AlignRight | Qt::AlignVCenter);
    auto* legend = infoLabel(info, "lblRecNfree", {174, 168, 56, 28},
                             QStringLiteral("MB Recorded MB Free Space"));
    legend->setWordWrap(true);
    QFont small = legend->font();
    small.setPointSize(std::max(small.pointSize() - 2, 6));
    legend->setFont(small);

    indicator(info, "asbRedOn", {6, 198, 14, 14}, "lamp-on", "Recording")->hide();
    indicator(info, "asbRedOff", {6, 198, 14, 14}, "lamp-off", "Not recording");
    nameBox(info, "lblFileName", {24, 198, 204, 14})
        ->setAccessibleName(QStringLiteral("Recording file name"));
    indicator(info, "PlayIcon", {6, 214, 14, 14}, "play-symbol", "File to play");
    nameBox(info, "lblPlayFilename", {24, 214, 204, 14})
        ->setAccessibleName(QStringLiteral("Name of the file to play"));

    auto* slider = named<tamlet::mavSlider>(this, "mavSlider1", {28, 268, 194, 16});
    m_slider = slider;
    slider->setOrientation(tamlet::mavSlider::Horizontal);
    slider->setRailStyle(tamlet::mavSlider::ByPicture);
    slider->setBackColor(kSliderWell);
    // The slider takes its size from its pictures' logical size; applySkin hands them over
    // made for the screen's pixels.
    slider->setMax(223853);
    slider->setAccessibleName(QStringLiteral("Play position"));

    QWidget* surround = dragPanel(this, "picButtonSurround", {8, 292, 234, 44});
    struct Transport {
        const char* name;
        const char* artwork;
        const char* accessibleName;
    };
    const Transport transport[] = {{"cmdRecMan", "record", "Record"},
                                   {"cmdStopMan", "stop", "Stop"},
                                   {"cmdPause", "pause", "Pause"},
                                   {"cmdPlay", "play", "Play"},
                                   {"cmdPlayOpen", "open", "Open a file to play"}};
    for (int i = 0; i < 5; ++i)
        pictureButton(surround, transport[i].name, {12 + i * 44, 7, 30, 30}, transport[i].artwork,
                      transport[i].accessibleName);

    auto* tray = named<QLabel>(this, "TrayIcon", {0, 367 + 1100 / 15, 16, 16});
    tray->hide();

    // Never shown, so screen readers do not offer the hidden buttons: Qt leaves windows out
    // of their parent's accessible children.
    m_accelerators = new QWidget(this, Qt::Window); // owned by the window
    m_accelerators->setObjectName(QStringLiteral("accelerators"));
    addAccelerator("cmdRecInvis", "&r", Qt::Key_R, button("cmdRecMan"));
    addAccelerator("cmdStopInvis", "&s", Qt::Key_S, button("cmdStopMan"));
    addAccelerator("cmdPauseInvis", "&p", Qt::Key_P, button("cmdPause"));
    addAccelerator("cmdPlayInvis", "&a", Qt::Key_A, button("cmdPlay"));
    addAccelerator("cmdPlayOpenInvis", "&f", Qt::Key_F, button("cmdPlayOpen"));
    addAccelerator("cmdOptionsInvis", "&o", Qt::Key_O, button("cmdOptions"));
    addAccelerator("cmdHelpInvisLeftClick", "&h", Qt::Key_H, nullptr);
    addAccelerator("cmdHelpInvisRightClick", "&b", Qt::Key_B, nullptr);
    addAccelerator("imgMinInvis", "&m", Qt::Key_M, button("imgMin"));
    addAccelerator("imgCloseXInvis", "&x", Qt::Key_X, button("imgCloseX"));
    orderTabs();
}

void FormMain::orderTabs() {
    // The transport row first, as it is used most, then down the window and along the top.
    const char* const order[] = {"cmdRecMan",   "cmdStopMan", "cmdPause",   "cmdPlay",
                                 "cmdPlayOpen", "mavSlider1", "cmdPreview", "cmdOptions",
                                 "cmdHelp",     "imgMin",     "imgCloseX"};
    QWidget* previous = nullptr;
    for (const char* name : order) {
        QWidget* next = requireChild<QWidget>(this, QString::fromLatin1(name));
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
    button("cmdRecMan")->setFocus(Qt::OtherFocusReason);
}

void FormMain::addAccelerator(const char* name, const char* caption, Qt::Key key,
                              QAbstractButton* target) {
    // The window's shortcut presses it.
    auto* hidden = named<QPushButton>(m_accelerators, name, {0, 0, 18, 18});
    hidden->setText(QString::fromLatin1(caption));
    hidden->setFocusPolicy(Qt::NoFocus);
    hidden->hide();
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | key), this); // owned by the window
    shortcut->setObjectName(QString::fromLatin1(name) + QStringLiteral("Shortcut"));
    connect(shortcut, &QShortcut::activated, hidden, &QPushButton::click);
    if (target) {
        connect(hidden, &QPushButton::clicked, target, guarded(name, [target] {
                    if (target->isEnabled())
                        target->click();
                }));
    }
}

QAbstractButton* FormMain::button(const char* name) const {
    return requireChild<QAbstractButton>(this, QString::fromLatin1(name));
}

tamlet::mavSlider* FormMain::positionSlider() const {
    return m_slider;
}

int FormMain::sliderValue() const {
    return positionSlider()->Value();
}

int FormMain::sliderMax() const {
    return positionSlider()->Max();
}

void FormMain::setSliderMax(int max) {
    // A maximum at or below the minimum is ignored and the old one stays, so the range is not
    // empty and the clamp in setPlayPosition has valid bounds.
    if (max > positionSlider()->Min())
        positionSlider()->setMax(max);
}

// Call this once, as a second call would connect each button again and run its action twice. The
// connections keep a reference to the actions, which must outlive them, and each id listed needs
// its action in place beforehand.
void FormMain::reportActs(const ControlActions<MainControl>& actions) {
    for (const MainControl id :
         {MainControl::cmdRecMan, MainControl::cmdStopMan, MainControl::cmdPause,
          MainControl::cmdPlay, MainControl::cmdPlayOpen, MainControl::cmdPreview,
          MainControl::cmdOptions, MainControl::imgCloseX, MainControl::imgMin})
        m_controls.reportAct<QAbstractButton>(id, &QAbstractButton::clicked, actions, this);
}

void FormMain::setText(MainControl control, const QString& text) {
    // The table was attached with signals on, so changing a name box here emits textChanged;
    // showStartupNotice depends on that to drop its tip.
    m_controls.setText(control, text);
}

QString FormMain::text(MainControl control) const {
    return m_controls.text(control);
}

void FormMain::setVisible(MainControl control, bool visible) {
    m_controls.setVisible(control, visible);
}

void FormMain::setEnabled(MainControl control, bool enabled) {
    m_controls.setEnabled(control, enabled);
}

void FormMain::moveToTwips(int top, int left) {
    if (runsOnWayland())
        return;
    const auto pixels = [](int twips, double dpi) {
        return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
    };
    const QPoint wanted(pixels(left, logicalDpiX()), pixels(top, logicalDpiY()));
    // A stored position may be off every screen (another monitor set-up, a hand-edited file):
    // the window comes back where its title row can be taken with the mouse.
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    move(reachablePosition(QRect(wanted, size()), areas, kTitleRowHeight));
}

std::optional<QPoint> FormMain::normalPositionTwips() const {
    if (runsOnWayland() ||
        windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return std::nullopt;
    const QPoint topLeft = pos();
    return QPoint(
        static_cast<int>(std::lround(topLeft.x() * kTwipsPerInch / double(logicalDpiX()))),
        static_cast<int>(std::lround(topLeft.y() * kTwipsPerInch / double(logicalDpiY()))));
}

// The display belongs to the window, so the reference is valid only as long as the window is.
AudioDisplay2& FormMain::display() {
    return *m_display;
}

void FormMain::setPlayPosition(int value) {
    tamlet::mavSlider* slider = positionSlider();
    // The slider refuses values outside its range with an exception.
    slider->setValue(std::clamp(value, slider->Min(), slider->Max()));
}

void FormMain::setToolTipsShown(bool shown, bool minimiseToTray) {
    // minimiseToTray matters only when the tips are being shown.
    if (shown)
        tooltips::SetMainToolTips(*this, minimiseToTray);
    else
        tooltips::ClearMainToolTips(*this);
}

void FormMain::requestClose() {
    // Goes through closeEvent, so a close asked for by code passes the same queryUnload check as
    // one by the user.
    close();
}

void FormMain::showStartupNotice(const QString& text, const QString& detail) {
    auto* box = m_controls.as<QLineEdit>(MainControl::lblFileName);
    // Set before the connection below is made, or the notice's own text would use up the single
    // shot and clear its tip. A second notice first triggers the earlier connection and then sets
    // its own tip.
    box->setText(text);
    box->setCursorPosition(0); // a text too long for the line shows its beginning
    // Escaping keeps characters such as "<" in the detail from being read as markup.
    box->setToolTip(QStringLiteral("<p>%1</p>").arg(detail.toHtmlEscaped())); // wraps
    box->setProperty(tooltips::kNoticeProperty, true);
    // The tip belongs to the notice: it goes with the first name that replaces it.
    connect(
        box, &QLineEdit::textChanged, box,
        [box] {
            box->setToolTip(QString());
            box->setProperty(tooltips::kNoticeProperty, false);
        },
        Qt::SingleShotConnection);
}

void FormMain::closeEvent(QCloseEvent* event) {
    // A close request whose check failed is refused: the window stays rather than cutting off
    // what the check protects.
    bool granted = true;
    // Without a hook the close is granted. A check that fails leaves granted at true, so the false
    // result of runGuarded is what turns the request down.
    if (queryUnload && !runGuarded("Close request", [&] { granted = queryUnload(); }))
        granted = false;
    if (!granted) {
        event->ignore();
        return;
    }
    // Runs only after consent, and its result is not looked at: a failed shutdown step does not
    // keep the window open.
    if (unload)
        runGuarded("Shutdown", [&] { unload(); });
    event->accept();
}

} // namespace sonvale
