/*
 * Works out window positions the user can reach. reachablePosition() is plain arithmetic on
 * rectangles and moves nothing itself, while DialogCentring watches events and moves a dialog as
 * it is shown.
 */
#include "ScreenPlacement.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace sonvale {

namespace {

// Enough of the title row to take hold of with the mouse.
constexpr int kGripWidth = 48;

// A 300-pixel row at x = -252 on an area starting at 0 shows 48 pixels and passes; at -253 it
// shows 47 and fails. A row narrower than the grip must show its full width.
bool titleRowOn(const QRect& titleRow, const QRect& area) {
    const QRect visible = titleRow.intersected(area);
    return visible.height() == titleRow.height() &&
           visible.width() >= std::min(kGripWidth, titleRow.width());
}

// Squared distance between two rectangles; 0 when they meet. 64-bit: a stored position may lie
// hundreds of millions of pixels away.
qint64 distance(const QRect& a, const QRect& b) {
    // The 64-bit parameters widen the coordinates before the subtraction, which could overflow an
    // int.
    const auto gap = [](qint64 lowEnd, qint64 highStart) {
        return std::max<qint64>(0, highStart - lowEnd);
    };
    const qint64 dx = std::max(gap(a.right(), b.left()), gap(b.right(), a.left()));
    const qint64 dy = std::max(gap(a.bottom(), b.top()), gap(b.bottom(), a.top()));
    return dx * dx + dy * dy;
}

int clampInto(int wanted, int size, int areaStart, int areaSize) {
    // An oversized window keeps its top left corner in view. The test also keeps the upper bound
    // below from falling under the lower one, which std::clamp does not allow.
    if (size >= areaSize)
        return areaStart;
    return std::clamp(wanted, areaStart, areaStart + areaSize - size);
}

} // namespace

// For a 300 by 200 window wanted at 2500, 100 and one area of 1920 by 1080 at 0, 0, the title row
// is out of sight, so x becomes 1920 - 300 = 1620 and y stays 100.
QPoint reachablePosition(const QRect& wanted, const QList<QRect>& areas, int titleHeight) {
    const QRect titleRow(wanted.topLeft(), QSize(wanted.width(), titleHeight));
    const QRect* nearest = nullptr;
    qint64 nearestDistance = std::numeric_limits<qint64>::max();
    for (const QRect& area : areas) {
        if (titleRowOn(titleRow, area))
            return wanted.topLeft();
        const qint64 d = distance(wanted, area);
        // With equal distances the earlier area in the list wins.
        if (d < nearestDistance) {
            nearestDistance = d;
            nearest = &area;
        }
    }
    if (!nearest)
        return wanted.topLeft();
    return {clampInto(wanted.x(), wanted.width(), nearest->x(), nearest->width()),
            clampInto(wanted.y(), wanted.height(), nearest->y(), nearest->height())};
}

bool runsOnWayland() {
    // Compares the start only, as the platform may also be called wayland-egl.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool DialogCentring::eventFilter(QObject* watched, QEvent* event) {
    // Shown, not yet mapped: the move reaches the window system with the dialog itself.
    if (event->type() != QEvent::Show)
        return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || !dialog->isWindow())
        return false;
    const QWidget* parent =
        dialog->parentWidget() ? dialog->parentWidget()->window() : m_mainWindow.data();
    // The main window may itself be the dialog being shown, and a hidden or minimized parent gives
    // no useful centre.
    if (!parent || parent == dialog || !parent->isVisible() || parent->isMinimized())
        return false;
    QRect placed(QPoint(), dialog->size());
    placed.moveCenter(parent->geometry().center());
    if (const QScreen* screen = parent->screen()) {
        const QRect area = screen->availableGeometry();
        // right() is the last pixel inside, hence the + 1. The inner max puts a dialog wider than
        // the screen at the left edge and keeps the bounds in order for std::clamp.
        placed.moveLeft(std::clamp(placed.left(), area.left(),
                                   std::max(area.left(), area.right() + 1 - placed.width())));
        placed.moveTop(std::clamp(placed.top(), area.top(),
                                  std::max(area.top(), area.bottom() + 1 - placed.height())));
    }
    dialog->move(placed.topLeft());
    return false;
}

} // namespace sonvale
