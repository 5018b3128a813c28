#pragma once

// How the sound server's lists become the recorder's devices and input sources.
//
//  Device 0        "Default recording device": the server's default capture source.
//  Devices 1..N    the capture sources that are not monitors, in the server's order.
//                  With outputs but no capture source at all, one "Playback monitor"
//                  stands in, so what is played can still be recorded.
//  Input sources   counted from 1: first "What you hear: <output>" for every output (its
//                  monitor), then the device's own inputs: one per port, or one named after
//                  the source when it has no ports.

#include <QString>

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
};

struct ServerSnapshot {
    std::vector<SourceInfo> sources;
    std::vector<SinkInfo> sinks;
    std::string defaultSource;
};

struct InputEntry {
    enum class Kind { Monitor, Port, Whole };
    QString name;
    Kind kind = Kind::Whole;
    std::string source; // what capture reads
    std::string port;   // for Kind::Port: the port made active
};

struct DeviceEntry {
    QString name;
    std::string source;
    bool usable = true;
    std::vector<InputEntry> inputs;
};

// Entry 0 is the default device; empty when there is nothing to record from.
std::vector<DeviceEntry> buildDeviceMap(const ServerSnapshot& server);

} // namespace sonvale::pulse
