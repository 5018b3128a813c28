#include "SvgArt.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace sonvale::svgart {

namespace {

QString resourcePath(const QString& name) {
    return QStringLiteral(":/art/%1.svg").arg(name);
}

} // namespace

bool exists(const QString& name) {
    return QFile::exists(resourcePath(name));
}

QImage image(const QString& name, qreal devicePixelRatio) {
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid())
        return {};
    const QSize logical = renderer.defaultSize();
    // Whole device pixels: a fractional size would smear the edges the pictures keep on
    // pixel boundaries.
    const QSize device(static_cast<int>(std::ceil(logical.width() * devicePixelRatio)),
                       static_cast<int>(std::ceil(logical.height() * devicePixelRatio)));
    QImage out(device, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter painter(&out);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(logical) * devicePixelRatio));
    }
    out.setDevicePixelRatio(devicePixelRatio);
    return out;
}

QPixmap pixmap(const QString& name, qreal devicePixelRatio) {
    return QPixmap::fromImage(image(name, devicePixelRatio));
}

QIcon programIcon() {
    QIcon icon;
    const QString source = QStringLiteral("sonvale");
    QSvgRenderer renderer(resourcePath(source));
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}

} // namespace sonvale::svgart
