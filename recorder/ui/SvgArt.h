#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

// The recorder's pictures come from SVG sources built into the program, so they stay sharp
// at every device pixel ratio.
namespace sonvale::svgart {

// True when the program carries a picture of that name ("record-hover").
bool exists(const QString& name);
// The picture at its own logical size, rendered for the device pixel ratio; transparent
// where the picture draws nothing. A null image for a name the program does not carry.
// At the ratios most screens have (1 and 2) the build has drawn the pictures already.
QImage image(const QString& name, qreal devicePixelRatio);
// The same, always drawn from the SVG source now; what the build draws with.
QImage render(const QString& name, qreal devicePixelRatio);
// The ratios the build draws the pictures at, and where it puts each picture.
inline constexpr int kBakedRatios[] = {1, 2};
QString bakedName(const QString& name, int devicePixelRatio);
// A drawn picture as the build stores it: a header and the pixels as the program paints them
// (premultiplied ARGB), so start-up uses them in place, decoding nothing.
QByteArray bakedBytes(const QImage& picture);
QPixmap pixmap(const QString& name, qreal devicePixelRatio);
// The program's icon in the sizes task bars and trays ask for.
QIcon programIcon();

} // namespace sonvale::svgart
