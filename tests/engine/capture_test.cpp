// The engine's pure parts: how the server's lists become devices, and the capture gate.

#include "AudioCheck.h"
#include "engine/capture/CaptureGate.h"
#include "engine/capture/SampleRing.h"
#include "engine/pulse/DeviceMap.h"

#include <gtest/gtest.h>

using namespace sonvale;
using namespace sonvale::pulse;
using namespace sonvale::capture;

namespace {

QStringList inputNames(const DeviceEntry& device) {
    QStringList names;
    for (const InputEntry& input : device.inputs)
        names << input.name;
    return names;
}

// The third field names the sink's monitor source; the last is the index by which a playing stream
// says where it plays. A stream with index 1 is on kHdmi, so it is read through hdmi.monitor.
const SinkInfo kSpeakers{"speakers", "Speakers", "speakers.monitor", 0};
const SinkInfo kHdmi{"hdmi", "HDMI Output", "hdmi.monitor", 1};
// The recorder's own null sink, while it records a microphone with an output.
const SinkInfo kOwnMix{"sonvale_mix_4242_1", "sonvale-mix", "sonvale_mix_4242_1.monitor", 7};
const SourceInfo kSpeakersMonitor{"speakers.monitor", "Monitor of Speakers", true, {}};
const SourceInfo kCardWithPorts{
    "alsa_input.pci",
    "Built-in Audio Analog Stereo",
    false,
    {{"analog-input-mic", "Microphone"}, {"analog-input-linein", "Line In"}}};
// Without ports the source still has to offer an input, and its own description serves as that
// input's name.
const SourceInfo kSine{"sine", "Sine source at 440 Hz", false, {}};
const SourceInfo kUsb{"alsa_input.usb", "USB Headset", false, {{"mono-fallback", "Mono"}}};

ServerSnapshot server(std::vector<SourceInfo> sources, std::vector<SinkInfo> sinks,
                      std::string defaultSource, std::vector<PlayingStream> playing = {}) {
    return {std::move(sources), std::move(sinks), std::move(defaultSource), std::move(playing)};
}

const QString kMixSpeakers = "Microphone and what you hear: Speakers";

} // namespace

TEST(DeviceMap, ServerListsBecomeDevicesAndInputSources) {
    struct Case {
        const char* label;
        ServerSnapshot server;
        QStringList deviceNames;         // entry 0 first
        // Needs a row for each entry of deviceNames: the loop below takes c.inputs[i] without a
        // bounds check of its own.
        std::vector<QStringList> inputs; // per device, entry 0 first
    };
    // The rows share one order: monitors, the card's ports or description, a mix per output, then
    // applications. Entry 0 repeats the list of the card it stands for, so with alsa_input.usb as
    // the default it offers Mono. In the last case streams 11 and 13 give a single Firefox, and
    // Rhythmbox is listed although the snapshot has no sink with its index 1.
    const Case cases[] = {
        {"card with ports",
         server({kSpeakersMonitor, kCardWithPorts}, {kSpeakers}, "alsa_input.pci"),
         {"Default recording device", "Built-in Audio Analog Stereo"},
         {{"What you hear: Speakers", "Microphone", "Line In", kMixSpeakers},
          {"What you hear: Speakers", "Microphone", "Line In", kMixSpeakers}}},
        {"source without ports, two outputs",
         server({kSpeakersMonitor, kSine}, {kSpeakers, kHdmi}, "sine"),
         {"Default recording device", "Sine source at 440 Hz"},
         {{"What you hear: Speakers", "What you hear: HDMI Output", "Sine source at 440 Hz",
           kMixSpeakers, "Microphone and what you hear: HDMI Output"},
          {"What you hear: Speakers", "What you hear: HDMI Output", "Sine source at 440 Hz",
           kMixSpeakers, "Microphone and what you hear: HDMI Output"}}},
        {"no inputs at all: the playback monitor stands in, with no microphone to add",
         server({kSpeakersMonitor}, {kSpeakers}, "speakers.monitor"),
         {"Default recording device", "Playback monitor"},
         {{"What you hear: Speakers"}, {"What you hear: Speakers"}}},
        {"USB headset plugged in, made the default",
         server({kSpeakersMonitor, kCardWithPorts, kUsb}, {kSpeakers}, "alsa_input.usb"),
         {"Default recording device", "Built-in Audio Analog Stereo", "USB Headset"},
         {{"What you hear: Speakers", "Mono", kMixSpeakers},
          {"What you hear: Speakers", "Microphone", "Line In", kMixSpeakers},
          {"What you hear: Speakers", "Mono", kMixSpeakers}}},
        {"default source is a monitor: the first card stands for it",
         server({kSpeakersMonitor, kSine}, {kSpeakers}, "speakers.monitor"),
         {"Default recording device", "Sine source at 440 Hz"},
         {{"What you hear: Speakers", "Sine source at 440 Hz", kMixSpeakers},
          {"What you hear: Speakers", "Sine source at 440 Hz", kMixSpeakers}}},
        {"default source matches no card of two: the first card stands for it",
         server({kSpeakersMonitor, kCardWithPorts, kUsb}, {kSpeakers}, "gone.source"),
         {"Default recording device", "Built-in Audio Analog Stereo", "USB Headset"},
         {{"What you hear: Speakers", "Microphone", "Line In", kMixSpeakers},
          {"What you hear: Speakers", "Microphone", "Line In", kMixSpeakers},
          {"What you hear: Speakers", "Mono", kMixSpeakers}}},
        {"applications playing, each once and last, the recorder's own null sink and streams "
         "left out",
         server({kSpeakersMonitor, kSine}, {kSpeakers, kOwnMix}, "sine",
                {{11, "Firefox", 0, false},
                 {12, "Rhythmbox", 1, false},
                 {13, "Firefox", 0, false},
                 {14, "", 7, true},
                 {15, "sonvale", 0, true}}),
         {"Default recording device", "Sine source at 440 Hz"},
         {{"What you hear: Speakers", "Sine source at 440 Hz", kMixSpeakers, "Application: Firefox",
           "Application: Rhythmbox"},
          {"What you hear: Speakers", "Sine source at 440 Hz", kMixSpeakers, "Application: Firefox",
           "Application: Rhythmbox"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto devices = buildDeviceMap(c.server);
        ASSERT_EQ(devices.size(), static_cast<size_t>(c.deviceNames.size()));
        for (size_t i = 0; i < devices.size(); ++i) {
            EXPECT_EQ(devices[i].name, c.deviceNames[static_cast<qsizetype>(i)]);
            EXPECT_EQ(inputNames(devices[i]), c.inputs[i]);
        }
    }
    // An empty snapshot gives an empty map, without even the default entry, so a caller cannot
    // count on entry 0 being there.
    EXPECT_TRUE(buildDeviceMap({}).empty());
}

// Firefox is both playing and in the second argument, the names waited for, and is still listed
// once; Rhythmbox is only waited for and comes after it.
TEST(DeviceMap, InputsSayWhatCaptureReadsAndWhichPortToSet) {
    const auto devices =
        buildDeviceMap(server({kSpeakersMonitor, kCardWithPorts}, {kSpeakers, kHdmi},
                              "alsa_input.pci", {{21, "Firefox", 1, false}}),
                       {"Rhythmbox", "Firefox"});
    const auto& inputs = devices[1].inputs;
    ASSERT_EQ(inputNames(devices[1]),
              (QStringList{"What you hear: Speakers", "What you hear: HDMI Output", "Microphone",
                           "Line In", kMixSpeakers, "Microphone and what you hear: HDMI Output",
                           "Application: Firefox", "Application: Rhythmbox"}));
    EXPECT_EQ(inputs[0].kind, InputEntry::Kind::Monitor);
    EXPECT_EQ(inputs[0].source, "speakers.monitor");
    EXPECT_EQ(inputs[3].kind, InputEntry::Kind::Port);
    // A port entry reads from the card itself, and the card has one source for both of its ports,
    // so the port name is what tells Line In from Microphone.
    EXPECT_EQ(inputs[3].source, "alsa_input.pci");
    EXPECT_EQ(inputs[3].port, "analog-input-linein");
    // The microphone with an output: both named for what capture mixes.
    EXPECT_EQ(inputs[5].kind, InputEntry::Kind::MicrophoneAndOutput);
    EXPECT_EQ(inputs[5].source, "alsa_input.pci");
    EXPECT_EQ(inputs[5].monitor, "hdmi.monitor");
    // An application: its volume is its output's monitor; one that plays nothing yet (listed
    // because it is waited for) has the first output's.
    EXPECT_EQ(inputs[6].kind, InputEntry::Kind::Application);
    EXPECT_EQ(inputs[6].application, "Firefox");
    // The stream's sink index is 1, which is kHdmi, so that monitor is expected rather than the
    // first output's.
    EXPECT_EQ(inputs[6].source, "hdmi.monitor");
    EXPECT_EQ(inputs[7].application, "Rhythmbox");
    EXPECT_EQ(inputs[7].source, "speakers.monitor");
}

TEST(DeviceMap, AnApplicationIsRecordedFromItsNewestStreamAndKnownByItsInputName) {
    const auto playing =
        server({kSpeakersMonitor}, {kSpeakers}, "",
               {{30, "mpv", 0, false}, {31, "mpv", 0, false}, {32, "mpv", 0, true}});
    ASSERT_NE(playingStreamOf(playing, "mpv"), nullptr);
    // Stream 32 is flagged as the recorder's own and passed over, which leaves 30 and 31, and the
    // later one wins.
    EXPECT_EQ(playingStreamOf(playing, "mpv")->index, 31u);
    EXPECT_EQ(playingStreamOf(playing, "vlc"), nullptr);
    EXPECT_EQ(applicationOfInputName("Application: mpv"), "mpv");
    // A prefix with no name after it gives the same empty result as an input that is no
    // application, so one check for empty covers both.
    EXPECT_EQ(applicationOfInputName("Application: "), "");
    EXPECT_EQ(applicationOfInputName("What you hear: Speakers"), "");
}

namespace {

// Receives what the gate lets through. Pieces are appended in the order they arrive, and the total
// counts samples over all channels, not frames.
struct Collected {
    SampleBlock samples;
    void operator()(const std::int16_t* data, std::size_t count) {
        samples.insert(samples.end(), data, data + count);
    }
};

// Feeds 10 ms chunks of a signal whose level (in dBFS, or silence) follows the script.
void feed(CaptureGate& gate, Collected& out, double dBFS, int chunks, int channels = 1,
          int rate = 1000) {
    // Digital silence needs its own case, since a power of ten does not reach zero; otherwise -20
    // dBFS becomes an amplitude of 0.1.
    const double amplitude = dBFS <= -200 ? 0.0 : std::pow(10.0, dBFS / 20.0);
    for (int i = 0; i < chunks; ++i) {
        // The last argument moves the tone on by a chunk each time, so it runs on without a jump.
        // At 1000 Hz a chunk is 10 frames, one full period of the 100 Hz tone, so the chunks have
        // equal peaks.
        const SampleBlock chunk =
            test::sine(100, rate, channels, rate / 100, amplitude, i * rate / 100);
        gate.process(chunk.data(), chunk.size(), out);
    }
}

} // namespace

TEST(CaptureGate, HoldsAfterTheReleaseTimeAndResumesWithPreroll) {
    // The release time is time, not samples: in stereo it takes as many frames as in mono.
    for (const int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        // Turns frames into samples, the unit of out.samples.size(): 50 frames are 100 samples in
        // stereo.
        const auto frames = [channels](std::size_t n) { return n * channels; };
        CaptureGate gate;
        gate.prepare(1000, channels, 50); // 1 kHz: 10 frames per chunk, 50 frames of pre-roll
        gate.setActivation(true);
        gate.setAttackDb(-30);
        gate.setReleaseDb(-40);
        gate.setReleaseMs(100);
        Collected out;
        feed(gate, out, -10, 5, channels); // sound: delivered
        EXPECT_EQ(out.samples.size(), frames(50));
        // Nine chunks of 10 frames bring the total from 50 to 140 and stay one chunk short of the
        // release time.
        feed(gate, out, -200, 9, channels); // 90 ms of silence: still delivered
        EXPECT_EQ(out.samples.size(), frames(140));
        EXPECT_FALSE(gate.held());
        feed(gate, out, -200, 1, channels); // the 100th ms: delivered, then capture holds
        EXPECT_TRUE(gate.held());
        EXPECT_EQ(out.samples.size(), frames(150));
        // These 20 chunks and the next three go no further than the pre-roll, which keeps the
        // newest 50 frames: two silent chunks and the three at -35 dBFS.
        feed(gate, out, -200, 20, channels); // held: nothing comes out
        feed(gate, out, -35, 3, channels);   // above release, below attack: still held
        EXPECT_EQ(out.samples.size(), frames(150));
        feed(gate, out, -20, 1, channels); // attack: the last 50 frames held back, then the chunk
        EXPECT_FALSE(gate.held());
        EXPECT_EQ(out.samples.size(), frames(150 + 50 + 10));

        gate.setActivation(false); // off: everything passes
        // Silence three times as long as the release time goes through whole, 300 frames on top of
        // the 210 already out; an active gate would have held after 100.
        feed(gate, out, -200, 30, channels);
        EXPECT_EQ(out.samples.size(), frames(210 + 300));
    }
}

TEST(CaptureGate, ThePrerollIsTheSoundJustBeforeTheAttackInOrder) {
    // Each frame carries its number (both channels, the right one negated), quiet enough to
    // hold capture; then one loud chunk. What comes out is the last 50 ms held, frame by
    // frame and in order, and then the loud chunk: in stereo as in mono.
    for (const int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        CaptureGate gate;
        gate.setActivation(true);
        gate.setAttackDb(-30);
        gate.setReleaseDb(-40);
        gate.setReleaseMs(100);
        // The order matters: with activation on before prepare, the gate starts held. Had it
        // started open, the first 100 ms of quiet frames would have come out and the check for
        // empty output would fail.
        gate.prepare(1000, channels, 50); // starts held: 50 frames of pre-roll
        Collected out;
        std::vector<std::int16_t> chunk;
        // The numbers reach 200, about -44 dBFS, which stays under the release level of -40. A
        // chunk goes in after each tenth frame.
        for (int frame = 1; frame <= 200; ++frame) {
            chunk.push_back(static_cast<std::int16_t>(frame));
            if (channels == 2)
                chunk.push_back(static_cast<std::int16_t>(-frame));
            if (frame % 10 == 0) {
                gate.process(chunk.data(), chunk.size(), out);
                chunk.clear();
            }
        }
        EXPECT_TRUE(out.samples.empty());
        const std::vector<std::int16_t> loud(static_cast<std::size_t>(10 * channels), 20000);
        gate.process(loud.data(), loud.size(), out);

        SampleBlock expected;
        // Of the 200 quiet frames fed, the 50 kept are numbers 151 to 200; the older 150 are gone.
        for (int frame = 151; frame <= 200; ++frame) {
            expected.push_back(static_cast<std::int16_t>(frame));
            if (channels == 2)
                expected.push_back(static_cast<std::int16_t>(-frame));
        }
        expected.insert(expected.end(), loud.begin(), loud.end());
        EXPECT_EQ(out.samples, expected);
    }
}

// The scale is roughly 91 plus the level in dBFS: 9213 lies 11 dB below full scale and gives 80. A
// peak of 0 has no logarithm and needs a value of its own.
TEST(CaptureGate, LevelsArePeaksOnTheMeterScale) {
    EXPECT_EQ(CaptureGate::levelFromPeak(0), 0);
    EXPECT_EQ(CaptureGate::levelFromPeak(32767), 91);
    EXPECT_EQ(CaptureGate::levelFromPeak(9213), 80); // -11 dBFS
    EXPECT_EQ(CaptureGate::levelFromPeak(1), 1);     // -90.3 dBFS
    CaptureGate gate;
    gate.prepare(1000, 2, 0);
    // Interleaved, so the left channel holds 100 and -50 and the right -9213 and 2000. The right
    // one's peak is negative, which shows that the size of a sample counts, not its sign.
    const std::int16_t stereo[] = {100, -9213, -50, 2000};
    Collected out;
    gate.process(stereo, 4, out);
    EXPECT_EQ(gate.takeLevel(0), CaptureGate::levelFromPeak(100));
    EXPECT_EQ(gate.takeLevel(1), 80);
    EXPECT_EQ(gate.takeLevel(1), 0); // taken
}

TEST(SampleRing, KeepsOrderAndRefusesWhatDoesNotFit) {
    SampleRing ring;
    ring.reset(8);
    const std::int16_t in[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(ring.push(in, 6), 6u);
    std::int16_t out[10] = {};
    EXPECT_EQ(ring.pop(out, 4), 4u);
    // Two samples, 5 and 6, remain after the pop, so six of the eight places are free. This push
    // fills four, and the next is cut to the last two, taking 1 and 2. The full capacity of eight
    // can be used.
    EXPECT_EQ(ring.push(in + 6, 4), 4u); // wraps around
    EXPECT_EQ(ring.push(in, 10), 2u);    // only two places left
    EXPECT_EQ(ring.available(), 8u);
    EXPECT_EQ(ring.pop(out, 10), 8u);
    const std::int16_t expected[] = {5, 6, 7, 8, 9, 10, 1, 2};
    EXPECT_TRUE(std::equal(expected, expected + 8, out));
}
