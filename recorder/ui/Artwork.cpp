/*
 * Draws two small fixed-size pictures by filling the base colour and painting over it, so later
 * fills cover earlier ones.
 */
#include "Artwork.h"

#include <QLinearGradient>
#include <QPainter>

namespace sonvale::artwork {

QImage positionRail() {
    QImage image(190, 10, QImage::Format_ARGB32);
    image.fill(QColor(40, 40, 56));
    QPainter painter(&image);
    painter.fillRect(2, 3, 186, 4, QColor(10, 10, 40));
    painter.fillRect(2, 3, 186, 1, QColor(0, 0, 0));
    painter.fillRect(2, 6, 186, 1, QColor(110, 110, 170));
    return image;
}

QImage levelRail() {
    QImage image(18, 79, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 0));
    QPainter painter(&image);
    // Runs from the bottom up, so stop 0.0 is the green low end and 1.0 the red top.
    QLinearGradient scale(0, 78, 0, 0);
    scale.setColorAt(0.0, QColor(0, 160, 0));
    scale.setColorAt(0.75, QColor(230, 220, 0));
    scale.setColorAt(1.0, QColor(230, 0, 0));
    painter.fillRect(6, 1, 6, 77, scale);
    // Black gaps every six pixels cut the bar into segments.
    for (int y = 3; y < 78; y += 6)
        painter.fillRect(6, y, 6, 1, QColor(0, 0, 0));
    return image;
}

} // namespace sonvale::artwork
