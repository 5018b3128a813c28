/*
 * Runs the recorder application through a test harness with a simulated sound engine, an in-memory
 * settings store and collected messages, and checks how it starts and ends. A test first sets the
 * stored values and the simulated devices, then starts, then compares the window, the state and
 * the recorder. Start-up has two routes: h.start() completes it in one go, while create() and
 * startWindowFirst() show the window and leave the device part for after the first paint. The
 * shutdown tests close the program in several ways and look at the keys written, the engine
 * objects and the recorded file. Devices are counted from 0 and inputs from 1, so an input n is
 * found at sources[n - 1].
 */
#include "RecordingRig.h"
#include "TestHarness.h"
#include "state/SettingsStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>

#include <QComboBox>

#include <gtest/gtest.h>

#include <cmath>

using namespace sonvale;
using test::Harness;

namespace {

// Lets the tests write plain literals where a QStringList is needed. The texts are taken as
// Latin-1.
QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* name : list)
        out << QString::fromLatin1(name);
    return out;
}

} // namespace

TEST(StartUp, EveryControlOfTheMainWindowExistsByName) {
    Harness h;
    h.start();
    // These are Qt object names, which findChild uses to look through the whole widget tree.
    // Renaming a control therefore breaks this list and the lookups by name in the other tests.
    const QStringList controls = names({"cmdRecMan",
                                        "cmdStopMan",
                                        "cmdPause",
                                        "cmdPlay",
                                        "cmdPlayOpen",
                                        "cmdOptions",
                                        "cmdHelp",
                                        "imgMin",
                                        "imgCloseX",
                                        "picButtonSurround",
                                        "Picture22",
                                        "Picture53",
                                        "picInfoScreen",
                                        "NCTAudioDisplay1",
                                        "picLvlLine",
                                        "Picture2",
                                        "cmdPreview",
                                        "lblElapsedTime",
                                        "picEltime",
                                        "lblTotPlayTime",
                                        "Picture1",
                                        "Label1",
                                        "lblMlength",
                                        "lblSettings",
                                        "lblMainSchedStatus",
                                        "asbClockOn",
                                        "lblSilDetect",
                                        "lblAutoSplit",
                                        "lblRecStatus",
                                        "lblRecNfree",
                                        "asbRedOn",
                                        "asbRedOff",
                                        "lblFileName",
                                        "PlayIcon",
                                        "lblPlayFilename",
                                        "mavSlider1",
                                        "TrayIcon",
                                        "cmdRecInvis",
                                        "cmdStopInvis",
                                        "cmdPauseInvis",
                                        "cmdPlayInvis",
                                        "cmdPlayOpenInvis",
                                        "cmdOptionsInvis",
                                        "cmdHelpInvisLeftClick",
                                        "cmdHelpInvisRightClick",
                                        "imgMinInvis",
                                        "imgCloseXInvis"});
    for (const QString& name : controls)
        EXPECT_NE(h.window().findChild<QWidget*>(name), nullptr) << qPrintable(name);
    EXPECT_EQ(h.window().windowTitle(), QStringLiteral("FREE Tirel Recorder"));
    EXPECT_EQ(h.text("Label1"), QStringLiteral("Recording Length:"));
    EXPECT_EQ(h.text("lblRecNfree"), QStringLiteral("MB Recorded MB Free Space"));
    // In a button text the ampersand marks the shortcut letter, so these two buttons answer to
    // Alt+R and Alt+X.
    EXPECT_EQ(h.text("cmdRecInvis"), QStringLiteral("&r"));
    EXPECT_EQ(h.text("imgCloseXInvis"), QStringLiteral("&x"));
}

// The program's own start: the window first, the sound server's devices once its face is
// painted, and anything done before that waits for the rest of the start.
TEST(StartUp, WindowFirstShowsTheFilledFaceThenListsTheDevicesAfterItsFirstPaint) {
    Harness h;
    // Stored before create(), so the value is there whenever the settings are loaded. With
    // mSpecify false the length display reads "Unlimited".
    h.memoryStore.values = {{"mSpecify", "False"}};
    h.create();
    h.app->startWindowFirst();
    EXPECT_TRUE(h.window().isVisible());
    EXPECT_EQ(h.text("lblElapsedTime"), QStringLiteral("0:00:00"));
    EXPECT_EQ(h.text("lblMlength"), QStringLiteral("Unlimited"));
    // The labels are already filled from the settings at this point, but start-up is not complete
    // and no input is selected, which the simulated recorder reports as -1.
    EXPECT_FALSE(h.app->started());
    EXPECT_EQ(h.sim.record->recordedSource(), -1);

    h.window().grab();              // paints the face
    EXPECT_FALSE(h.app->started()); // not from inside the paint
    // The paint only queues the rest of the start, and the event loop has to turn once for it to
    // run. Listing the devices inside the paint would hold up the first picture of the window.
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.app->started());
    // With an empty choice of device in the store the default RecDevIndex of 1 applies, and
    // finishing the first run clears FirstRun.
    EXPECT_EQ(h.sim.record->recordedDevice(), 1);
    EXPECT_FALSE(h.state().FirstRun);
    EXPECT_FALSE(h.window().windowIcon().isNull());
}

// The window is usable before the devices are known, so a click on record has to complete the
// start first and then record. No paint or event loop turn happens between showing and clicking
// here.
TEST(StartUp, WindowFirstRecordsWhenRecordIsClickedBeforeTheDevicesAreListed) {
    Harness h;
    h.devices = sim::oneCard(names({"Microphone", "Line In", "Stereo Mix"}));
    h.create();
    h.app->startWindowFirst();
    h.window().button("cmdRecMan")->click();
    EXPECT_TRUE(h.app->started());
    EXPECT_TRUE(h.state().IsRecording);
    EXPECT_EQ(h.sim.record->recordedSource(), 3); // the mix source the first run picks
    // Exactly one start: the click must not be lost, nor carried out a second time once start-up
    // has finished.
    EXPECT_EQ(h.sim.record->startCount(), 1);
    h.window().button("cmdStopMan")->click();
}

// Ending this early means no input was ever selected. The values for the input and volume must
// then be saved as they were loaded, not replaced by the recorder's empty state.
TEST(StartUp, WindowFirstEndedBeforeTheDevicesAreListedKeepsTheSettingsAndListsNothing) {
    Harness h;
    h.memoryStore.values = {{"FirstRun", "False"}, {"RecSourceIndex", "2"}, {"RecVol", "5000"}};
    h.create();
    h.app->startWindowFirst();
    EXPECT_EQ(h.sim.record->recordedSource(), -1);
    h.app->shell().EndSession();
    EXPECT_EQ(h.memoryStore.values.value("RecSourceIndex"), QStringLiteral("2"));
    EXPECT_EQ(h.memoryStore.values.value("RecVol"), QStringLiteral("5000"));
    // Would normally set off the second half of the start, as in the test above. After the end of
    // the session it must do nothing.
    h.window().grab();
    QCoreApplication::processEvents();
    EXPECT_FALSE(h.app->started()); // the engine is gone: nothing may reach it now
}

// On a first run the inputs are searched by name, in list order and without regard to case, for
// one that carries the computer's own sound. The first match is selected, and input 1 is taken if
// there is none.
TEST(StartUp, FirstRunPicksTheFirstMixSource) {
    struct Case {
        QStringList sources;
        int expected;
    };
    // In the second row "Wall Speaker" already counts as a match and stands before "what u hear",
    // so the result is 2 and not 3. The last row has no match and gives 1.
    const Case cases[] = {
        {names({"Microphone", "Line In", "Stereo Mix"}), 3},
        {names({"Microphone", "Wall Speaker", "what u hear"}), 2},
        {names({"Mic", "Aux", "WAVE OUT mix"}), 3},
        {names({"Microphone", "Line In"}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.sources.join(',')));
        Harness h;
        // oneCard puts the given inputs on device 1, which is why the volumes are set and checked
        // at devices[1].
        h.devices = sim::oneCard(c.sources);
        for (sim::SimSource& source : h.devices[1].sources)
            source.volume = 23456; // as the system has it
        h.start();
        EXPECT_EQ(h.state().RecSourceIndex, c.expected);
        EXPECT_FALSE(h.state().FirstRun);
        EXPECT_EQ(h.sim.record->recordedDevice(), 1);
        EXPECT_EQ(h.sim.record->recordedSource(), c.expected);
        // The first start takes the input's volume as it is and changes nothing.
        for (const sim::SimSource& source : h.sim.record->devices[1].sources)
            EXPECT_EQ(source.volume, 23456);
        // The volume travels from the input to the setting on this first start. On later starts it
        // goes the other way, from the setting to the input.
        EXPECT_EQ(h.state().RecVol, 23456);
        EXPECT_TRUE(h.messages.shown.empty());
        // Closing writes the exit keys, so the choice and the cleared FirstRun reach the store and
        // the search by name is not repeated at the next start.
        h.window().close();
        EXPECT_EQ(h.memoryStore.values.value("FirstRun"), "False");
        EXPECT_EQ(h.memoryStore.values.value("RecSourceIndex"), QString::number(c.expected));
    }
}

// With FirstRun false the stored input wins, although "Stereo Mix" would have been picked by the
// first-run search. Input 2 is sources[1], and its volume is set to the stored 5000.
TEST(StartUp, LaterRunsSelectTheStoredSourceAndVolume) {
    Harness h;
    h.devices = sim::oneCard(names({"Microphone", "Line In", "Stereo Mix"}));
    h.memoryStore.values = {{"FirstRun", "False"}, {"RecSourceIndex", "2"}, {"RecVol", "5000"}};
    h.start();
    EXPECT_EQ(h.sim.record->recordedSource(), 2);
    EXPECT_EQ(h.sim.record->devices[1].sources[1].volume, 5000);
    EXPECT_EQ(h.state().RecSourceIndex, 2);
}

TEST(StartUp, MissingDeviceOrSourcesWarnAndStartUpCompletes) {
    {
        Harness h;
        // No device at all, not even the server's default at index 0.
        h.devices.clear();
        h.start();
        ASSERT_EQ(h.messages.shown.size(), 1u);
        EXPECT_EQ(h.messages.shown[0].title, QStringLiteral("Sound-card not detected!"));
        EXPECT_EQ(h.messages.shown[0].icon, MessageIcon::Warning);
        // Blank lines separate the paragraphs, so splitting at a double line break counts them.
        EXPECT_EQ(h.messages.shown[0].text.split(QStringLiteral("\n\n")).size(), 4);
        EXPECT_TRUE(h.messages.shown[0].text.startsWith(
            QStringLiteral("No sound-card recording devices were able to be detected")));
        // FirstRun stays true because no input could be chosen, so the search for a mix source is
        // still to be done at a later start.
        EXPECT_TRUE(h.state().FirstRun);
        EXPECT_EQ(h.text("lblMainSchedStatus"), QStringLiteral("Auto - not scheduled"));
    }
    {
        Harness h;
        // The card exists but has no inputs, which gives a different message from having no card.
        h.devices = sim::oneCard({});
        h.start();
        ASSERT_EQ(h.messages.shown.size(), 1u);
        EXPECT_EQ(h.messages.shown[0].title,
                  QStringLiteral("Select different Recording Device or Enable Input Sources"));
        const QStringList lines = h.messages.shown[0].text.split(QLatin1Char('\n'));
        // Stops the test here if the text is shorter, as the checks below index into the lines.
        ASSERT_EQ(lines.size(), 8);
        EXPECT_EQ(lines[0],
                  QStringLiteral("No input sources available from the selected sound-card."));
        EXPECT_EQ(lines[1], QString());
        EXPECT_EQ(lines[3],
                  QStringLiteral("or that the sound server (PulseAudio or PipeWire) stopped."));
        EXPECT_TRUE(h.state().FirstRun);
    }
}

// The remembered device or input is gone (unplugged since): the server's default device and
// the first input record, and the lists and the volume show what records.
TEST(StartUp, AGoneDeviceOrInputGivesWayToTheDefaultEverywhere) {
    // Device 4 is not in the list, so the default device 0 takes its place, while input 2 exists
    // there and is kept. In the second row device 1 is present but input 9 is not, so the first
    // input is used on that same device.
    const struct {
        const char* name;
        const char* device;
        const char* input;
        int recordedDevice;
        int recordedInput;
        const char* shownInput;
    } cases[] = {
        {"the device gone", "4", "2", 0, 2, "Line In"},
        {"the input gone", "1", "9", 1, 1, "Microphone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.memoryStore.values = {{"FirstRun", "False"},
                                {"RecDevIndex", c.device},
                                {"RecSourceIndex", c.input},
                                {"RecVol", "5000"}};
        h.start();
        EXPECT_TRUE(h.messages.shown.empty());
        // The state must change along with the recorder. If it kept the old numbers, the lists in
        // the options and the next save would name a device that is not recording.
        EXPECT_EQ(h.state().RecDevIndex, c.recordedDevice);
        EXPECT_EQ(h.state().RecSourceIndex, c.recordedInput);
        EXPECT_EQ(h.sim.record->SelectedDevice(), c.recordedDevice);
        EXPECT_EQ(h.sim.record->recordedSource(), c.recordedInput);
        // Found by object name in the options dialog, which has its lists filled by start-up
        // without having been shown.
        auto* devices = h.app->options().findChild<QComboBox*>(QStringLiteral("cboDevices"));
        auto* inputs = h.app->options().findChild<QComboBox*>(QStringLiteral("cboInputSources"));
        ASSERT_TRUE(devices && inputs);
        EXPECT_EQ(devices->currentIndex(), c.recordedDevice);
        EXPECT_EQ(inputs->currentText(), QString::fromLatin1(c.shownInput));
        // The slider and the server speak of the input that records.
        EXPECT_EQ(h.app->options().recordVolume(), 5000);
        EXPECT_EQ(h.sim.record->devices[c.recordedDevice].sources[c.recordedInput - 1].volume,
                  5000);
    }
}

// Devices are remembered by name: a card plugged in elsewhere in the list is found there.
TEST(StartUp, TheRememberedDeviceAndInputAreFoundByNameWhereverTheyAreNow) {
    // In the first row the stored places are 2 and 1, but the names lead to device 1 and input 2.
    // Without names the stored places are used as they are. In the last row place 1 is occupied by
    // another card, so the unmatched name leads to the default device 0 and not to that card; the
    // input keeps its stored place, 2.
    const struct {
        const char* name;
        const char* device;
        const char* deviceName;
        const char* input;
        const char* inputName;
        int recordedDevice;
        int recordedInput;
    } cases[] = {
        {"moved in the list", "2", "USB Headset", "1", "Headset Mic", 1, 2},
        {"a file of an older version: by place", "2", nullptr, "2", nullptr, 2, 2},
        {"gone", "1", "Gone Card", "2", "Its Mic", 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.devices = sim::oneCard({QStringLiteral("Microphone"), QStringLiteral("Line In")});
        // Inserting the headset at index 1 moves the card from oneCard to index 2, which is what
        // the second case expects to find by place.
        h.devices.insert(h.devices.begin() + 1,
                         {"USB Headset", true, {{"Headset Speaker", 1000}, {"Headset Mic", 1000}}});
        h.memoryStore.values = {{"FirstRun", "False"},
                                {"RecDevIndex", c.device},
                                {"RecSourceIndex", c.input},
                                {"RecVol", "5000"}};
        // For the case without names the two keys are left out entirely, not stored empty, as in a
        // file that never had them.
        if (c.deviceName) {
            h.memoryStore.values.insert("RecDevName", QString::fromLatin1(c.deviceName));
            h.memoryStore.values.insert("RecSourceName", QString::fromLatin1(c.inputName));
        }
        h.start();
        EXPECT_EQ(h.state().RecDevIndex, c.recordedDevice);
        EXPECT_EQ(h.sim.record->SelectedDevice(), c.recordedDevice);
        EXPECT_EQ(h.state().RecSourceIndex, c.recordedInput);
        EXPECT_EQ(h.sim.record->recordedSource(), c.recordedInput);
        EXPECT_EQ(h.sim.record->devices[c.recordedDevice].sources[c.recordedInput - 1].volume,
                  5000);
        // The names kept from now on are those of what records.
        EXPECT_EQ(h.state().RecDevName, h.sim.record->devices[c.recordedDevice].name);
        EXPECT_EQ(h.state().RecSourceName,
                  h.sim.record->devices[c.recordedDevice].sources[c.recordedInput - 1].name);
    }
}

TEST(StartUp, StatusDisplaysAndSoundActivationFollowTheSettings) {
    Harness h;
    // 1234 MB plus 512 KB is 1234.5 MB, shown as "1,234.50" in the second line of lblRecStatus.
    h.disk.free = qint64(1234) * 1024 * 1024 + 512 * 1024;
    h.memoryStore.values = {{"LimitLenSize", "1"},  {"UseSoundActiv", "1"}, {"AttackDB", "-30"},
                            {"ReleaseDB", "-50"},   {"ReleaseMS", "3"},     {"mSpecify", "True"},
                            {"mRecordHrs", "1234"}, {"mRecordMin", "5"},    {"mRecordSec", "7"},
                            {"SaveTop", "1500"},    {"SaveLeft", "3000"}};
    h.start();
    EXPECT_EQ(h.text("lblAutoSplit"), QStringLiteral("A-Split"));
    EXPECT_EQ(h.text("lblSilDetect"), QStringLiteral("S-Activ"));
    // Hours get a thousands separator and no leading zeros, while minutes and seconds are padded
    // to two digits.
    EXPECT_EQ(h.text("lblMlength"), QStringLiteral("1,234:05:07"));
    EXPECT_EQ(h.text("lblElapsedTime"), QStringLiteral("0:00:00"));
    EXPECT_EQ(h.text("lblRecStatus"), QStringLiteral("0.00\n1,234.50"));
    EXPECT_EQ(h.text("lblFileName"), QString());
    EXPECT_EQ(h.text("lblTotPlayTime"), QString());
    // isVisibleTo asks whether the control would show inside the window, so the answer does not
    // depend on the window itself being on screen.
    EXPECT_TRUE(h.window().findChild<QWidget*>("asbRedOff")->isVisibleTo(&h.window()));
    EXPECT_FALSE(h.window().findChild<QWidget*>("asbRedOn")->isVisibleTo(&h.window()));
    EXPECT_TRUE(h.sim.record->soundActivation());
    EXPECT_EQ(h.sim.record->activationMode(), 1);
    EXPECT_EQ(h.sim.record->attackDb(), -30);
    EXPECT_EQ(h.sim.record->releaseDb(), -50);
    // The setting counts in steps of 100 milliseconds: a stored 3 reaches the recorder as 300.
    EXPECT_EQ(h.sim.record->releaseMs(), 300);
    EXPECT_EQ(h.state().FreeBytes, *h.disk.free);
    // The position is stored in units of 1/1440 inch and converted with the screen's resolution.
    // At 96 dpi a SaveLeft of 3000 becomes 200 pixels and a SaveTop of 1500 becomes 100.
    const double dpi = h.window().logicalDpiX();
    EXPECT_EQ(h.window().pos(),
              QPoint(std::lround(3000 * dpi / 1440), std::lround(1500 * dpi / 1440)));

    // A second program with an empty store shows the opposite: with the defaults these labels stay
    // empty and sound activation is off.
    Harness plain;
    plain.start();
    EXPECT_EQ(plain.text("lblAutoSplit"), QString());
    EXPECT_EQ(plain.text("lblSilDetect"), QString());
    EXPECT_EQ(plain.text("lblMlength"), QStringLiteral("Unlimited"));
    EXPECT_FALSE(plain.sim.record->soundActivation());
}

TEST(StartUp, ScheduledStatusLineIsShown) {
    Harness h;
    // Weekday 5 is Thursday, so the week is counted from Sunday as 1. The start minute 5 is padded
    // to "7:05", and the last part is the length of 1 hour 30 minutes.
    h.memoryStore.values = {{"AutoRecScheduled", "True"},
                            {"RecOnce", "False"},
                            {"RecDaily", "False"},
                            {"RecWeekly", "True"},
                            {"StartWeekday", "5"},
                            {"StartHr", "7"},
                            {"StartMin", "5"},
                            {"StartAmPm", "PM"},
                            {"AutoHrs", "1"},
                            {"AutoMin", "30"}};
    h.start();
    EXPECT_EQ(h.text("lblMainSchedStatus"), QStringLiteral("Auto: Thurs., 7:05 PM, 1:30"));
}

TEST(Shutdown, ExitWritesTheExitKeysInOrderWithTheWindowPosition) {
    Harness h;
    h.start();
    h.window().show();
    h.window().move(300, 150);
    // Drops whatever start-up has written, so the list compared below holds the writes of the exit
    // alone.
    h.memoryStore.writes.clear();
    // A QPointer turns null by itself when its object is destroyed, which a plain pointer could
    // not show.
    const QPointer<QObject> record = h.sim.record;
    const QPointer<QObject> player = h.sim.player;
    const QPointer<QObject> file = h.sim.file;
    // Makes sure the pointers are set before the close, otherwise the null checks at the end would
    // prove nothing.
    ASSERT_TRUE(record && player && file);
    h.window().close();
    EXPECT_EQ(h.memoryStore.writes, exitKeys());
    // The reverse of the conversion at start-up: at 96 dpi 300 pixels are stored as 4500 and 150
    // pixels as 2250.
    const double dpi = h.window().logicalDpiX();
    EXPECT_EQ(h.memoryStore.values.value("SaveLeft"),
              QString::number(std::lround(300 * 1440 / dpi)));
    EXPECT_EQ(h.memoryStore.values.value("SaveTop"),
              QString::number(std::lround(150 * 1440 / dpi)));
    // The engine objects are destroyed with the unload, not only let go of.
    EXPECT_TRUE(record.isNull());
    EXPECT_TRUE(player.isNull());
    EXPECT_TRUE(file.isNull());
    // The shared context must let go of its pointers too, or later code could reach a destroyed
    // object through them.
    EXPECT_EQ(h.app->context().engine.record, nullptr);
    EXPECT_EQ(h.app->context().engine.encoder, nullptr);
}

TEST(Shutdown, MinimisedExitKeepsTheStoredPosition) {
    Harness h;
    h.memoryStore.values = {{"SaveTop", "777"}, {"SaveLeft", "888"}};
    h.start();
    // Moves the window away from the stored place first, so a position saved by mistake would
    // differ from 777 and 888.
    h.window().move(400, 400);
    h.window().setWindowState(Qt::WindowMinimized);
    h.window().close();
    EXPECT_EQ(h.memoryStore.values.value("SaveTop"), "777");
    EXPECT_EQ(h.memoryStore.values.value("SaveLeft"), "888");
}

TEST(Shutdown, OneCloseWhileRecordingFinishesTheFileAndEnds) {
    using Close = std::function<void(Harness&)>;
    // Four ways to leave the program that must all end the same way. Each is a function taking the
    // harness, so the loop can give every one a fresh program with its own recording.
    const std::pair<const char*, Close> commands[] = {
        {"window close", [](Harness& h) { h.window().close(); }},
        {"imgCloseX", [](Harness& h) { h.app->shell().imgCloseX_Click(); }},
        {"Alt+X button",
         [](Harness& h) { h.window().findChild<QAbstractButton*>("imgCloseXInvis")->click(); }},
        {"mnuExit", [](Harness& h) { h.app->shell().mnuExit_Click(); }},
    };
    for (const auto& [label, close] : commands) {
        SCOPED_TRACE(label);
        test::Rig h;
        h.start();
        h.window().show();
        h.record();
        h.run(2000);
        // Without a running recording the close would have nothing to finish, and the checks after
        // it would mean little.
        ASSERT_TRUE(h.state().IsRecording);
        // Four bytes for each sample frame, times the rate. At 44100 that makes 176400 bytes a
        // second.
        const double bytesPerSecond =
            4.0 * h.sim.file->rate; // the file object ends with the program
        close(h);
        EXPECT_TRUE(h.app->shell().unloaded());
        EXPECT_FALSE(h.window().isVisible());
        EXPECT_FALSE(h.state().IsRecording);
        EXPECT_FALSE(h.fakeSleep.held()); // nothing holds the computer awake any more
        // No message to wait for: the file is finished before the program ends.
        EXPECT_TRUE(h.messages.shown.empty());
        const QStringList files = h.files();
        ASSERT_EQ(files.size(), 1);
        // Two seconds were recorded, and 1.9 leaves a little room for what was still on its way.
        // Only a lower limit is set, because the point is that closing does not cut the recording
        // short.
        EXPECT_GE(h.sizeOf(files[0]) / bytesPerSecond, 1.9);
    }
}

TEST(Shutdown, ExitDuringLevelPreviewStopsTheRecorderFirst) {
    Harness h;
    h.start();
    // Started on the recorder directly, without the record command, as the level preview has the
    // recorder running while no file is being recorded.
    h.sim.record->Start();
    auto* record = h.sim.record;
    // QueryUnload answers whether the program may end and stops the recorder on the way. It is
    // called here without the unload itself, so the recorder object still exists and can be asked
    // whether it is running.
    EXPECT_TRUE(h.app->shell().QueryUnload());
    EXPECT_FALSE(record->running());
}
