#include "SvgArt.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QResource>
#include <QStyle>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>

namespace sonvale::svgart {

namespace {

QString resourcePath(const QString& name) {
    return QStringLiteral(":/art/%1.svg").arg(name);
}

// The program's icon drawn at a size only when someone asks for that size, and kept: task
// bars and trays ask for a few, and rendering all of them up front held up start-up.
class ProgramIconEngine : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        if (size.isEmpty())
            return {};
        const auto key = std::make_tuple(size.width(), size.height(), int(mode), int(state));
        if (const auto found = m_rendered.find(key); found != m_rendered.end())
            return found->second;
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            QSvgRenderer renderer(resourcePath(QStringLiteral("sonvale")));
            renderer.render(&painter);
        }
        QPixmap out = QPixmap::fromImage(picture);
        if (mode == QIcon::Disabled)
            out = QApplication::style()->generatedIconPixmap(mode, out, nullptr);
        m_rendered.emplace(key, out);
        return out;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }
    // What window managers and trays show; the installed icon theme serves launchers.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    }
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new ProgramIconEngine(*this); }
    QString key() const override { return QStringLiteral("sonvale-program-icon"); }

private:
    std::map<std::tuple<int, int, int, int>, QPixmap> m_rendered;
};

} // namespace

bool exists(const QString& name) {
    return QFile::exists(resourcePath(name));
}

QString bakedName(const QString& name, int devicePixelRatio) {
    return QStringLiteral("%1@%2x.argb").arg(name).arg(devicePixelRatio);
}

namespace {

struct BakedHeader {
    char magic[8];
    std::uint32_t width;
    std::uint32_t height;
};
constexpr char kBakedMagic[8] = {'S', 'V', 'A', 'R', 'G', 'B', '0', '1'};

// The picture over the resource's own bytes; a null image for anything but what the build
// wrote.
QImage bakedImage(const QString& name, int devicePixelRatio) {
    const QResource resource(QStringLiteral(":/baked/") + bakedName(name, devicePixelRatio));
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression ||
        resource.size() < static_cast<qint64>(sizeof(BakedHeader)))
        return {};
    BakedHeader header;
    std::memcpy(&header, resource.data(), sizeof header);
    const qint64 pixels = static_cast<qint64>(header.width) * header.height;
    if (std::memcmp(header.magic, kBakedMagic, sizeof kBakedMagic) != 0 || header.width == 0 ||
        header.width > 4096 || header.height == 0 || header.height > 4096 ||
        resource.size() != static_cast<qint64>(sizeof header) + pixels * 4)
        return {};
    QImage picture(resource.data() + sizeof header, static_cast<int>(header.width),
                   static_cast<int>(header.height), static_cast<qsizetype>(header.width) * 4,
                   QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

} // namespace

QByteArray bakedBytes(const QImage& picture) {
    const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    BakedHeader header{};
    std::memcpy(header.magic, kBakedMagic, sizeof kBakedMagic);
    header.width = static_cast<std::uint32_t>(pixels.width());
    header.height = static_cast<std::uint32_t>(pixels.height());
    QByteArray bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (int y = 0; y < pixels.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), pixels.width() * 4);
    return bytes;
}

QImage image(const QString& name, qreal devicePixelRatio) {
    // Drawing the SVG sources took a good part of start-up; what the build drew is used as
    // it lies in the program.
    for (const int baked : kBakedRatios) {
        if (devicePixelRatio != baked)
            continue;
        if (QImage picture = bakedImage(name, baked); !picture.isNull())
            return picture;
    }
    return render(name, devicePixelRatio);
}

QImage render(const QString& name, qreal devicePixelRatio) {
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
    return QIcon(new ProgramIconEngine()); // the icon owns its engine
}

} // namespace sonvale::svgart
