#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <optional>

namespace sonvale {

// The main window's background picture and the outline cut from it: every pixel of the
// cut-away colour lies outside the window.
namespace skin {

inline constexpr QRgb kCutAway = 0xFFFF00FF;

// The background rendered for the device pixel ratio.
QImage background(qreal devicePixelRatio);
// The window's shape in logical pixels for a background rendered at any ratio: a logical
// pixel belongs to the window only when none of its device pixels is the cut-away colour,
// so at fractional ratios the edge is cut rather than showing a magenta fringe.
QRegion outline(const QImage& background);
// The background as the window shows it: the cut-away colour made transparent, so where the
// window's mask does not cut pixels (Wayland) what lies behind shows there.
QImage shown(const QImage& background);

} // namespace skin

// A panel by which the user takes the window and moves it. The window system does the move,
// so it works under X11 and Wayland alike; where it cannot (an X server without a window
// manager that moves windows on request), the panel moves the window with the mouse itself.
class DragPanel final : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

signals:
    // The user took the window by this panel; the window system moves it from here.
    void moveStarted();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // While moved by hand: where the mouse took the window, from its top-left corner.
    std::optional<QPoint> m_grabbedAt;
};

} // namespace sonvale
