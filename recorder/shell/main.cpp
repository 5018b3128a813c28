#include "RecorderApp.h"
#include "engine/RealEngine.h"
#include "state/SettingsPath.h"
#include "ui/RealPlatform.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sonvale"));

    sonvale::RealPlatform platform;
    sonvale::IniSettingsBackend store(sonvale::settingsFilePath());
    sonvale::RecorderApp recorder(platform.platform(), store, sonvale::createRealEngine);
    platform.messages.setParent(&recorder.window());
    platform.files.setParent(&recorder.window());
    recorder.start();
    return QApplication::exec();
}
