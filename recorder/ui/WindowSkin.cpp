#include "WindowSkin.h"

#include "SvgArt.h"

#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sonvale {

namespace skin {

QImage background(qreal devicePixelRatio) {
    return svgart::image(QStringLiteral("background"), devicePixelRatio);
}

QRegion outline(const QImage& picture) {
    const qreal ratio = picture.devicePixelRatio();
    const int width = static_cast<int>(std::floor(picture.width() / ratio));
    const int height = static_cast<int>(std::floor(picture.height() / ratio));
    // The device pixels each logical column and row covers, worked out once.
    const auto spans = [ratio](int count, int limit) {
        std::vector<std::pair<int, int>> out(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            out[static_cast<std::size_t>(i)] = {
                static_cast<int>(std::floor(i * ratio)),
                std::min(limit, static_cast<int>(std::ceil((i + 1) * ratio)))};
        return out;
    };
    const auto columns = spans(width, picture.width());
    const auto rows = spans(height, picture.height());
    // Read row by row: a pixel call per pixel was a good part of start-up. The cut-away
    // colour is opaque, so it reads the same premultiplied or not.
    const QImage pixels = picture.format() == QImage::Format_ARGB32_Premultiplied
                              ? picture
                              : picture.convertToFormat(QImage::Format_ARGB32);
    std::vector<char> kept(static_cast<std::size_t>(width));
    QRegion region;
    for (int y = 0; y < height; ++y) {
        std::fill(kept.begin(), kept.end(), 1);
        const auto [top, bottom] = rows[static_cast<std::size_t>(y)];
        for (int dy = top; dy < bottom; ++dy) {
            const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(dy));
            for (int x = 0; x < width; ++x) {
                const auto [left, right] = columns[static_cast<std::size_t>(x)];
                for (int dx = left; dx < right && kept[static_cast<std::size_t>(x)]; ++dx)
                    if (row[dx] == kCutAway)
                        kept[static_cast<std::size_t>(x)] = 0;
            }
        }
        int x = 0;
        while (x < width) {
            while (x < width && !kept[static_cast<std::size_t>(x)])
                ++x;
            const int start = x;
            while (x < width && kept[static_cast<std::size_t>(x)])
                ++x;
            if (x > start)
                region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

QImage shown(const QImage& picture) {
    QImage out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (row[x] == kCutAway)
                row[x] = 0;
    }
    return out;
}

} // namespace skin

void DragPanel::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // A press that a label or other control on the panel let through is still that
    // control's: only the bare panel moves the window.
    if (childAt(event->position().toPoint()))
        return;
    emit moveStarted();
    QWindow* handle = window()->windowHandle();
    if (handle && handle->startSystemMove())
        return;
    m_grabbedAt = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void DragPanel::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (m_grabbedAt && (event->buttons() & Qt::LeftButton))
        window()->move(event->globalPosition().toPoint() - *m_grabbedAt);
}

void DragPanel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    m_grabbedAt.reset();
}

} // namespace sonvale
