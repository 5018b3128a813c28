// Draws the recorder's pictures from their SVG sources at build time, with the renderer the
// program itself uses, so the program only decodes them at start-up.
//   sonvale_bake_art OUTPUT-FOLDER NAME...

#include "SvgArt.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    // Text in the pictures needs the font database, which needs a platform; no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: sonvale_bake_art OUTPUT-FOLDER NAME...\n");
        return 2;
    }
    const QDir output(arguments.at(1));
    for (const QString& name : arguments.mid(2)) {
        for (const int ratio : sonvale::svgart::kBakedRatios) {
            const QImage picture = sonvale::svgart::render(name, ratio);
            const QString path = output.filePath(sonvale::svgart::bakedName(name, ratio));
            QFile file(path);
            if (picture.isNull() || !file.open(QIODevice::WriteOnly) ||
                file.write(sonvale::svgart::bakedBytes(picture)) < 0 || !file.flush()) {
                std::fprintf(stderr, "cannot draw %s\n", qPrintable(path));
                return 1;
            }
        }
    }
    return 0;
}
