/*
 * Turns one snapshot of the sound server into the recorder's list of devices, each with its
 * numbered inputs. buildDeviceMap first gathers the outputs, their monitors and the applications,
 * then puts these together with the ports of each capture source, and fills the default entry
 * last. The lookups above it work on the same snapshot and keep no state, so equal snapshots give
 * equal lists.
 */
#include "DeviceMap.h"

#include <algorithm>

namespace sonvale::pulse {

namespace {

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Applications in the order they began to play, each once, then those waited for.
std::vector<std::string> applicationsOf(const ServerSnapshot& server,
                                        const std::vector<std::string>& waitedFor) {
    std::vector<std::string> names;
    // Skips empty names and those already listed: with A, B, A playing and B, C waited for, the
    // result is A, B, C.
    auto add = [&names](const std::string& name) {
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    for (const PlayingStream& stream : server.playing) {
        if (!stream.ours)
            add(stream.application);
    }
    for (const std::string& name : waitedFor)
        add(name);
    return names;
}

// With a start position of 0, rfind can match only at the beginning, so this is a prefix test that
// doesn't search the rest of the name.
bool isOurs(const SinkInfo& sink) {
    return sink.name.rfind(kOwnSinkPrefix, 0) == 0;
}

} // namespace

std::string monitorOf(const ServerSnapshot& server, std::uint32_t sink) {
    for (const SinkInfo& info : server.sinks) {
        if (info.index == sink)
            return info.monitorSource;
    }
    return {};
}

// A name that is the bare prefix counts as no application, the same as one without the prefix.
std::string applicationOfInputName(const QString& name) {
    if (!name.startsWith(kApplicationPrefix) || name.size() == kApplicationPrefix.size())
        return {};
    return name.mid(kApplicationPrefix.size()).toStdString();
}

// The highest index counts as the newest. The pointer leads into server.playing, so it holds only
// while the snapshot lives and that list is unchanged.
const PlayingStream* playingStreamOf(const ServerSnapshot& server, const std::string& application) {
    const PlayingStream* newest = nullptr;
    for (const PlayingStream& stream : server.playing) {
        if (!stream.ours && stream.application == application &&
            (!newest || stream.index > newest->index))
            newest = &stream;
    }
    return newest;
}

std::vector<DeviceEntry> buildDeviceMap(const ServerSnapshot& server,
                                        const std::vector<std::string>& waitedFor) {
    // The outputs whose sound can be recorded.
    std::vector<const SinkInfo*> outputs;
    for (const SinkInfo& sink : server.sinks) {
        if (!sink.monitorSource.empty() && !isOurs(sink))
            outputs.push_back(&sink);
    }
    std::vector<InputEntry> monitors;
    for (const SinkInfo* output : outputs) {
        monitors.push_back({QStringLiteral("What you hear: ") + text(output->description),
                            InputEntry::Kind::Monitor,
                            output->monitorSource,
                            {},
                            {},
                            {}});
    }
    std::vector<InputEntry> applications;
    for (const std::string& application : applicationsOf(server, waitedFor)) {
        const PlayingStream* stream = playingStreamOf(server, application);
        // Its volume is that of the output's monitor it plays on; while it plays nothing,
        // the first output's.
        std::string monitor = stream ? monitorOf(server, stream->sink) : std::string();
        // Also reached when the stream's sink is not in the snapshot or has no monitor; with no
        // outputs at all the source stays empty.
        if (monitor.empty() && !monitors.empty())
            monitor = monitors.front().source;
        applications.push_back({kApplicationPrefix + text(application),
                                InputEntry::Kind::Application,
                                monitor,
                                {},
                                {},
                                application});
    }
    const auto withApplications = [&applications](std::vector<InputEntry> inputs) {
        inputs.insert(inputs.end(), applications.begin(), applications.end());
        return inputs;
    };

    // Entry 0 is held free for the default device, so a size of 1 further down means that no
    // capture source was found.
    std::vector<DeviceEntry> devices(1);
    for (const SourceInfo& source : server.sources) {
        if (source.isMonitor)
            continue;
        // Starting from a copy of the monitors gives them the same places on every device. With
        // two outputs, two ports and one application, inputs 1-2 are monitors, 3-4 ports, 5-6
        // microphone mixes and 7 the application.
        DeviceEntry device{text(source.description), source.name, true, monitors};
        if (source.ports.empty()) {
            device.inputs.push_back(
                {text(source.description), InputEntry::Kind::Whole, source.name, {}, {}, {}});
        }
        for (const PortInfo& port : source.ports) {
            device.inputs.push_back(
                {text(port.description), InputEntry::Kind::Port, source.name, port.name, {}, {}});
        }
        for (const SinkInfo* output : outputs) {
            device.inputs.push_back(
                {QStringLiteral("Microphone and what you hear: ") + text(output->description),
                 InputEntry::Kind::MicrophoneAndOutput,
                 source.name,
                 {},
                 output->monitorSource,
                 {}});
        }
        device.inputs = withApplications(std::move(device.inputs));
        devices.push_back(std::move(device));
    }
    if (devices.size() == 1) {
        // Without outputs too, the list is empty even if applications are waited for.
        if (monitors.empty())
            return {};
        devices.push_back({QStringLiteral("Playback monitor"), monitors.front().source, true,
                           withApplications(monitors)});
    }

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
