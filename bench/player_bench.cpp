// Player benchmarks, run by hand (not part of the tests), against a sound server:
//   PULSE_SERVER=unix:/path/to/native ./build/bench/player_bench [seconds]
// 1. Time from a click on Play to the first sound handed to the sound server (median of 9).
// 2. CPU used by the whole program while it plays a 3-minute MP3 through the main window
//    (the whole file, or only its first `seconds`), as a share of one core.
// The window runs offscreen; nothing is read from or written to the user's settings.

#include "engine/RealEngine.h"
#include "engine/pulse/PulseAudioPlayer.h"
#include "shell/RecorderApp.h"
#include "ui/RealPlatform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace sonvale;

struct NoSettings final : SettingsBackend {
    std::optional<QString> read(const QString&) override { return std::nullopt; }
    void write(const QString&, const QString&) override {}
};

struct PrintedMessages final : MessageBoxes {
    void show(const QString& title, const QString& text, MessageIcon) override {
        std::printf("message: %s: %s\n", qPrintable(title), qPrintable(text));
    }
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Sleeps between events (processEvents with a time limit would spin, and its CPU would be
// counted as the player's); a slow heartbeat bounds the wait.
void waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    QTimer heartbeat;
    heartbeat.start(100);
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool makeThreeMinuteMp3(const QString& folder, const QString& mp3) {
    const QString wav = folder + "/three-minutes.wav";
    // Music-like material: two wandering tones and a little noise, so the decoder works.
    return QProcess::execute("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth",
                                     "180", "sine", "200-2000", "sine", "330-660", "pinknoise",
                                     "vol", "0.3"}) == 0 &&
           QProcess::execute("lame", {"--quiet", "-b", "128", wav, mp3}) == 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int playSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 0;
    QTemporaryDir folder;
    const QString mp3 = folder.filePath("three-minutes.mp3");
    if (!makeThreeMinuteMp3(folder.path(), mp3)) {
        std::printf("could not make the test MP3 (sox and lame are needed)\n");
        return 1;
    }

    RealPlatform real;
    PrintedMessages messages;
    NoSettings settings;
    RecorderApp app(Platform{real.clock, messages, real.disk, real.desktop, real.timers, real.files,
                             real.sleep},
                    settings, createRealEngine);
    app.start();
    auto* player = dynamic_cast<pulse::PulseAudioPlayer*>(app.context().engine.player.get());
    app.state().PlayPath = mp3;
    app.state().PlayFileName = QStringLiteral("three-minutes.mp3");
    QAbstractButton* play = app.window().button("cmdPlay");
    QAbstractButton* stop = app.window().button("cmdStopMan");

    std::vector<double> starts;
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer timer;
        timer.start();
        play->click();
        waitFor([&] { return player->framesHandedOver() > 0; }, 5000);
        starts.push_back(timer.nsecsElapsed() / 1e6);
        if (player->framesHandedOver() == 0) {
            std::printf("play: no sound reached the server (is PULSE_SERVER set?)\n");
            return 1;
        }
        stop->click();
    }
    std::sort(starts.begin(), starts.end());
    std::printf("play to first block handed to the server: median %.1f ms, best %.1f ms, "
                "worst %.1f ms\n",
                starts[starts.size() / 2], starts.front(), starts.back());

    play->click();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // The whole file takes its length plus the server's latency.
    waitFor([&] { return !app.state().IsPlaying; }, argc > 1 ? playSeconds * 1000 : 190000);
    const double cpu = cpuSeconds() - cpuBefore;
    const double seconds = wall.nsecsElapsed() / 1e9;
    const bool ended = !app.state().IsPlaying;
    stop->click();
    std::printf("playing %s of a 3-minute MP3 (128 kbit/s): %.1f s CPU in %.1f s, %.1f %% of one "
                "core\n",
                ended ? "all" : "the start", cpu, seconds, 100.0 * cpu / seconds);
    return 0;
}
