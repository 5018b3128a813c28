#include "CommandLine.h"
#include "RecorderApp.h"
#include "SessionEnd.h"
#include "engine/RealEngine.h"
#include "state/SettingsPath.h"
#include "ui/Guarded.h"
#include "ui/RealPlatform.h"
#include "ui/RemoteBus.h"
#include "ui/ScreenPlacement.h"

#include <QApplication>
#include <QDBusConnection>
#include <QSessionManager>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <thread>

namespace {

QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char** argv) {
    using Command = sonvale::Invocation::Command;
    const sonvale::Invocation invocation = sonvale::parseCommandLine(argumentsOf(argc, argv));
    switch (invocation.command) {
    case Command::kHelp:
        std::fputs(qPrintable(sonvale::helpText()), stdout);
        return 0;
    case Command::kVersion:
        std::fputs(qPrintable(sonvale::versionText() + QLatin1Char('\n')), stdout);
        return 0;
    case Command::kBadUsage:
        std::fprintf(stderr, "sonvale: %s\nTry 'sonvale --help'.\n", qPrintable(invocation.error));
        return static_cast<int>(sonvale::ExitStatus::kBadUsage);
    case Command::kWindow:
        break;
    default:
        return sonvale::runCommand(invocation, argc, argv);
    }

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
    // One recorder a settings file: a second start brings the first one's window forward.
    sonvale::RemoteBus remoteBus(recorder.remote(), [&recorder] { recorder.bringForward(); });
    if (!invocation.newInstance) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (remoteBus.claim(bus) == sonvale::RemoteBus::Claim::kTaken) {
            if (sonvale::RemoteBus::bringOtherForward(bus))
                return 0;
            std::fputs("sonvale: the running recorder does not answer; starting another\n", stderr);
        }
    }
    // However the session ends — signals, the display gone, the session manager — the
    // recording is finished and the settings are saved.
    auto endSession = [&recorder] {
        recorder.shell().EndSession();
        QApplication::quit();
    };
    sonvale::TerminationSignals sessionSignals([&](int) { endSession(); });
    // A session checkpoint (the desktop saving its session, or a log-out that may still be
    // cancelled) only makes the settings whole on the disk; the end itself comes as a request
    // to quit, a signal or the display going away, and finishes the recording then.
    QObject::connect(
        &application, &QGuiApplication::commitDataRequest, &application, [&](QSessionManager&) {
            sonvale::runGuarded("Session checkpoint", [&] { recorder.shell().SaveCheckpoint(); });
        });
    sonvale::QuitRequests quitRequests([&recorder] { recorder.shell().EndSession(); });
    application.installEventFilter(&quitRequests);
    sonvale::DialogCentring dialogCentring(&recorder.window());
    application.installEventFilter(&dialogCentring);
    const auto whenStarted = [&recorder] {
        sonvale::setExitWithoutShutdown([&recorder] { recorder.shell().EndSession(); });
    };
    if (invocation.minimized)
        recorder.startInTray(whenStarted);
    else
        recorder.startWindowFirst(whenStarted);
    const int result = QApplication::exec();
    sonvale::setExitWithoutShutdown(nullptr);
    return result;
}
