#include "KorvetWindow.h"

#include "SettingsPath.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSettings>

#include <cmath>

namespace korvet {

namespace {

constexpr int kTwipsPerInch = 1440;
constexpr int kOuterWidthTwips = 4470;
constexpr int kOuterHeightTwips = 855;
constexpr int kLabelLeftTwips = 150;
constexpr int kLabelTopTwips = 270;
// Room the message keeps to the right and bottom edges.
constexpr int kEdgeMarginPixels = 4;
// The desktop's font may be wider than the one the window was drawn for: the message may
// shrink to fit, but never by more than a fifth; beyond that the window grows instead.
constexpr double kSmallestFontShare = 0.8;
constexpr double kFontStep = 0.5;

int toPixels(int twips, double dpi) {
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

} // namespace

bool KorvetWindow::onWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

KorvetWindow::KorvetWindow(const QString& settingsPath, bool desktopPlacesWindows, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Position reset completed..."));
    // A tool window stays out of the task bar; only the close box is offered.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    m_succeeded = writePositions(settingsPath);
    m_label = new QLabel(this); // owned by this window
    m_label->setObjectName(QStringLiteral("Label1"));
    QString text = m_succeeded
                       ? QStringLiteral("FREE Tirel Recorder start-up positions have been reset.")
                       : QStringLiteral("The start-up positions could not be reset: %1 cannot "
                                        "be written.")
                             .arg(QDir::toNativeSeparators(settingsPath));
    // A Wayland desktop places every window itself: a program can neither choose nor learn
    // its window's place there, so the reset is for the recorder's starts under X11.
    if (desktopPlacesWindows)
        text += QStringLiteral("\nOn Wayland the desktop chooses where the recorder's window "
                               "opens;\nthis position is used when the recorder runs under X11.");
    m_label->setText(text);
    m_label->move(toPixels(kLabelLeftTwips, logicalDpiX()),
                  toPixels(kLabelTopTwips, logicalDpiY()));
    fitToFrame();
}

bool KorvetWindow::writePositions(const QString& settingsPath) {
    QDir().mkpath(QFileInfo(settingsPath).path());
    QSettings settings(settingsPath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return false;
    settings.beginGroup(QLatin1String(sonvale::kSettingsSection));
    settings.setValue(QStringLiteral("SaveTop"), QStringLiteral("100"));
    settings.setValue(QStringLiteral("SaveLeft"), QStringLiteral("100"));
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QMargins KorvetWindow::frame() const {
    const QRect outer = frameGeometry();
    const QRect client = geometry();
    return {client.left() - outer.left(), client.top() - outer.top(),
            outer.right() - client.right(), outer.bottom() - client.bottom()};
}

void KorvetWindow::fitLabel(int clientWidth) {
    const int room = clientWidth - m_label->x() - kEdgeMarginPixels;
    QFont font = this->font();
    const double smallest = font.pointSizeF() * kSmallestFontShare;
    for (;;) {
        m_label->setFont(font);
        m_label->adjustSize();
        if (m_label->width() <= room || font.pointSizeF() - kFontStep < smallest)
            break;
        font.setPointSizeF(font.pointSizeF() - kFontStep);
    }
}

void KorvetWindow::fitToFrame() {
    // The outer size is fixed, so the client area is what the frame leaves of it; until the
    // window manager has framed the window, the frame counts as nothing.
    const QMargins margins = isVisible() ? frame() : QMargins();
    if (m_sizedFor == margins)
        return;
    m_sizedFor = margins;
    const QSize outer(toPixels(kOuterWidthTwips, logicalDpiX()),
                      toPixels(kOuterHeightTwips, logicalDpiY()));
    QSize client = outer.shrunkBy(margins);
    fitLabel(client.width());
    // Never cut the message off: a longer text (the failure) widens the window.
    const QRect label = m_label->geometry();
    client = client.expandedTo(
        QSize(label.right() + 1 + kEdgeMarginPixels, label.bottom() + 1 + kEdgeMarginPixels));
    setFixedSize(client);
    if (const QScreen* screen = this->screen(); screen && isVisible()) {
        const QSize framed = client.grownBy(margins);
        move(screen->availableGeometry().center() -
             QPoint(framed.width() / 2, framed.height() / 2));
    }
}

bool KorvetWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The frame becomes known with the first show or later, when the window manager moves
    // the window into its frame.
    if (event->type() == QEvent::Show || event->type() == QEvent::Move)
        fitToFrame();
    return handled;
}

void KorvetWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

int run(const QString& settingsPath) {
    KorvetWindow window(settingsPath);
    // A tool window does not count when Qt looks for the last window closed, so its close
    // ends the program here.
    QObject::connect(&window, &KorvetWindow::closed, qApp, &QCoreApplication::quit);
    window.show();
    return QApplication::exec();
}

} // namespace korvet
