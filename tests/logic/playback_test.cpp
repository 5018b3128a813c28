// The player's logic on the simulated card: which file plays, from where, and what the window
// shows meanwhile.

#include "PlaybackRig.h"
#include "playback/PlayTimes.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace sonvale;
using test::FrameMark;
using test::PlaybackRig;

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = kRate * 3 / 10; // 300 ms

} // namespace

TEST(PlayTimes, ElapsedAndTotalTexts) {
    const std::pair<int, const char*> elapsed[] = {
        {0, "0:00:00"},
        {999, "0:00:00"},
        {65000, "0:01:05"},
        {3605000, "1:00:05"},
        {36000000, "10:00:00"},
        {3599999, "0:59:59"},
        {2000000000, "555:33:20"}, // no thousands grouping in the elapsed time
    };
    for (const auto& [ms, text] : elapsed)
        EXPECT_EQ(elapsedTimeText(ms), QString::fromLatin1(text)) << ms;
    const std::pair<int, const char*> totals[] = {
        {0, "0:00"},
        {45, "0:45"},
        {187, "3:07"},
        {3599, "59:59"},
        {3600, "1:00:00"},
        {3723, "1:02:03"},
        {3600000, "1,000:00:00"},
        {3600000 + 3723, "1,001:02:03"},
    };
    for (const auto& [seconds, text] : totals)
        EXPECT_EQ(totalTimeText(seconds), QString::fromLatin1(text)) << seconds;
    EXPECT_EQ(wholeSeconds(44999), 45);
    EXPECT_EQ(wholeSeconds(44500), 44); // halves to the even neighbour
    EXPECT_EQ(wholeSeconds(45500), 46);
}

TEST(Player, PlayWithoutAFileAsksForOneAndACancelChangesNothing) {
    PlaybackRig r;
    r.start();
    EXPECT_EQ(r.state().LastDirUsed, r.disk.home);
    r.click("cmdPlayInvis"); // Alt+A with nothing recorded yet
    ASSERT_EQ(r.files.requests.size(), 1u);
    const auto& asked = r.files.requests[0];
    EXPECT_EQ(asked.title, QStringLiteral("Select audio file to play"));
    EXPECT_EQ(asked.folder, r.disk.home);
    const QStringList filters = {
        "All files (*)",
        "MP3 files (*.mp3)",
        "WAV files (*.wav)",
        "WMA files (*.wma)",
        "OGG files (*.ogg)",
        "FLAC files (*.flac)",
        "Opus files (*.opus)",
        "MPEG files (*.mp3 *.mp2 *.mp1 *.mpeg)",
        "MPPlus files (*.mpc *.mp+)",
        "AU files (*.au)",
        "AIF files (*.aif *.aiff)",
        "AVI files (*.avi)",
        "Raw files (*.raw *.pcm *.gsm *.adpcm)",
        "Dialogic ADPCM files (*.vox)",
        "DSS files (*.dss)",
    };
    EXPECT_EQ(asked.filters, filters);
    EXPECT_EQ(asked.selectedFilter, QStringLiteral("All files (*)"));
    EXPECT_TRUE(r.state().PlayPath.isEmpty());
    EXPECT_EQ(r.state().LastDirUsed, r.disk.home);
    EXPECT_FALSE(r.state().IsPlaying);

    QDir(r.folder.path()).mkdir("music");
    const QString song = r.makeFile("music/song.raw", 3 * kRate, 1);
    r.files.answer = song;
    r.click("cmdPlayOpenInvis"); // Alt+F
    EXPECT_EQ(r.state().PlayPath, song);
    EXPECT_EQ(r.state().PlayFileName, QStringLiteral("song.raw"));
    EXPECT_EQ(r.state().LastDirUsed, r.folder.path() + QStringLiteral("/music/"));
    EXPECT_EQ(r.text("lblPlayFilename"), QStringLiteral("song.raw"));
    EXPECT_EQ(r.text("lblTotPlayTime"), QStringLiteral("0:03"));
    EXPECT_TRUE(r.state().IsPlaying);
    EXPECT_EQ(r.slider().Max(), 3 * kRate);
    EXPECT_EQ(r.app->player().playBlockSize(), kBlock);
    EXPECT_EQ(r.sim.player->queuedBlocks(), 2);
    for (const char* button : {"cmdStopMan", "cmdPause", "cmdPlay", "cmdPlayOpen"})
        EXPECT_TRUE(r.enabled(button)) << button;
    EXPECT_FALSE(r.enabled("cmdRecMan"));

    // A cancel while a file plays leaves it playing; the next dialog starts in its folder.
    r.play(500);
    r.files.answer.reset();
    r.click("cmdPlayOpen");
    EXPECT_EQ(r.files.requests.back().folder, r.folder.path() + QStringLiteral("/music/"));
    EXPECT_TRUE(r.state().IsPlaying);
    EXPECT_EQ(r.state().PlayPath, song);
    r.play(500);
    EXPECT_TRUE(r.heardInOrderFrom(0, {1, 0}));
    EXPECT_EQ(r.heardFrames(), static_cast<std::size_t>(kRate));

    // A start folder removed since it was used: the dialog opens at home instead.
    r.click("cmdStopMan");
    QDir(r.folder.path() + "/music").removeRecursively();
    r.click("cmdPlayOpen");
    EXPECT_EQ(r.files.requests.back().folder, r.disk.home);

    // Exit during playback stops it, and the folder last used is kept for the next run.
    r.open(r.makeFile("other.raw", kRate, 2));
    ASSERT_TRUE(r.state().IsPlaying);
    r.window().close();
    EXPECT_TRUE(r.app->shell().unloaded());
    EXPECT_FALSE(r.state().IsPlaying);
    EXPECT_EQ(r.memoryStore.values.value("LastDirUsed"), r.disk.home);
}

TEST(Player, PlaysTheNewestRecordingToItsEnd) {
    PlaybackRig r;
    r.start();
    r.sim.record->setInputLevel(70, 70);
    r.app->recorder().cmdRecMan_Click();
    for (int t = 0; t < 2000; t += 50)
        r.sim.record->advance(50);
    r.click("cmdStopMan");
    ASSERT_FALSE(r.state().IsRecording);
    QFile recorded(r.state().RecordPath);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    const QByteArray content = recorded.readAll();

    r.click("cmdPlay");
    EXPECT_TRUE(r.files.requests.empty());
    EXPECT_TRUE(r.state().IsPlaying);
    EXPECT_EQ(r.text("lblPlayFilename"), r.state().RecordFileName);
    EXPECT_EQ(r.text("lblTotPlayTime"), QStringLiteral("0:02"));
    r.play(1050);
    EXPECT_EQ(r.text("lblElapsedTime"), QStringLiteral("0:00:01"));
    EXPECT_EQ(r.slider().Value(), r.sim.player->CurrentSamples());
    EXPECT_EQ(r.shownOnDisplay().size(), 256u);

    r.play(2000);
    EXPECT_FALSE(r.state().IsPlaying);
    EXPECT_FALSE(r.sim.player->running());
    EXPECT_FALSE(r.sim.file->isOpen());
    EXPECT_EQ(r.text("lblElapsedTime"), QStringLiteral("0:00:00"));
    EXPECT_EQ(r.slider().Value(), 0);
    EXPECT_TRUE(r.shownOnDisplay().empty());
    EXPECT_TRUE(r.enabled("cmdRecMan"));
    EXPECT_EQ(r.text("lblTotPlayTime"), QStringLiteral("0:02"));
    EXPECT_EQ(r.text("lblPlayFilename"), r.state().RecordFileName);
    // Every sample of the recording was played, once and in order.
    const QByteArray played(reinterpret_cast<const char*>(r.sim.player->played.data()),
                            static_cast<qsizetype>(r.sim.player->played.size() * 2));
    EXPECT_EQ(played, content);
}

TEST(Player, ANewFileOrPlayStartsAtTheBeginningAndStopsWhatPlayed) {
    PlaybackRig r;
    r.start();
    const QString first = r.makeFile("first.raw", 2 * kRate, 1);
    const QString second = r.makeFile("second.raw", 2 * kRate, 2);
    r.open(first);
    r.play(500);

    // Another file chosen while the first plays.
    std::size_t mark = r.heardFrames();
    r.open(second);
    EXPECT_EQ(r.text("lblPlayFilename"), QStringLiteral("second.raw"));
    EXPECT_EQ(r.sim.player->queuedBlocks(), 2);
    r.play(1000);
    EXPECT_TRUE(r.heardInOrderFrom(mark, {2, 0}));

    // Pause, then Play: the same file from its start, no longer paused.
    r.click("cmdPause");
    EXPECT_TRUE(r.state().IsPaused);
    EXPECT_TRUE(r.state().IsPlaying);
    mark = r.heardFrames();
    r.play(500);
    EXPECT_EQ(r.heardFrames(), mark); // nothing plays while paused
    r.click("cmdPlay");
    EXPECT_FALSE(r.state().IsPaused);
    EXPECT_TRUE(r.state().IsPlaying);
    r.play(500);
    EXPECT_TRUE(r.heardInOrderFrom(mark, {2, 0}));
}

TEST(Player, PausedSeekResumesAtTheSoughtPlace) {
    PlaybackRig r;
    r.start();
    r.open(r.makeFile("long.raw", 10 * kRate, 1));
    r.play(1000);
    r.click("cmdPauseInvis"); // Alt+P
    ASSERT_TRUE(r.state().IsPaused);
    EXPECT_EQ(r.app->player().playOffset(), kRate);
    const QString shown = r.text("lblElapsedTime");

    // Drag the thumb on the real slider: the time follows it; release seeks there.
    r.pressSliderAt(40);
    EXPECT_TRUE(r.app->player().seekDragging());
    r.moveSliderTo(120);
    const int target = r.slider().Value();
    ASSERT_GT(target, 5 * kRate);
    EXPECT_EQ(r.text("lblElapsedTime"),
              elapsedTimeText(static_cast<int>(qint64(target) * 1000 / kRate)));
    EXPECT_NE(r.text("lblElapsedTime"), shown);
    r.releaseSliderAt(120);
    EXPECT_FALSE(r.app->player().seekDragging());
    EXPECT_TRUE(r.state().IsPaused);
    EXPECT_EQ(r.app->player().playOffset(), target);
    std::size_t mark = r.heardFrames();
    r.play(500);
    EXPECT_EQ(r.heardFrames(), mark);

    // Resume: the sound goes on from the sought frame, and nothing is played twice.
    r.click("cmdPause");
    EXPECT_FALSE(r.state().IsPaused);
    EXPECT_EQ(r.slider().Value(), target);
    r.play(2000);
    EXPECT_TRUE(r.heardInOrderFrom(mark, {1, target}));
    EXPECT_EQ(r.slider().Value(), target + 2 * kRate);

    // Dragging while playing: the slider and the time stay with the mouse, then it seeks.
    r.pressSliderAt(30);
    r.moveSliderTo(20);
    const int back = r.slider().Value();
    r.play(500);
    EXPECT_EQ(r.slider().Value(), back);
    EXPECT_EQ(r.text("lblElapsedTime"),
              elapsedTimeText(static_cast<int>(qint64(back) * 1000 / kRate)));
    r.releaseSliderAt(20);
    mark = r.heardFrames();
    r.play(1000);
    EXPECT_TRUE(r.heardInOrderFrom(mark, {1, back}));
}

TEST(Player, TheKeysMoveThePlaceAsADragWouldAndPlayingGoesOnFromThere) {
    PlaybackRig r;
    r.start();
    r.open(r.makeFile("long.raw", 10 * kRate, 1));
    r.play(1000);
    const auto key = [&](int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(&r.slider(), &press);
    };
    // Page Up: a tenth of the file further on, played from there at once.
    const int before = r.slider().Value();
    key(Qt::Key_PageUp);
    const int target = r.slider().Value();
    EXPECT_GT(target, before + 9 * kRate / 10);
    EXPECT_EQ(r.app->player().playOffset(), target);
    EXPECT_FALSE(r.app->player().seekDragging());
    std::size_t mark = r.heardFrames();
    r.play(500);
    EXPECT_TRUE(r.heardInOrderFrom(mark, {1, target}));
    // Home while paused: the place is the start; Resume plays from it.
    r.click("cmdPauseInvis");
    key(Qt::Key_Home);
    EXPECT_EQ(r.app->player().playOffset(), 0);
    r.click("cmdPause");
    mark = r.heardFrames();
    r.play(500);
    EXPECT_TRUE(r.heardInOrderFrom(mark, {1, 0}));
    // With nothing playing a key does what a drag does then: the thumb stays at the start.
    r.click("cmdStopInvis");
    key(Qt::Key_End);
    EXPECT_EQ(r.slider().Value(), 0);
    EXPECT_EQ(r.text("lblElapsedTime"), elapsedTimeText(0));
}

TEST(Player, EveryPauseKeepsThePlaceReachedAcrossEarlierPauses) {
    PlaybackRig r;
    r.start();
    r.open(r.makeFile("long.raw", 10 * kRate, 1));
    // Play 1 s, 0.5 s and 1.5 s with a pause and a resume after each: every pause holds the
    // whole way played so far, and every resume goes on from there.
    struct Step {
        int from;
        int playMs;
        int place;
        const char* elapsed;
    };
    for (const Step s :
         {Step{0, 1000, kRate, "0:00:01"}, Step{kRate, 500, kRate * 3 / 2, "0:00:01"},
          Step{kRate * 3 / 2, 1500, 3 * kRate, "0:00:03"}}) {
        SCOPED_TRACE(s.place);
        const std::size_t mark = r.heardFrames();
        r.play(s.playMs);
        EXPECT_TRUE(r.heardInOrderFrom(mark, {1, s.from}));
        r.click("cmdPause");
        ASSERT_TRUE(r.state().IsPaused);
        EXPECT_EQ(r.app->player().playOffset(), s.place);
        EXPECT_EQ(r.slider().Value(), s.place);
        EXPECT_EQ(r.text("lblElapsedTime"), QString::fromLatin1(s.elapsed));
        r.click("cmdPause");
        ASSERT_FALSE(r.state().IsPaused);
        EXPECT_EQ(r.slider().Value(), s.place);
    }
    const std::size_t mark = r.heardFrames();
    r.play(1000);
    EXPECT_TRUE(r.heardInOrderFrom(mark, {1, 3 * kRate}));
    EXPECT_EQ(r.slider().Value(), 4 * kRate);
    EXPECT_EQ(r.text("lblElapsedTime"), QStringLiteral("0:00:04"));
}

TEST(Player, ReleasingAtTheEndSeeksTenSamplesBeforeIt) {
    struct Case {
        int frames;
        int expected;
    };
    for (const Case c : {Case{3 * kRate, 3 * kRate - 10}, Case{6, 0}}) {
        SCOPED_TRACE(c.frames);
        PlaybackRig r;
        r.start();
        r.open(r.makeFile("short.raw", c.frames, 1));
        r.click("cmdPause");
        r.pressSliderAt(10000); // far past the right end of the rail
        EXPECT_EQ(r.slider().Value(), c.frames);
        r.releaseSliderAt(10000);
        EXPECT_EQ(r.slider().Value(), c.expected);
        EXPECT_EQ(r.app->player().playOffset(), c.expected);
        r.click("cmdPause");
        const std::size_t mark = r.heardFrames();
        r.play(500);
        EXPECT_TRUE(r.heardInOrderFrom(mark, {1, c.expected}));
        EXPECT_EQ(r.heardFrames() - mark, static_cast<std::size_t>(c.frames - c.expected));
        EXPECT_FALSE(r.state().IsPlaying); // it played out and ended
    }
}

TEST(Player, DraggingWhileIdleReturnsTheThumbToTheStart) {
    PlaybackRig r;
    r.start();
    r.pressSliderAt(40);
    r.moveSliderTo(100);
    EXPECT_GT(r.slider().Value(), 0);
    EXPECT_EQ(r.text("lblElapsedTime"),
              elapsedTimeText(static_cast<int>(qint64(r.slider().Value()) * 1000 / kRate)));
    EXPECT_NE(r.text("lblElapsedTime"), QStringLiteral("0:00:00"));
    r.releaseSliderAt(100);
    EXPECT_EQ(r.slider().Value(), 0);
    EXPECT_EQ(r.text("lblElapsedTime"), QStringLiteral("0:00:00")); // as the thumb says
    EXPECT_FALSE(r.app->player().seekDragging());
    EXPECT_FALSE(r.state().IsPlaying);
    EXPECT_FALSE(r.sim.player->running());
}

TEST(Player, NothingChangesDuringTheLastDisplayOfTheFile) {
    PlaybackRig r;
    r.start();
    r.open(r.makeFile("two.raw", 2 * kRate, 1));
    struct Case {
        int position;
        bool updates;
    };
    for (const Case c :
         {Case{2 * kRate - 256, true}, Case{2 * kRate - 255, false}, Case{2 * kRate, false}}) {
        SCOPED_TRACE(c.position);
        r.window().display().DrawArray({1, 2, 3});
        r.window().setPlayPosition(5);
        r.window().setText(MainControl::lblElapsedTime, "x");
        r.app->player().Timer(c.position, 0, 0);
        EXPECT_EQ(r.slider().Value(), c.updates ? c.position : 5);
        EXPECT_EQ(r.text("lblElapsedTime"), c.updates ? QStringLiteral("0:00:01") : "x");
        EXPECT_EQ(r.shownOnDisplay().size(), c.updates ? 256u : 3u);
    }
}

TEST(Player, AFortyFiveSecondFileShowsItsTotalAs0_45) {
    PlaybackRig r;
    r.start();
    r.open(r.makeFile("45s.raw", 45 * kRate, 1));
    EXPECT_EQ(r.text("lblTotPlayTime"), QStringLiteral("0:45"));
}

// Past 2^31 frames (13.5 hours at 44.1 kHz, which the recorder makes): the total, the slider
// and a seek still say where the file is.
TEST(Player, AFileLongerThanTheSlidersRangeShowsItsLengthAndSeeksToItsEnd) {
    PlaybackRig r;
    r.start();
    const qint64 frames = (qint64(1) << 31) + qint64(kRate) * 60;
    const QString path = r.folder.filePath(QStringLiteral("night.raw"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(frames * 4)); // sparse: silence that takes no disk
    }
    r.open(path);
    ASSERT_TRUE(r.state().IsPlaying);
    EXPECT_EQ(r.text("lblTotPlayTime"), QStringLiteral("13:32:36"));
    EXPECT_EQ(r.app->player().sliderStep(), 2);
    EXPECT_EQ(r.slider().Max(), frames / 2);
    r.click("cmdPause");
    r.pressSliderAt(10000); // far past the right end of the rail
    r.releaseSliderAt(10000);
    EXPECT_EQ(r.app->player().playOffset(), frames - Player::kEndMargin);
    r.click("cmdPause");
    r.play(500);
    EXPECT_FALSE(r.state().IsPlaying); // the last ten frames played, and the end came
}

TEST(Player, RecordingAndPlaybackNeverRunTogether) {
    PlaybackRig r;
    r.start();
    const QString song = r.makeFile("song.raw", 5 * kRate, 1);

    // Playing stops the level preview, and the preview does not start during playback.
    r.click("cmdPreview");
    ASSERT_TRUE(r.sim.record->running());
    r.open(song);
    EXPECT_FALSE(r.sim.record->running());
    EXPECT_FALSE(r.sim.record->running());
    r.click("cmdPreview");
    EXPECT_FALSE(r.sim.record->running());
    r.click("cmdRecInvis"); // Alt+R: Record is disabled during playback
    EXPECT_FALSE(r.state().IsRecording);
    EXPECT_TRUE(r.state().IsPlaying);

    // A recording (as the schedule starts one) stops playback first.
    r.play(500);
    r.app->recorder().cmdRecMan_Click();
    EXPECT_TRUE(r.state().IsRecording);
    EXPECT_FALSE(r.state().IsPlaying);
    EXPECT_FALSE(r.sim.player->running());
    EXPECT_EQ(r.state().PlayPath, r.state().RecordPath);
    // A stale end of playback does not close the file being recorded.
    emit r.sim.player->EndPlay();
    EXPECT_TRUE(r.sim.file->isOpen());
    r.click("cmdPlay"); // disabled while recording
    EXPECT_TRUE(r.sim.file->isOpen());
    r.click("cmdStopMan");

    // A recording that the schedule starts while the file dialog is open keeps the file
    // object; the file chosen afterwards does not play.
    r.files.answer = song;
    r.files.whileOpen = [&] { r.app->recorder().cmdRecMan_Click(); };
    r.click("cmdPlayOpen");
    r.files.whileOpen = nullptr;
    EXPECT_TRUE(r.state().IsRecording);
    EXPECT_FALSE(r.state().IsPlaying);
    EXPECT_TRUE(r.sim.file->isOpen());
    EXPECT_EQ(r.state().PlayPath, r.state().RecordPath);
    EXPECT_EQ(r.text("lblPlayFilename"), QString());
    // The Pause button pauses the recording once, and leaves the player alone.
    r.click("cmdPause");
    EXPECT_TRUE(r.state().IsPaused);
    r.click("cmdPause");
    EXPECT_FALSE(r.state().IsPaused);
    r.click("cmdStopMan");

    // Stop during playback: the idle state, with the total and the name kept.
    r.open(song);
    r.play(500);
    r.click("cmdStopInvis");
    EXPECT_FALSE(r.state().IsPlaying);
    EXPECT_FALSE(r.sim.player->running());
    EXPECT_EQ(r.text("lblElapsedTime"), QStringLiteral("0:00:00"));
    EXPECT_EQ(r.text("lblTotPlayTime"), QStringLiteral("0:05"));
    EXPECT_TRUE(r.enabled("cmdRecMan"));
    EXPECT_TRUE(r.messages.shown.empty());
}

TEST(Player, FilesThatCannotPlayStartNothingAndSayWhy) {
    struct Case {
        const char* label;
        const char* name;
        QByteArray bytes; // none: the file is missing
        EngineError playerStartError;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", "gone.raw", {}, EngineError::kNone, "it could not be read (error number -2)"},
        {"too short to hold a frame", "tiny.raw", QByteArray(2, '\0'), EngineError::kNone,
         "it holds no sound this recorder can read"},
        {"sound card refuses to start", "fine.raw", QByteArray(4000, '\1'),
         EngineError::kDeviceFailed, "the sound output did not start (error number -11)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PlaybackRig r;
        r.start();
        r.open(r.makeFile("before.raw", 2 * kRate, 1));
        r.play(300);
        const QString path = r.folder.filePath(c.name);
        if (!c.bytes.isEmpty()) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(c.bytes);
        }
        r.sim.player->startError = c.playerStartError;
        r.open(path);
        EXPECT_FALSE(r.state().IsPlaying);
        EXPECT_FALSE(r.sim.player->running());
        EXPECT_FALSE(r.sim.file->isOpen());
        EXPECT_EQ(r.text("lblPlayFilename"), QString::fromLatin1(c.name));
        EXPECT_TRUE(r.enabled("cmdRecMan"));
        EXPECT_EQ(r.slider().Value(), 0);
        ASSERT_EQ(r.messages.shown.size(), 1u);
        EXPECT_EQ(r.messages.shown[0].title, Player::kCannotPlayTitle);
        EXPECT_EQ(r.messages.shown[0].text,
                  Player::kCannotPlayText.arg(path, QString::fromLatin1(c.reason)));
    }
}
