#include "RecorderApp.h"

#include "ui/Controls.h"
#include "ui/Guarded.h"
#include "ui/PictureButton.h"
#include "ui/ScheduleFrame.h"
#include "ui/ScreenPlacement.h"
#include "ui/SvgArt.h"
#include "ui/SystemTrayIcon.h"
#include "ui/ToolTips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QTimer>

#include <tamlet/mavSlider.h>

#include <utility>

namespace sonvale {

namespace {

Platform showingThrough(Platform platform, MessageBoxes& messages) {
    return Platform{platform.clock,  messages,       platform.disk, platform.desktop,
                    platform.timers, platform.files, platform.sleep};
}

} // namespace

RecorderApp::RecorderApp(Platform platform, SettingsBackend& store, EngineFactory engineFactory)
    : m_heldMessages(platform.messages), m_ctx(showingThrough(platform, m_heldMessages), store),
      m_preRecord(m_ctx), m_recorder(m_ctx), m_lengthCheck(m_ctx, m_recorder),
      m_monitor(m_ctx, m_lengthCheck), m_settings(m_ctx),
      m_shell(m_ctx, m_recorder, std::move(engineFactory)), m_window(std::make_unique<FormMain>()),
      m_player(m_ctx, *m_window),
      m_help(m_ctx, *m_window, [this]() -> QWidget& { return options(); }), m_schedule(m_ctx),
      m_scheduleTimers(m_ctx, m_recorder, m_schedule),
      m_remote(m_ctx, m_recorder, m_settings.devices(), m_heldMessages) {
    m_ctx.view = m_window.get();
    // Another program's command finds the program started, as a click does.
    m_remote.beforeCommand = [this] { completeStart(); };
    m_remote.afterReply = [this](std::function<void()> show) {
        QTimer::singleShot(0, m_window.get(), guarded("Held messages", std::move(show)));
    };
    m_recorder.lengthCheckTimer().onTimeout = [this] { m_lengthCheck.Timer(); };
    m_watched.changed = [this](bool seen) { m_monitor.setWatched(seen); };
    m_watched.watch(*m_window);
    m_recorder.usePlayback(m_player);
    m_recorder.usePreRecord(m_preRecord);
    m_recorder.onStateChanged([this] { m_settings.devices().recordingChanged(); });
    m_preRecord.prepareFileFormat = [this] { m_recorder.prepareFileFormat(); };
    m_preRecord.started = [this] { return m_shell.devicesLoaded() && !m_shell.unloaded(); };
    m_settings.controls().afterChange = [this] { m_preRecord.refresh(); };
    m_shell.usePlayback(m_player);
    m_ctx.platform.sleep.aboutToSleep = [this] { m_recorder.SystemSleeping(); };
    connectWindow();
    connectSchedule();
    m_shell.engineCreated = [this] {
        connectEngine();
        connectDeviceEvents();
    };
    m_trayWindow = std::make_unique<WidgetTrayWindow>(*m_window);
    useTrayIcon(std::make_unique<SystemTrayIcon>());
    m_shell.loadOptionsDialog = [this] {
        m_settings.Load(options());
        // From here on RecOnTop rules the main window's place.
        m_help.SetTopMost();
    };
    connectOptions();
    m_shell.devicesArrived = [this] {
        m_settings.devices().devicesArrived();
        m_preRecord.refresh();
    };
    m_shell.unloadOtherWindows = [this] {
        if (m_options)
            m_options->hide();
        m_help.unloadAll();
    };
}

RecorderApp::~RecorderApp() {
    // The guard outlives the recorder it would call.
    m_ctx.platform.sleep.aboutToSleep = nullptr;
    m_help.unloadAll();
    m_tray.reset();
    m_trayIcon.reset();
    // The windows go before the logic they call into.
    m_window.reset();
    m_ctx.options = nullptr;
    m_options.reset();
}

void RecorderApp::connectWindow() {
    FormMain& window = *m_window;
    // Whatever the user does first finishes the start.
    const auto on = [this](MainControl button, std::function<void()> action) {
        m_mainActions.on(button, [this, action = std::move(action)] {
            completeStart();
            action();
            m_preRecord.refresh();
        });
    };
    on(MainControl::cmdRecMan, [this] { m_recorder.cmdRecMan_Click(); });
    on(MainControl::cmdStopMan, [this] { m_recorder.stopFromWindow(); });
    // One button pauses both: each half acts only on what is running.
    on(MainControl::cmdPause, [this] {
        m_recorder.pauseFromWindow();
        m_player.cmdPause_Click();
    });
    on(MainControl::cmdPlay, [this] { m_player.cmdPlay_Click(); });
    on(MainControl::cmdPlayOpen, [this] { m_player.cmdPlayOpen_Click(); });
    on(MainControl::cmdPreview, [this] { m_monitor.cmdPreview_Click(); });
    on(MainControl::cmdOptions, [this] { m_help.cmdOptions_Click(); });
    on(MainControl::imgCloseX, [this] { m_shell.imgCloseX_Click(); });
    on(MainControl::imgMin, [this] { m_tray->imgMin_Click(); });
    window.reportActs(m_mainActions);
    window.queryUnload = [this] {
        bool granted = false;
        if (runGuarded("Close request", [&] { granted = m_shell.QueryUnload(); }))
            return granted;
        // The check stopped part-way: the program may still end unless a recording runs.
        return !m_ctx.state.IsRecording;
    };
    window.unload = [this] { m_shell.Unload(); };
    connectPositionSlider();
    connectHelp();
    connectKeepOnTop();
    connectToolTips();
}

void RecorderApp::applyToolTips() {
    const RecorderState& s = m_ctx.state;
    m_window->setToolTipsShown(s.ShowToolTips, s.MinToSysTray);
    if (s.ShowToolTips)
        tooltips::SetOptionsToolTips(options());
    else
        tooltips::ClearOptionsToolTips(options());
}

void RecorderApp::connectToolTips() {
    const auto nameTip = [this](const char* box, QString RecorderState::*name) {
        new tooltips::FileNameTip( // owned by the box
            *requireChild<QWidget>(m_window.get(), QString::fromLatin1(box)),
            [this, name] { return m_ctx.state.ShowToolTips ? m_ctx.state.*name : QString(); });
    };
    nameTip("lblFileName", &RecorderState::RecordFileName);
    nameTip("lblPlayFilename", &RecorderState::PlayFileName);
}

void RecorderApp::connectKeepOnTop() {
    // A minimised window has no place among the others to keep.
    m_window->windowStateChanged = [this] {
        QCheckBox& box = options().keepOnTop();
        const bool minimised = m_window->windowState() & Qt::WindowMinimized;
        box.setText(minimised ? QStringLiteral("Can't change when Minimized!")
                              : QStringLiteral("Recorder Always On Top"));
        box.setEnabled(!minimised && !runsOnWayland());
    };
}

void RecorderApp::connectOptions() {
    // The options dialog's check boxes reach the main window through these.
    m_settings.applyToolTips = [this] { applyToolTips(); };
    m_settings.setTopMost = [this] { m_help.SetTopMost(); };
    m_shell.updateSettingsCaption = [this] { m_settings.UpdateSettingsCaption(); };
    // A schedule set before stays set: the frame shows it rather than cancelling it, so a
    // schedule armed at the last exit serves the start at log-in.
    m_settings.loadSchedule = [this] { m_schedule.Load(); };
}

void RecorderApp::connectHelp() {
    FormMain& window = *m_window;
    auto* help = requireChild<PictureButton>(&window, QStringLiteral("cmdHelp"));
    // The help button acts on the mouse button itself: right for the help, any other for
    // About.
    QObject::connect(help, &PictureButton::mouseButtonPressed, help,
                     guarded("cmdHelp MouseDown", [this](Qt::MouseButton button) {
                         if (button == Qt::RightButton)
                             m_help.OpenHelpFile();
                         else
                             m_help.ShowAbout();
                     }));
    QObject::connect(window.button("cmdHelpInvisLeftClick"), &QAbstractButton::clicked, &window,
                     guarded("cmdHelpInvisLeftClick", [this] { m_help.OpenHelpFile(); }));
    QObject::connect(window.button("cmdHelpInvisRightClick"), &QAbstractButton::clicked, &window,
                     guarded("cmdHelpInvisRightClick", [this] { m_help.ShowAbout(); }));
}

void RecorderApp::connectPositionSlider() {
    tamlet::mavSlider* slider = m_window->positionSlider();
    QObject::connect(slider, &tamlet::mavSlider::MouseDown, slider,
                     guarded("mavSlider1 MouseDown", [this] { m_player.mavSlider1_MouseDown(); }));
    QObject::connect(
        slider, &tamlet::mavSlider::ValueChanged, slider,
        guarded("mavSlider1 ValueChanged", [this] { m_player.mavSlider1_ValueChanged(); }));
    QObject::connect(slider, &tamlet::mavSlider::MouseUp, slider,
                     guarded("mavSlider1 MouseUp", [this] { m_player.mavSlider1_MouseUp(); }));
    // A key moves the thumb as a whole drag would: the playback goes on from there.
    QObject::connect(slider, &tamlet::mavSlider::MovedByUser, slider,
                     guarded("mavSlider1 MovedByUser", [this] {
                         m_player.mavSlider1_MouseDown();
                         m_player.mavSlider1_MouseUp();
                     }));
}

void RecorderApp::connectEngine() {
    AudioRecord* record = m_ctx.engine.record.get();
    QObject::connect(record, &AudioRecord::Timer, record,
                     guarded("AudioRecord Timer", [this](qint64 samples, int left, int right) {
                         m_monitor.Timer(samples, left, right);
                     }));
    QObject::connect(record, &AudioRecord::WriteFailed, record,
                     guarded("WriteFailed", [this] { m_recorder.WriteFailed(); }));
    QObject::connect(record, &AudioRecord::CutPlaced, record,
                     guarded("CutPlaced", [this](int marker) {
                         m_recorder.CutPlaced(marker);
                         m_preRecord.refresh();
                     }));
    QObject::connect(record, &AudioRecord::CaptureFailed, record,
                     guarded("CaptureFailed", [this](EngineError error) {
                         m_recorder.CaptureFailed(error);
                         m_preRecord.refresh();
                     }));
    QObject::connect(record, &AudioRecord::Started, record,
                     guarded("Started", [this] { m_recorder.Started(); }));
    // Not tried again at once: the next change of the settings or the next recording does.
    QObject::connect(record, &AudioRecord::StartFailed, record,
                     guarded("StartFailed", [this](EngineError error) {
                         m_preRecord.startFailed();
                         m_recorder.StartFailed(error);
                     }));

    AudioPlayer* player = m_ctx.engine.player.get();
    QObject::connect(player, &AudioPlayer::Timer, player,
                     guarded("AudioPlayer Timer", [this](qint64 samples, int left, int right) {
                         m_player.Timer(samples, left, right);
                     }));
    QObject::connect(player, &AudioPlayer::EndArrayPlay, player, guarded("EndArrayPlay", [this] {
                         m_player.EndArrayPlay();
                         m_preRecord.refresh();
                     }));
    QObject::connect(player, &AudioPlayer::RequestOnLoadArray, player,
                     guarded("RequestOnLoadArray", [this] { m_player.RequestOnLoadArray(); }));
    QObject::connect(player, &AudioPlayer::EndPlay, player,
                     guarded("EndPlay", [this] { m_player.EndPlay(); }));
}

void RecorderApp::useTrayIcon(std::unique_ptr<TrayIcon> icon) {
    m_tray.reset();
    m_trayIcon = std::move(icon);
    m_tray = std::make_unique<SysTray>(m_ctx.state, *m_trayIcon, *m_trayWindow);
    connectTray();
}

void RecorderApp::connectTray() {
    TrayIcon& icon = *m_trayIcon;
    // The icon's notifications come through the desktop's guarded slots.
    icon.mouse = [this](TrayMouse mouse) { m_tray->TrayIcon_MouseMove(mouse); };
    icon.mnuCTRL_Click = [this] { m_tray->mnuCTRL_Click(); };
    icon.hostLost = [this] { m_tray->TrayHostLost(); };
    icon.mnuExit_Click = [this] {
        m_shell.mnuExit_Click();
        // A hidden window that closes does not end the program by itself.
        if (m_shell.unloaded())
            QCoreApplication::quit();
    };
    m_shell.removeTrayIcon = [this] { m_tray->RemoveTrayIcon(); };
}

void RecorderApp::connectSchedule() {
    m_schedule.startCheckTimer().onTimeout = [this] { m_scheduleTimers.StartCheck(); };
}

FormRecordSettings& RecorderApp::options() {
    if (m_options)
        return *m_options;
    // Made after the main window is on the screen, when first needed. Its controls then
    // live to the end; it stays hidden (no flash on the screen) until Options shows it.
    m_options = std::make_unique<FormRecordSettings>(m_settings);
    m_ctx.options = m_options.get();
    // A Wayland desktop alone decides which window stays above the others: the box shows
    // the stored choice (it holds when the recorder runs under X11) and cannot be changed.
    if (runsOnWayland())
        m_options->keepOnTop().setEnabled(false);
    m_watched.watch(*m_options);
    if (auto* frame = m_options->findChild<QGroupBox*>(QStringLiteral("fraAutoRec"))) {
        auto* view = new ScheduleFrame(*frame); // owned by the frame
        view->reportActs(m_schedule.actions());
        m_schedule.setView(view);
        QObject::connect(view, &QObject::destroyed, [this] { m_schedule.setView(nullptr); });
    }
    return *m_options;
}

void RecorderApp::resumeSchedule() {
    m_scheduleTimers.resumeAfterStart();
    m_schedule.Load();
}

void RecorderApp::connectDeviceEvents() {
    AudioRecord* record = m_ctx.engine.record.get();
    QObject::connect(record, &AudioRecord::DevicesChanged, record,
                     guarded("DevicesChanged", [this] {
                         m_settings.devicesChanged();
                         // The server went away: it is asked again until it is back.
                         if (m_ctx.engine.record && m_ctx.engine.record->DeviceCount() < 1)
                             m_shell.waitForDevices();
                         // The input heard before Record may be another one now, or back.
                         m_preRecord.refresh();
                     }));
}

void RecorderApp::start() {
    showWindow();
    completeStart();
}

void RecorderApp::startWindowFirst(std::function<void()> whenStarted) {
    m_whenStarted = std::move(whenStarted);
    // Should the face never be painted (started minimised, say), the rest follows anyway.
    constexpr int kLatestMs = 300;
    m_window->firstPainted = [this] { completeStart(); };
    QTimer::singleShot(kLatestMs, m_window.get(), guarded("Start-up", [this] { completeStart(); }));
    showWindow();
}

void RecorderApp::startInTray(std::function<void()> whenStarted) {
    m_whenStarted = std::move(whenStarted);
    m_shell.LoadFace();
    m_help.SetTopMost();
    m_tray->startInTray();
    QTimer::singleShot(0, m_window.get(), guarded("Start-up", [this] { completeStart(); }));
}

void RecorderApp::bringForward() {
    completeStart();
    m_tray->bringForward();
}

void RecorderApp::showWindow() {
    m_shell.LoadFace();
    // Before showing: changing it later takes the window off the screen and back.
    m_help.SetTopMost();
    m_window->show();
}

void RecorderApp::completeStart() {
    if (!m_shell.LoadDevices())
        return; // done already, or the program has ended
    resumeSchedule();
    m_preRecord.refresh();
    QApplication::setWindowIcon(svgart::programIcon());
    if (auto whenStarted = std::exchange(m_whenStarted, nullptr))
        whenStarted();
}

} // namespace sonvale
