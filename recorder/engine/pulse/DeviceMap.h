#pragma once

// How the sound server's lists become the recorder's devices and input sources.
//
//  Device 0        "Default recording device": the server's default capture source.
//  Devices 1..N    the capture sources that are not monitors, in the server's order.
//                  With outputs but no capture source at all, one "Playback monitor"
//                  stands in, so what is played can still be recorded.
//  Input sources   counted from 1: first "What you hear: <output>" for every output (its
//                  monitor), then the device's own inputs: one per port, or one named after
//                  the source when it has no ports; then, for a device that is a capture
//                  source, "Microphone and what you hear: <output>" for every output; last
//                  "Application: <name>" for every application playing (and every one the
//                  recorder was asked to wait for), the same on every device. What comes and
//                  goes is listed last, so the places of the others stay put.

#include <QString>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace sonvale::pulse {

struct PortInfo {
    std::string name;
    std::string description;
};

struct SourceInfo {
    std::string name;
    std::string description;
    bool isMonitor = false;
    std::vector<PortInfo> ports;
    std::uint32_t volume = 0;  // the loudest channel's, 0..65536 (the server's full volume)
    std::uint8_t channels = 0; // of the volume; 0 when unknown
};

struct SinkInfo {
    std::string name;
    std::string description;
    std::string monitorSource;
    std::uint32_t index = UINT32_MAX;
};

// A stream playing on the server (a sink input).
struct PlayingStream {
    std::uint32_t index = 0;
    std::string application; // as the application names itself
    std::uint32_t sink = UINT32_MAX; // the output it plays on (its index)
    // Not an application's: a module's (a loopback), or the recorder's own player.
    bool ours = false;
    bool paused = false; // corked: it plays nothing for now
};

struct ServerSnapshot {
    std::vector<SourceInfo> sources;
    std::vector<SinkInfo> sinks;
    std::string defaultSource;
    std::vector<PlayingStream> playing;
};

struct InputEntry {
    enum class Kind { Monitor, Port, Whole, Application, MicrophoneAndOutput };
    QString name;
    Kind kind = Kind::Whole;
    // What capture reads; for an application the output it last played on (if any), for a
    // microphone with an output the microphone.
    std::string source;
    std::string port;        // for Kind::Port: the port made active
    std::string monitor;     // for Kind::MicrophoneAndOutput: the output's monitor
    std::string application; // for Kind::Application
};

inline const QString kApplicationPrefix = QStringLiteral("Application: ");
// The recorder's own null sink (recording a microphone with an output) is named this, then
// the process id; it is no output to list.
inline constexpr const char* kOwnSinkPrefix = "sonvale_mix_";

// The application an input named "Application: <name>" records; empty for other names.
std::string applicationOfInputName(const QString& name);
// The monitor of the output with this index; empty when there is none.
std::string monitorOf(const ServerSnapshot& server, std::uint32_t sink);
// The stream of `application` that plays now (the newest), if any.
const PlayingStream* playingStreamOf(const ServerSnapshot& server, const std::string& application);

struct DeviceEntry {
    QString name;
    std::string source;
    bool usable = true;
    std::vector<InputEntry> inputs;
};

// Entry 0 is the default device; empty when there is nothing to record from. `waitedFor`
// names applications listed even while they play nothing.
std::vector<DeviceEntry> buildDeviceMap(const ServerSnapshot& server,
                                        const std::vector<std::string>& waitedFor = {});

} // namespace sonvale::pulse
