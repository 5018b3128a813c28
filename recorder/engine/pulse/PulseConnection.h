#pragma once

#include "DeviceMap.h"

#include <pulse/pulseaudio.h>

#include <functional>
#include <memory>
#include <optional>

namespace sonvale::pulse {

// One connection to the sound server: a threaded main loop and a context, both released
// with the object. Calls from the UI thread take the loop's lock; the server's callbacks
// run on the loop's thread and only wake waiters.
class PulseConnection {
public:
    // nullptr when no sound server answers.
    static std::unique_ptr<PulseConnection> connect();
    // How long any wait for the server lasts before giving up (5 s; tests shorten it).
    static void setAnswerTimeout(pa_usec_t timeout);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    class Lock {
    public:
        explicit Lock(PulseConnection& connection) : m_loop(connection.m_loop) {
            pa_threaded_mainloop_lock(m_loop);
        }
        ~Lock() { pa_threaded_mainloop_unlock(m_loop); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* m_loop;
    };

    bool alive();
    pa_context* context() { return m_context; }
    pa_threaded_mainloop* loop() { return m_loop; }
    // With the lock held: waits until the loop thread signals.
    void wait() { pa_threaded_mainloop_wait(m_loop); }
    void signal() { pa_threaded_mainloop_signal(m_loop, 0); }

    // With the lock held: waits for the operation to finish (or the server to go away).
    bool finish(pa_operation* operation);
    // With the lock held: waits until a stream being connected is ready; false if it failed.
    bool waitUntilReady(pa_stream* stream);
    // With the lock held: waits until done() holds, the server goes away or the time is up;
    // whoever makes done() true signals the loop.
    bool waitUntil(const std::function<bool()>& done, pa_usec_t timeout);

    std::optional<ServerSnapshot> snapshot();
    bool setSourcePort(const std::string& source, const std::string& port);
    // Volume of a source as 0..PA_VOLUME_NORM (the loudest channel); nullopt if unknown.
    std::optional<pa_volume_t> sourceVolume(const std::string& source);
    bool setSourceVolume(const std::string& source, pa_volume_t volume);

private:
    PulseConnection() = default;
    static void onContextState(pa_context* context, void* self);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
};

} // namespace sonvale::pulse
