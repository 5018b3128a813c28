#include "Bevel.h"

#include "tamlet/mavSlider.h"

#include <QPainter>

namespace tamlet {

namespace {

// One ring of the border, `inset` pixels inside the rectangle. Top and left take the first
// colour; bottom and right the second, which also owns the two far corners.
void ring(QPainter& painter, const Edges& r, int inset, const QColor& topLeft,
          const QColor& bottomRight) {
    const int left = r.left + inset;
    const int top = r.top + inset;
    const int right = r.right - 1 - inset;
    const int bottom = r.bottom - 1 - inset;
    if (right < left || bottom < top)
        return;
    painter.fillRect(left, top, right - left, 1, topLeft);
    painter.fillRect(left, top, 1, bottom - top, topLeft);
    painter.fillRect(left, bottom, right - left + 1, 1, bottomRight);
    painter.fillRect(right, top, 1, bottom - top + 1, bottomRight);
}

} // namespace

void drawBevel(QPainter& painter, const Edges& rect, int style, const QPalette& palette) {
    const QColor highlight = palette.color(QPalette::Light);
    const QColor light = palette.color(QPalette::Midlight);
    const QColor shadow = palette.color(QPalette::Dark);
    const QColor darkShadow = palette.color(QPalette::Shadow);
    switch (style) {
    case mavSlider::Sunken:
        ring(painter, rect, 0, shadow, highlight);
        ring(painter, rect, 1, darkShadow, light);
        break;
    case mavSlider::Raised:
        ring(painter, rect, 0, light, darkShadow);
        ring(painter, rect, 1, highlight, shadow);
        break;
    case mavSlider::SunkenSoft:
        ring(painter, rect, 0, shadow, highlight);
        break;
    case mavSlider::RaisedSoft:
        ring(painter, rect, 0, highlight, shadow);
        break;
    default:
        break; // 4 has no edges; other values draw no rail at all
    }
}

} // namespace tamlet
