#include "RecorderApp.h"
#include "engine/sim/SimEngine.h"
#include "platform/RealPlatform.h"
#include "state/SettingsPath.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sonvale"));

    sonvale::RealPlatform platform;
    sonvale::IniSettingsBackend store(sonvale::settingsFilePath());
    sonvale::sim::SimEngine engine;
    sonvale::RecorderApp recorder(platform.platform(), store,
                                  [&engine] { return engine.create(); });
    platform.messages.setParent(&recorder.window());
    recorder.start();
    return QApplication::exec();
}
