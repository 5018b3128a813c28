#include "KorvetWindow.h"

#include "SettingsPath.h"

#include <QDir>
#include <QFileInfo>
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

int toPixels(int twips, double dpi) {
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

} // namespace

KorvetWindow::KorvetWindow(const QString& settingsPath, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Position reset completed..."));
    // A tool window stays out of the task bar; only the close box is offered.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    m_succeeded = writePositions(settingsPath);
    m_label = new QLabel(this); // owned by this window
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setText(m_succeeded
                         ? QStringLiteral("FREE Tirel Recorder start-up positions have been reset.")
                         : QStringLiteral("The start-up positions could not be reset: %1 cannot "
                                          "be written.")
                               .arg(QDir::toNativeSeparators(settingsPath)));
    m_label->adjustSize();
    const double dpiX = logicalDpiX();
    const double dpiY = logicalDpiY();
    m_label->move(toPixels(kLabelLeftTwips, dpiX), toPixels(kLabelTopTwips, dpiY));
    fitToOuterSize();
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

void KorvetWindow::fitToOuterSize() {
    // The window's outer size is fixed; the client area is what the frame leaves of it.
    // Before the window manager has framed the window, assume a typical title bar.
    const QSize frame = isVisible() ? frameGeometry().size() - geometry().size() : QSize(6, 28);
    QSize client(toPixels(kOuterWidthTwips, logicalDpiX()) - frame.width(),
                 toPixels(kOuterHeightTwips, logicalDpiY()) - frame.height());
    // Never cut the message off: a longer text (the failure) widens the window.
    const QRect label = m_label->geometry();
    client = client.expandedTo(QSize(label.right() + 10, label.bottom() + 4));
    setFixedSize(client);
}

void KorvetWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitToOuterSize();
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
}

} // namespace korvet
