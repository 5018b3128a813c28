// The options dialog on the real engine and the private sound server: its lists hold the
// server's devices, and what it chooses is what the recorder records and how it encodes.

#include "AudioCheck.h"
#include "LiveAudio.h"
#include "LiveRecorder.h"
#include "NamedPlayer.h"
#include "engine/pulse/PulseAudioPlayer.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace sonvale;
using test::runUntil;

namespace {

struct LiveOptions : test::LiveRecorder {
    QComboBox& list(const char* name) {
        return *app->options().findChild<QComboBox*>(QString::fromLatin1(name));
    }
    // Chooses the entry of that text as the user would: its action runs.
    void choose(const char* name, const QString& entry) {
        const int index = list(name).findText(entry);
        ASSERT_GE(index, 0) << name << " has no " << qPrintable(entry);
        app->settings().controls().select(test::idNamed<OptionsControl>(name), index);
    }
    // Records a 1 kHz tone played into the speakers for about three seconds.
    QString recordTone() {
        pulse::PulseAudioPlayer player;
        player.SetFormat(44100, 2);
        player.Start();
        EXPECT_FALSE(failed(player.LastError()));
        player.QueueArray(test::sine(1000, 44100, 2, 44100 * 8, 0.5));
        reference = std::make_unique<test::ReferenceCapture>(44100);
        started = reference->around([&] { app->recorder().cmdRecMan_Click(); });
        EXPECT_TRUE(app->state().IsRecording);
        EXPECT_TRUE(runUntil([&] { return app->state().TotalSeconds >= 3; }));
        stopped = reference->around([&] { app->recorder().cmdStopMan_Click(); });
        player.Stop();
        EXPECT_TRUE(messages.shown.empty());
        const QString folder = disk.home + QStringLiteral("My Recordings/");
        const QStringList files = QDir(folder).entryList(QDir::Files);
        EXPECT_EQ(files.size(), 1);
        return files.isEmpty() ? QString() : folder + files[0];
    }
    // The tone's frequency as the server carried it while the last tone was recorded: a
    // player starved on a loaded machine leaves the same gaps in the file.
    double heardFrequency() const {
        const SampleBlock sameTime = test::heardBetween(*reference, started, stopped);
        return test::dominantFrequency(sameTime, 44100, 2);
    }

    std::unique_ptr<test::ReferenceCapture> reference;
    test::Moment started;
    test::Moment stopped;
};

QString probe(const QString& path, const char* entry) {
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                              QString::fromLatin1(entry), "-of", "default=nw=1:nk=1", path});
    EXPECT_TRUE(ffprobe.waitForFinished(20000));
    return QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(OptionsLive, TheListsHoldTheServersDevicesAndWhatYouHearRecordsTheToneAt192) {
    LiveOptions rig;
    AudioRecord& engine = *rig.app->context().engine.record;
    QStringList names;
    for (int i = 0; i <= engine.DeviceCount(); ++i) {
        engine.SelectDevice(i);
        names << engine.DeviceName();
    }
    QStringList listed;
    for (int i = 0; i < rig.list("cboDevices").count(); ++i)
        listed << rig.list("cboDevices").itemText(i);
    EXPECT_EQ(listed, names);
    EXPECT_TRUE(listed.contains("Sine source at 440 Hz")) << qPrintable(listed.join(", "));

    rig.choose("cboDevices", "Sine source at 440 Hz");
    rig.choose("cboInputSources", "What you hear: Speakers");
    rig.choose("cmbMP3rate", " 192   CD");
    EXPECT_EQ(rig.app->state().MP3rate, 192000);
    const QString path = rig.recordTone();
    ASSERT_FALSE(path.isEmpty());

    int rate = 0;
    const std::int64_t frames = test::expectFinished(path, &rate);
    EXPECT_NEAR(static_cast<double>(frames) / rate, rig.app->state().TotalSeconds, 1.0);
    EXPECT_EQ(probe(path, "stream=bit_rate"), "192000");
    const SampleBlock all = test::decodeAll(path);
    EXPECT_NEAR(test::dominantFrequency(all, rate, 2), rig.heardFrequency(), 2.0);
}

TEST(OptionsLive, VariableBitrateQualityThreeWritesAVbrHeaderAndTheExactLength) {
    LiveOptions rig;
    rig.choose("cboInputSources", "What you hear: Speakers");
    rig.choose("cmbUseVbrCbr", "Variable Rate VBR");
    rig.choose("cmbMP3vbrRate", " VBR - Tirel (CD)");
    EXPECT_TRUE(rig.app->state().MP3useVbr);
    EXPECT_EQ(rig.app->state().MP3vbrQual, 3);
    const QString path = rig.recordTone();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(rig.app->context().engine.encoder->vbrQuality(), 3);
    EXPECT_FALSE(rig.app->context().engine.encoder->constantBitrate());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The tag frame comes right after the file's ID3v2 tag, whose size is in 7-bit bytes.
    const QByteArray id3 = file.read(10);
    ASSERT_TRUE(id3.startsWith("ID3"));
    const auto byte = [&id3](int at) { return static_cast<qint64>(id3[at] & 0x7F); };
    ASSERT_TRUE(file.seek(10 + (byte(6) << 21 | byte(7) << 14 | byte(8) << 7 | byte(9))));
    const QByteArray head = file.read(256);
    EXPECT_TRUE(head.contains("Xing")); // a constant bitrate file says "Info"
    EXPECT_FALSE(head.contains("Info"));
    int rate = 0;
    const std::int64_t frames = test::expectFinished(path, &rate);
    EXPECT_NEAR(static_cast<double>(frames) / rate, rig.app->state().TotalSeconds, 1.0);
}

TEST(OptionsLive,
     ARecorderStartedBeforeTheSoundServerOrWaitingThroughARestartTakesItsDevicesWhenItComes) {
    // A server of this test's own, not running yet, where the recorder looks for one.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray before = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + folder.path().toUtf8() + "/pulse/native");
    struct Restore {
        QByteArray server;
        QString folder;
        ~Restore() {
            QProcess::execute("sh", {QStringLiteral(SONVALE_PULSE_SCRIPT), "stop", folder});
            qputenv("PULSE_SERVER", server);
        }
    } restore{before, folder.path()};

    const auto server = [&](const char* action) {
        return QProcess::execute("sh",
                                 {QStringLiteral(SONVALE_PULSE_SCRIPT), action, folder.path()});
    };
    LiveOptions rig;
    // Asked again every few seconds; a loaded machine may take longer.
    const auto listed = [&](bool devices) {
        return runUntil(
            [&] {
                return (rig.list("cboDevices").currentText() !=
                        QStringLiteral("No devices found")) == devices;
            },
            60000);
    };
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_EQ(rig.messages.shown[0].title, QStringLiteral("Sound-card not detected!"));
    EXPECT_EQ(rig.list("cboDevices").currentText(), QStringLiteral("No devices found"));

    ASSERT_EQ(server("start"), 0);
    EXPECT_TRUE(listed(true));
    EXPECT_GE(rig.list("cboInputSources").findText(QStringLiteral("What you hear: Speakers")), 0);
    EXPECT_EQ(rig.messages.shown.size(), 1u); // the message is not repeated
    rig.choose("cboInputSources", QStringLiteral("What you hear: Speakers"));
    rig.messages.shown.clear();
    const QString path = rig.recordTone();
    ASSERT_FALSE(path.isEmpty());
    int rate = 0;
    int channels = 0;
    const SampleBlock sound = test::decodeAll(path, &rate, &channels);
    EXPECT_NEAR(test::dominantFrequency(sound, rate, channels), rig.heardFrequency(), 20.0);

    // The server restarts while the recorder waits: the lists empty, then fill again.
    ASSERT_EQ(server("stop"), 0);
    EXPECT_TRUE(listed(false));
    ASSERT_EQ(server("start"), 0);
    EXPECT_TRUE(listed(true));
    EXPECT_GE(rig.list("cboInputSources").findText(QStringLiteral("What you hear: Speakers")), 0);
    EXPECT_TRUE(rig.messages.shown.empty()); // and no message said it again
}

namespace {

QStringList entries(QComboBox& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.itemText(i);
    return texts;
}

} // namespace

TEST(OptionsLive, ApplicationsComeAndGoInTheInputListWhileTheDialogIsOpen) {
    LiveOptions rig;
    QTemporaryDir dir;
    rig.choose("cboDevices", "Sine source at 440 Hz");
    QComboBox& inputs = rig.list("cboInputSources");
    EXPECT_TRUE(entries(inputs).contains("Microphone and what you hear: Speakers"));
    {
        test::NamedPlayer radio(dir.path(), "Radio", 700, 30);
        test::NamedPlayer other(dir.path(), "Other", 700, 30);
        radio.play();
        other.play();
        ASSERT_TRUE(runUntil([&] {
            return entries(inputs).contains("Application: Radio") &&
                   entries(inputs).contains("Application: Other");
        })) << qPrintable(entries(inputs).join(", "));
        rig.choose("cboInputSources", "Application: Radio");
        EXPECT_EQ(rig.app->state().RecSourceName, "Application: Radio");
    }
    // Both stopped: the one not chosen leaves the list, the chosen one stays, still chosen.
    ASSERT_TRUE(runUntil([&] { return !entries(inputs).contains("Application: Other"); }))
        << qPrintable(entries(inputs).join(", "));
    EXPECT_TRUE(entries(inputs).contains("Application: Radio"));
    EXPECT_EQ(inputs.currentText(), "Application: Radio");
    EXPECT_EQ(rig.app->state().RecSourceName, "Application: Radio");
}
