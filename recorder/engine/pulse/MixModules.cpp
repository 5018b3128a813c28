#include "MixModules.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <optional>
#include <regex>
#include <thread>

#include <unistd.h>

namespace sonvale::pulse {

namespace {

// Latency of each loopback: both alike, so the microphone and the output stay aligned.
constexpr int kLoopbackLatencyMs = 100;
constexpr double kEachHalf = 0.5;

struct ModuleInfo {
    std::uint32_t index = 0;
    std::string name;
    std::string arguments;
};

struct IndexRequest {
    PulseConnection* connection;
    std::uint32_t index = PA_INVALID_INDEX;
};

struct ModulesRequest {
    PulseConnection* connection;
    std::vector<ModuleInfo> modules;
};

// With the lock held.
std::vector<ModuleInfo> listModules(PulseConnection& connection) {
    ModulesRequest request{&connection, {}};
    connection.finish(pa_context_get_module_info_list(
        connection.context(),
        [](pa_context*, const pa_module_info* info, int eol, void* userdata) {
            auto* r = static_cast<ModulesRequest*>(userdata);
            if (eol != 0) {
                r->connection->signal();
                return;
            }
            if (info)
                r->modules.push_back({info->index, info->name ? info->name : "",
                                      info->argument ? info->argument : ""});
        },
        &request));
    return request.modules;
}

bool unloadModule(PulseConnection& connection, std::uint32_t index) {
    return connection.succeeds([&](auto answered, void* success) {
        return pa_context_unload_module(connection.context(), index, answered, success);
    });
}

// The process id a module of ours names, if it is one.
std::optional<pid_t> ownerOf(const ModuleInfo& module) {
    static const std::regex kOurs(std::string("(sink|sink_name)=") + MixModules::kSinkPrefix +
                                  "([0-9]+)_");
    std::smatch match;
    if (!std::regex_search(module.arguments, match, kOurs))
        return std::nullopt;
    try {
        return static_cast<pid_t>(std::stol(match[2].str()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The process that made them still runs. (Should a process id be used again meanwhile, the
// modules go only after that process ends: better late than from under a running recorder.)
bool recorderRuns(pid_t pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// With the lock held: the server is PipeWire's PulseAudio service.
bool runsOnPipeWire(PulseConnection& connection) {
    struct Name {
        PulseConnection* connection;
        std::string server;
    } name{&connection, {}};
    connection.finish(pa_context_get_server_info(
        connection.context(),
        [](pa_context*, const pa_server_info* info, void* userdata) {
            auto* n = static_cast<Name*>(userdata);
            if (info && info->server_name)
                n->server = info->server_name;
            n->connection->signal();
        },
        &name));
    return name.server.find("PipeWire") != std::string::npos;
}

// A sink or source asked for by name: whether the server listed it.
struct Found {
    PulseConnection* connection;
    bool there = false;
    template <typename Info>
    static void listed(pa_context*, const Info* info, int eol, void* self) {
        auto* found = static_cast<Found*>(self);
        if (eol == 0 && info)
            found->there = true;
        if (eol != 0)
            found->connection->signal();
    }
};

// With the lock held: waits until the server lists the sink (or the source) of that name;
// false when it does not within a few seconds.
bool waitForDevice(PulseConnection& connection, const std::string& name, bool source) {
    constexpr int kTries = 150;
    constexpr pa_usec_t kPause = 20 * PA_USEC_PER_MSEC;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        Found found{&connection};
        pa_operation* asked =
            source ? pa_context_get_source_info_by_name(connection.context(), name.c_str(),
                                                        &Found::listed<pa_source_info>, &found)
                   : pa_context_get_sink_info_by_name(connection.context(), name.c_str(),
                                                      &Found::listed<pa_sink_info>, &found);
        if (!connection.finish(asked))
            return false;
        if (found.there)
            return true;
        connection.waitUntil([] { return false; }, kPause); // a pause, the loop running
    }
    return false;
}

} // namespace

bool MixModules::load(const std::string& name, const std::string& arguments) {
    IndexRequest request{&m_connection};
    const bool answered = m_connection.finish(pa_context_load_module(
        m_connection.context(), name.c_str(), arguments.c_str(),
        [](pa_context*, std::uint32_t index, void* userdata) {
            auto* r = static_cast<IndexRequest*>(userdata);
            r->index = index;
            r->connection->signal();
        },
        &request));
    if (!answered || request.index == PA_INVALID_INDEX)
        return false;
    m_modules.push_back(request.index);
    return true;
}

std::unique_ptr<MixModules> MixModules::create(PulseConnection& connection,
                                               const std::string& microphone,
                                               const std::string& monitor) {
    static std::atomic<int> made{0};
    std::unique_ptr<MixModules> mix(new MixModules(connection)); // private constructor
    const PulseConnection::Chain chain(connection);
    const PulseConnection::Lock lock(connection);
    const std::string sink = kSinkPrefix + std::to_string(getpid()) + "_" + std::to_string(++made);
    const std::string latency = " latency_msec=" + std::to_string(kLoopbackLatencyMs);
    // Source names come from the server's own list; one with a blank or a quote would change
    // the arguments, so it is refused.
    for (const std::string& name : {microphone, monitor}) {
        if (name.empty() || name.find_first_of(" \t\n'\"\\") != std::string::npos)
            return nullptr;
    }
    // PipeWire makes a loaded sink a moment after it answers: a loopback to a sink not there
    // yet would play into the default output (the microphone into the speakers), and a
    // capture of a monitor not there yet records nothing.
    if (!mix->load("module-null-sink",
                   "sink_name=" + sink + " sink_properties=device.description=sonvale-mix") ||
        !waitForDevice(connection, sink, false) ||
        !waitForDevice(connection, sink + ".monitor", true) ||
        !mix->load("module-loopback", "source=" + microphone + " sink=" + sink + latency +
                                          " source_dont_move=true sink_dont_move=true") ||
        !mix->load("module-loopback", "source=" + monitor + " sink=" + sink + latency +
                                          " source_dont_move=true sink_dont_move=true"))
        return nullptr;
    mix->m_source = sink + ".monitor";

    // Each loopback at half volume, so the sum of two loud inputs stays below full scale.
    struct Inputs {
        PulseConnection* connection;
        std::vector<std::pair<std::uint32_t, std::uint8_t>> found; // index, channels
        std::vector<std::uint32_t> modules;
    } inputs{&connection, {}, {mix->m_modules.begin() + 1, mix->m_modules.end()}};
    connection.finish(pa_context_get_sink_input_info_list(
        connection.context(),
        [](pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
            auto* r = static_cast<Inputs*>(userdata);
            if (eol != 0) {
                r->connection->signal();
                return;
            }
            if (info && std::find(r->modules.begin(), r->modules.end(), info->owner_module) !=
                            r->modules.end())
                r->found.emplace_back(info->index, info->volume.channels);
        },
        &inputs));
    for (const auto& [index, channels] : inputs.found) {
        pa_cvolume volume;
        pa_cvolume_set(&volume, channels, pa_sw_volume_from_linear(kEachHalf));
        connection.succeeds([&](auto answered, void* success) {
            return pa_context_set_sink_input_volume(connection.context(), index, &volume, answered,
                                                    success);
        });
    }
    // A new null sink of PulseAudio first mixes a block of two seconds ahead before the
    // loopbacks ask for less, and its monitor brings nothing until that time has passed: a
    // suspend and resume starts it afresh at the loopbacks' pace. PipeWire's starts at the
    // graph's pace, and a suspend there may leave a loopback unlinked.
    for (const int suspend :
         runsOnPipeWire(connection) ? std::vector<int>{} : std::vector<int>{1, 0}) {
        connection.succeeds([&](auto answered, void* success) {
            return pa_context_suspend_sink_by_name(connection.context(), sink.c_str(), suspend,
                                                   answered, success);
        });
    }
    return mix;
}

MixSetup::MixSetup(pa_usec_t answerTimeout, std::string microphone, std::string monitor,
                   std::function<void()> made) {
    m_shared->made = std::move(made);
    std::thread([shared = m_shared, answerTimeout, microphone = std::move(microphone),
                 monitor = std::move(monitor)] {
        bool timedOut = false;
        std::unique_ptr<PulseConnection> connection =
            PulseConnection::connect(answerTimeout, &timedOut);
        Made result;
        if (connection)
            result.modules = MixModules::create(*connection, microphone, monitor);
        result.timedOut = timedOut || (connection && connection->timedOut());
        if (result.modules)
            result.modules->keep(std::move(connection));
        {
            const std::lock_guard lock(shared->mutex);
            if (!shared->givenUp) {
                shared->result = std::move(result);
                shared->made(); // only posts: the lock is held a moment
                return;
            }
        }
        // Given up meanwhile: what was made goes here, on this thread.
    }).detach();
}

MixSetup::~MixSetup() {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->givenUp = true;
    m_shared->made = nullptr;
}

MixSetup::Made MixSetup::take() {
    const std::lock_guard lock(m_shared->mutex);
    return std::move(m_shared->result);
}

MixModules::~MixModules() {
    const PulseConnection::Chain chain(m_connection);
    const PulseConnection::Lock lock(m_connection);
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it)
        unloadModule(m_connection, *it);
}

int MixModules::removeLeftovers(PulseConnection& connection) {
    const PulseConnection::Chain chain(connection);
    const PulseConnection::Lock lock(connection);
    int removed = 0;
    // Loopbacks before their sink, as they were loaded the other way round.
    auto modules = listModules(connection);
    std::stable_sort(modules.begin(), modules.end(), [](const ModuleInfo& a, const ModuleInfo& b) {
        return (a.name == "module-loopback") > (b.name == "module-loopback");
    });
    for (const ModuleInfo& module : modules) {
        const auto owner = ownerOf(module);
        if (owner && !recorderRuns(*owner) && unloadModule(connection, module.index))
            ++removed;
    }
    return removed;
}

std::vector<std::uint32_t> MixModules::modulesOnServer(PulseConnection& connection) {
    const PulseConnection::Chain chain(connection);
    const PulseConnection::Lock lock(connection);
    std::vector<std::uint32_t> ours;
    for (const ModuleInfo& module : listModules(connection)) {
        if (ownerOf(module))
            ours.push_back(module.index);
    }
    return ours;
}

} // namespace sonvale::pulse
