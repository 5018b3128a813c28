#include "WindowSkin.h"

#include "SvgArt.h"

#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace sonvale {

namespace skin {

QImage background(qreal devicePixelRatio) {
    return svgart::image(QStringLiteral("background"), devicePixelRatio);
}

QRegion outline(const QImage& picture) {
    const qreal ratio = picture.devicePixelRatio();
    const int width = static_cast<int>(std::floor(picture.width() / ratio));
    const int height = static_cast<int>(std::floor(picture.height() / ratio));
    const auto devicePixels = [ratio](int logical, int limit) {
        return std::pair(static_cast<int>(std::floor(logical * ratio)),
                         std::min(limit, static_cast<int>(std::ceil((logical + 1) * ratio))));
    };
    const auto inside = [&](int x, int y) {
        const auto [left, right] = devicePixels(x, picture.width());
        const auto [top, bottom] = devicePixels(y, picture.height());
        for (int dy = top; dy < bottom; ++dy)
            for (int dx = left; dx < right; ++dx)
                if (picture.pixel(dx, dy) == kCutAway)
                    return false;
        return true;
    };
    QRegion region;
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width) {
            while (x < width && !inside(x, y))
                ++x;
            const int start = x;
            while (x < width && inside(x, y))
                ++x;
            if (x > start)
                region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

} // namespace skin

void DragPanel::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // A press that a label or other control on the panel let through is still that
    // control's: only the bare panel moves the window.
    if (childAt(event->position().toPoint()))
        return;
    emit moveStarted();
    if (QWindow* handle = window()->windowHandle())
        handle->startSystemMove();
}

} // namespace sonvale
