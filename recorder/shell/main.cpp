#include "RecorderApp.h"
#include "SessionEnd.h"
#include "engine/RealEngine.h"
#include "state/SettingsPath.h"
#include "ui/RealPlatform.h"

#include <QApplication>
#include <QSessionManager>

#include <fontconfig/fontconfig.h>

#include <thread>

int main(int argc, char** argv) {
    // Reading the machine's font configuration takes milliseconds the window's first text
    // would wait for; it is read while the display connection is made. Fontconfig sets its
    // configuration atomically, so whoever comes second just uses it.
    std::jthread fontConfiguration([] { FcInit(); });
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sonvale"));

    sonvale::RealPlatform platform;
    sonvale::IniSettingsBackend store(sonvale::settingsFilePath());
    sonvale::RecorderApp recorder(platform.platform(), store, sonvale::createRealEngine);
    platform.messages.setParent(&recorder.window());
    platform.files.setParent(&recorder.window());
    // However the session ends — signals, the display gone, the session manager — the
    // recording is finished and the settings are saved.
    auto endSession = [&recorder] {
        recorder.shell().EndSession();
        QApplication::quit();
    };
    sonvale::TerminationSignals sessionSignals([&](int) { endSession(); });
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application,
                     [&](QSessionManager&) { endSession(); });
    recorder.startWindowFirst([&recorder] {
        sonvale::setExitWithoutShutdown([&recorder] { recorder.shell().EndSession(); });
    });
    const int result = QApplication::exec();
    sonvale::setExitWithoutShutdown(nullptr);
    return result;
}
