#include "KorvetWindow.h"
#include "SettingsPath.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvet"));
    korvet::KorvetWindow window(sonvale::settingsFilePath());
    window.show();
    return QApplication::exec();
}
