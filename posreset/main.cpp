/*
 * Creates the application first, because the window made by run needs one.
 */
#include "KorvetWindow.h"
#include "SettingsPath.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvet"));
    return korvet::run(sonvale::settingsFilePath());
}
