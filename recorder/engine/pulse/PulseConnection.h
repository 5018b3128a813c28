#pragma once

#include "DeviceMap.h"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace sonvale::pulse {

// One connection to the sound server: a threaded main loop and a context, both released
// with the object. Calls from the UI thread take the loop's lock; the server's callbacks
// run on the loop's thread and only wake waiters.
class Deadline;

class PulseConnection {
public:
    // How long the server may take to answer one operation (a listing, a volume change, a
    // stream start) before it counts as frozen.
    static constexpr pa_usec_t kAnswerTimeout = 5 * PA_USEC_PER_SEC;

    // nullptr when no sound server answers; *timedOut tells whether it was there but silent.
    static std::unique_ptr<PulseConnection> connect(pa_usec_t answerTimeout = kAnswerTimeout,
                                                    bool* timedOut = nullptr);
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

    // One deadline for a whole operation of several waits: every wait made while a Chain is
    // alive shares its time, so a frozen server costs one deadline, not one per wait. It takes
    // the loop's lock only to set up and to end: a wait must hold the lock exactly once (the
    // wait gives up one level of it), so the caller takes the lock after making the chain.
    class Chain {
    public:
        explicit Chain(PulseConnection& connection);
        ~Chain();
        Chain(const Chain&) = delete;
        Chain& operator=(const Chain&) = delete;

    private:
        PulseConnection& m_connection;
        std::unique_ptr<Deadline> m_deadline; // only the outermost chain has one
    };

    // Ready, and never yet left without an answer. Takes no lock: the window's thread asks
    // while the loop's thread may be busy writing a recording.
    bool alive() const { return !m_timedOut.load() && m_ready.load(); }
    // A wait for the server ran out of time: this connection is given up, every later wait
    // on it fails at once.
    bool timedOut() const { return m_timedOut.load(); }
    // Called, on the waiting thread, the moment a wait runs out of time.
    std::function<void()> onTimeout;
    // On the window's thread, for an answer awaited without a wait (a stream's start) that
    // did not come in time: the connection is given up as after a wait that ran out.
    void giveUp() {
        if (!m_timedOut.exchange(true) && onTimeout)
            onTimeout();
    }
    pa_usec_t answerTimeout() const { return m_answerTimeout; }
    pa_context* context() { return m_context; }
    pa_threaded_mainloop* loop() { return m_loop; }
    // With the lock held: waits until the loop thread signals.
    void wait() { pa_threaded_mainloop_wait(m_loop); }
    void signal() { pa_threaded_mainloop_signal(m_loop, 0); }

    // With the lock held: waits for the operation to finish (or the server to go away).
    bool finish(pa_operation* operation);
    // With the lock held: makes a request the server answers with success or failure
    // (`ask(callback, userdata)` returns its operation) and waits for the answer.
    template <typename Ask> bool succeeds(Ask ask) {
        Success success{this};
        return finish(ask(&Success::answered, &success)) && success.ok;
    }
    // With the lock held: waits until a stream being connected is ready; false if it failed.
    bool waitUntilReady(pa_stream* stream);
    // With the lock held: waits until done() holds, the server goes away or the time is up;
    // whoever makes done() true signals the loop.
    bool waitUntil(const std::function<bool()>& done, pa_usec_t timeout);

    // Asks the server to report sources and outputs coming and going; `changed` runs on the
    // loop's thread (with its lock held) for each such event, so it must only hand the news on.
    // Replaces an earlier watch.
    bool watchDevices(std::function<void()> changed);

    // The server's lists. Asked afresh only when the server's news (or a change of our own)
    // came since the last listing: a listing taken in the background after each piece of news
    // usually answers without a wait.
    std::optional<ServerSnapshot> snapshot();
    // The latest listing when nothing has changed since; no wait.
    std::optional<ServerSnapshot> recentSnapshot() const;
    // A source as the latest listing has it, when nothing has changed since; no wait.
    std::optional<SourceInfo> recentSource(const std::string& source) const;
    // The latest listing holds, as far as the server's news tell (for tests).
    bool listingIsRecent() const;
    // Volume of a source as 0..PA_VOLUME_NORM (the loudest channel); nullopt if unknown.
    std::optional<pa_volume_t> sourceVolume(const std::string& source);
    // Waits for the server to read the channels and set the volume.
    bool setSourceVolume(const std::string& source, pa_volume_t volume);
    // Asked of the server without waiting for its answer. It answers a connection's requests
    // in order, so whatever is asked on this connection afterwards sees the change.
    void sendSourceVolume(const std::string& source, std::uint8_t channels, pa_volume_t volume);
    void sendSourcePort(const std::string& source, const std::string& port);

private:
    friend class Deadline;
    struct Success {
        PulseConnection* connection;
        bool ok = false;
        static void answered(pa_context*, int succeeded, void* self) {
            auto* success = static_cast<Success*>(self);
            success->ok = succeeded != 0;
            success->connection->signal();
        }
    };
    PulseConnection() = default;
    static void onContextState(pa_context* context, void* self);
    static void onServerEvent(pa_context* context, pa_subscription_event_type_t type,
                              std::uint32_t index, void* self);
    // With the lock held: waits until done() holds; false when the server went away or the
    // deadline (the chain's, or one of its own) expired.
    template <typename Done> bool waitFor(Done done, pa_usec_t ownTimeout);
    struct Listing;
    // On the loop's thread: lists the server again, unless a listing is already under way
    // (which then runs once more when it ends).
    void refreshInBackground();
    void listingAnswered(Listing* listing);
    void keepListing(const ServerSnapshot& snapshot, std::uint64_t asOf);
    // With m_recentMutex held: a listing is kept and no news came since it was asked for.
    bool recentLocked() const;

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_usec_t m_answerTimeout = kAnswerTimeout;
    Deadline* m_chainDeadline = nullptr;
    std::function<void()> m_devicesChanged; // called on the loop's thread
    std::atomic<bool> m_timedOut{false};
    std::atomic<bool> m_ready{false}; // the context's state, as the loop last saw it

    // What may have changed the lists or volumes: the server's news and our own requests.
    // A listing is recent while this count is what it was when the listing was asked for.
    std::atomic<std::uint64_t> m_changes{0};
    std::atomic<bool> m_watching{
        false}; // the server sends its news; without them no listing stays recent
    mutable std::mutex m_recentMutex;
    std::optional<ServerSnapshot> m_recent;
    std::uint64_t m_recentAsOf = 0;
    // The listing under way in the background, and what it waits for; the loop's lock.
    std::unique_ptr<Listing> m_background;
    bool m_listAgain = false;
    bool m_listsChangedPending = false;
};

// Keeps an object's connections to the server. Once the server has left a wait on any of
// them unanswered, none is used and no new one is tried for a while (twice the answer time),
// so a frozen server costs the program one deadline, not one for every call that follows.
// The keeper outlives the connections it makes.
class ConnectionKeeper {
public:
    // True when `connection` is usable, after making a new one if needed. The caller gives up
    // whatever it has on the old connection (its streams) before calling.
    bool ensure(std::unique_ptr<PulseConnection>& connection);
    void setAnswerTimeout(pa_usec_t timeout) { m_answerTimeout = timeout; }
    // How often the server left a wait of this keeper's connections unanswered.
    int timeouts() const { return m_timeouts; }

private:
    void noteTimeout();

    pa_usec_t m_answerTimeout = PulseConnection::kAnswerTimeout;
    std::int64_t m_quietUntil = 0; // monotonic microseconds
    int m_timeouts = 0;
};

} // namespace sonvale::pulse
