/*
 * Turns one snapshot of the server's sources and sinks into the device list. Monitors are gathered
 * first because each device's inputs begin with a copy of them. Slot 0 is held open from the start
 * and filled last with a renamed copy of the default device.
 */
#include "DeviceMap.h"

namespace sonvale::pulse {

namespace {

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

} // namespace

std::vector<DeviceEntry> buildDeviceMap(const ServerSnapshot& server) {
    std::vector<InputEntry> monitors;
    for (const SinkInfo& sink : server.sinks) {
        if (sink.monitorSource.empty())
            continue;
        monitors.push_back({QStringLiteral("What you hear: ") + text(sink.description),
                            InputEntry::Kind::Monitor,
                            sink.monitorSource,
                            {}});
    }

    std::vector<DeviceEntry> devices(1);
    for (const SourceInfo& source : server.sources) {
        if (source.isMonitor)
            continue;
        // With two monitors, the device's first own input is therefore number 3, counting from 1.
        DeviceEntry device{text(source.description), source.name, true, monitors};
        if (source.ports.empty()) {
            device.inputs.push_back(
                {text(source.description), InputEntry::Kind::Whole, source.name, {}});
        }
        for (const PortInfo& port : source.ports) {
            device.inputs.push_back(
                {text(port.description), InputEntry::Kind::Port, source.name, port.name});
        }
        devices.push_back(std::move(device));
    }
    if (devices.size() == 1) {
        if (monitors.empty())
            return {};
        devices.push_back(
            {QStringLiteral("Playback monitor"), monitors.front().source, true, monitors});
    }

    // Index 1 exists by now, since an empty list has already returned. It remains the choice when
    // no entry matches the server's default, such as a monitor skipped above.
    DeviceEntry fallback = devices[1];
    for (size_t i = 1; i < devices.size(); ++i) {
        if (devices[i].source == server.defaultSource) {
            fallback = devices[i];
            break;
        }
    }
    fallback.name = QStringLiteral("Default recording device");
    devices[0] = std::move(fallback);
    return devices;
}

} // namespace sonvale::pulse
