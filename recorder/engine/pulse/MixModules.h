#pragma once

#include "PulseConnection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sonvale::pulse {

// What the server needs to record a microphone together with an output: a null sink of the
// recorder's own, fed by two loopbacks (the microphone, the output's monitor), whose monitor
// is then recorded. The loopbacks resample adaptively, so two devices' clocks stay together
// however long the recording; each plays at half volume, so their sum never clips. The
// modules go with the object; those a recorder that was killed left behind are found by
// their name, which carries its process id.
class MixModules {
public:
    // Null when the server refuses a module (what was loaded is unloaded again).
    static std::unique_ptr<MixModules>
    create(PulseConnection& connection, const std::string& microphone, const std::string& monitor);
    ~MixModules();
    MixModules(const MixModules&) = delete;
    MixModules& operator=(const MixModules&) = delete;

    // The source to record: the null sink's monitor.
    const std::string& source() const { return m_source; }

    // Unloads the modules of recorders no longer running; returns how many.
    static int removeLeftovers(PulseConnection& connection);
    // Every module of this kind on the server, any recorder's (for tests).
    static std::vector<std::uint32_t> modulesOnServer(PulseConnection& connection);
    // Names begin with this, then the process id.
    static constexpr const char* kSinkPrefix = kOwnSinkPrefix;

    // The connection they were made on goes with them, after them.
    void keep(std::unique_ptr<PulseConnection> connection) { m_owned = std::move(connection); }
    // The server stopped answering: the modules are left to it, not waited for at the end.
    void giveUp() { m_connection.giveUp(); }

private:
    explicit MixModules(PulseConnection& connection) : m_connection(connection) {}
    bool load(const std::string& name, const std::string& arguments);

    // Declared first, so it is released after the modules are unloaded through it.
    std::unique_ptr<PulseConnection> m_owned;
    PulseConnection& m_connection;
    std::vector<std::uint32_t> m_modules; // loaded, in order; unloaded in reverse
    std::string m_source;
};

// The modules made on a thread of its own and a connection of their own, so the window's
// thread does not wait for the server's several answers. `made` runs on that thread once
// they are there or refused, unless the setup was given up before: ending it never waits;
// the thread then unloads what it made and ends by itself.
class MixSetup {
public:
    MixSetup(pa_usec_t answerTimeout, std::string microphone, std::string monitor,
             std::function<void()> made);
    ~MixSetup();
    MixSetup(const MixSetup&) = delete;
    MixSetup& operator=(const MixSetup&) = delete;

    // After `made`: the modules, null when the server refused them or did not answer in
    // time (then `timedOut`).
    struct Made {
        std::unique_ptr<MixModules> modules;
        bool timedOut = false;
    };
    Made take();

private:
    // Shared with the thread, which outlives the setup when it is given up.
    struct Shared {
        std::mutex mutex;
        bool givenUp = false;
        std::function<void()> made;
        Made result;
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

} // namespace sonvale::pulse
