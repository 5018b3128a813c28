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
QImage image(const QString& name, qreal devicePixelRatio);
QPixmap pixmap(const QString& name, qreal devicePixelRatio);
// The program's icon in the sizes task bars and trays ask for.
QIcon programIcon();

} // namespace sonvale::svgart
