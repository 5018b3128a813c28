/*
 * Talks to the sound server on a threaded main loop: connects, lists sources, outputs and playing
 * streams, and sets ports and volumes. Callers hold the loop's lock and sleep in a wait; callbacks
 * on the loop's thread store the answer and signal them awake. Server events raise a change count
 * and start a listing in the background, and a finished listing is kept with the count it was
 * begun at, so it is reused only while that count still stands. A wait that runs out marks the
 * connection as timed out, later waits on it fail at once, and the keeper then holds off for a
 * while before anyone asks again.
 */
#include "PulseConnection.h"

#include <pulse/rtclock.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include <unistd.h>

namespace sonvale::pulse {

// Wakes the waiting thread once the time is up. Made and released with the loop's lock held.
class Deadline {
public:
    // The event is given the address of m_state, so a Deadline has to stay where it was built for
    // as long as the event exists. The timeout is in microseconds, counted from now on the server
    // library's monotonic clock.
    Deadline(PulseConnection& connection, pa_usec_t timeout)
        : m_state{&connection}, m_api(pa_threaded_mainloop_get_api(connection.loop())) {
        m_event = pa_context_rttime_new(connection.context(), pa_rtclock_now() + timeout,
                                        &Deadline::fire, &m_state);
    }
    ~Deadline() {
        // Freed under the lock, so the loop's thread cannot be inside fire while the state it
        // writes to goes away.
        if (m_event)
            m_api->time_free(m_event);
    }
    // A copy would free the same event twice, and the event would still point at the first
    // object's state.
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    // A plain bool is enough: fire writes it on the loop's thread, which holds the lock while it
    // dispatches, and the waiting thread reads it with the lock held.
    bool expired() const { return m_state.expired; }

private:
    struct State {
        PulseConnection* connection;
        bool expired = false;
    };
    static void fire(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
        auto* state = static_cast<State*>(userdata);
        state->expired = true;
        state->connection->signal();
    }

    State m_state;
    pa_mainloop_api* m_api;
    pa_time_event* m_event = nullptr;
};

namespace {

// Lives on the stack of the method that asks, and is filled by the callback. When the source is
// unknown or no answer comes, volume stays empty and channels stays 0, which is how the caller
// sees the failure.
struct VolumeRequest {
    PulseConnection* connection;
    std::optional<pa_volume_t> volume;
    std::uint8_t channels = 0;
};

// A missing list or key gives an empty string; building a std::string from the null pointer would
// be undefined.
std::string property(const pa_proplist* properties, const char* key) {
    const char* value = properties ? pa_proplist_gets(properties, key) : nullptr;
    return value ? value : "";
}

PlayingStream playingStream(const pa_sink_input_info& info) {
    PlayingStream stream;
    stream.index = info.index;
    stream.sink = info.sink;
    stream.application = property(info.proplist, PA_PROP_APPLICATION_NAME);
    // Streams that give no application name are listed under their program's file name. One with
    // neither is marked as ours further down, since there is no name to list it under.
    if (stream.application.empty())
        stream.application = property(info.proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
    stream.paused = info.corked != 0;
    // A stream of no client is a module's (a loopback), no application's; nor is the recorder's own
    // player, which would record itself.
    const std::string process = property(info.proplist, PA_PROP_APPLICATION_PROCESS_ID);
    stream.ours = info.client == PA_INVALID_INDEX || stream.application.empty() ||
                  process == std::to_string(getpid());
    return stream;
}

} // namespace

// Gives all waits made during its life one common deadline, so a method with two round trips takes
// one answer timeout at most, not two. A Chain opened inside another finds m_chainDeadline set,
// makes nothing, and leaves the outer deadline in force.
PulseConnection::Chain::Chain(PulseConnection& connection) : m_connection(connection) {
    const Lock lock(connection);
    if (!connection.m_chainDeadline) {
        m_deadline = std::make_unique<Deadline>(connection, connection.m_answerTimeout);
        connection.m_chainDeadline = m_deadline.get();
    }
}

PulseConnection::Chain::~Chain() {
    // Only the Chain that made the deadline clears it; an inner one would otherwise end the outer
    // one's limit early. The lock is taken again here because callers declare their Lock after the
    // Chain, so theirs is already released.
    if (!m_deadline)
        return;
    const Lock lock(m_connection);
    m_connection.m_chainDeadline = nullptr;
    m_deadline.reset();
}

// Needs the loop's lock, which wait gives up while sleeping so that callbacks can run. False means
// the time ran out, the context is no longer ready, or an earlier wait had already timed out.
template <typename Done> bool PulseConnection::waitFor(Done done, pa_usec_t ownTimeout) {
    if (m_timedOut)
        return false;
    std::optional<Deadline> own;
    if (!m_chainDeadline)
        own.emplace(*this, ownTimeout);
    const Deadline& deadline = m_chainDeadline ? *m_chainDeadline : *own;
    // The condition is tested before the deadline, so an answer that arrived together with the
    // timeout still counts. Signals are shared by all waits on this loop, so each wake-up tests
    // everything anew.
    while (!done()) {
        if (pa_context_get_state(m_context) != PA_CONTEXT_READY)
            return false;
        if (deadline.expired()) {
            // Stays set for this connection: the next waitFor or waitUntil returns false without
            // sleeping, so a frozen server costs the caller one timeout and not one per request.
            m_timedOut = true;
            if (onTimeout)
                onTimeout();
            return false;
        }
        wait();
    }
    return true;
}

// Returns null on any failure; the destructor copes with a half-built connection, whose loop or
// context may still be null. timedOut is set to true only when the server gave no answer in time,
// which tells that apart from a refusal.
std::unique_ptr<PulseConnection> PulseConnection::connect(pa_usec_t answerTimeout, bool* timedOut) {
    if (timedOut)
        *timedOut = false;
    std::unique_ptr<PulseConnection> connection(new PulseConnection()); // private constructor
    connection->m_answerTimeout = answerTimeout;
    connection->m_loop = pa_threaded_mainloop_new();
    if (!connection->m_loop)
        return nullptr;
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "sonvale");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "audio-input-microphone");
    connection->m_context = pa_context_new_with_proplist(
        pa_threaded_mainloop_get_api(connection->m_loop), "sonvale", properties);
    pa_proplist_free(properties);
    if (!connection->m_context)
        return nullptr;
    pa_context_set_state_callback(connection->m_context, &PulseConnection::onContextState,
                                  connection.get());
    // Without autospawn, a server that is not running makes the attempt fail instead of being
    // started by it.
    if (pa_context_connect(connection->m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return nullptr;
    if (pa_threaded_mainloop_start(connection->m_loop) < 0)
        return nullptr;
    Lock lock(*connection);
    // Declared after the lock, and both after the connection: on an early return the deadline is
    // freed under the lock, then the lock is released, and only then does the destructor stop the
    // loop, which must not happen with the lock held.
    const Deadline deadline(*connection, answerTimeout);
    // waitFor cannot be used here, because it gives up on any context that is not ready yet, and
    // connecting passes through several such states.
    while (true) {
        const pa_context_state_t state = pa_context_get_state(connection->m_context);
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state))
            return nullptr;
        if (deadline.expired()) {
            if (timedOut)
                *timedOut = true;
            return nullptr;
        }
        connection->wait();
    }
    return connection;
}

PulseConnection::~PulseConnection() {
    // Requests sent without waiting for their answer (a volume set just before the end, say)
    // reach the server before the connection goes; a server that does not answer is not
    // waited for long.
    if (m_loop && m_context && !m_timedOut) {
        const Lock lock(*this);
        if (pa_context_get_state(m_context) == PA_CONTEXT_READY) {
            if (pa_operation* drained = pa_context_drain(
                    m_context,
                    [](pa_context*, void* self) { static_cast<PulseConnection*>(self)->signal(); },
                    this)) {
                constexpr pa_usec_t kLongestDrain = 500 * PA_USEC_PER_MSEC;
                // The shorter of the two limits holds: an answer timeout of 200 ms waits 200 ms,
                // one of 3 s waits 500 ms. waitUntil leaves the timeout mark and the keeper's
                // count alone.
                waitUntil([&] { return pa_operation_get_state(drained) != PA_OPERATION_RUNNING; },
                          std::min(m_answerTimeout, kLongestDrain));
                pa_operation_unref(drained);
            }
        }
    }
    // Joins the loop's thread, so the lock must be free by now. From here on no callback runs, and
    // the rest is taken down without locking.
    if (m_loop)
        pa_threaded_mainloop_stop(m_loop);
    m_background.reset(); // its requests cancelled while the context is still there
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop)
        pa_threaded_mainloop_free(m_loop);
}

// Called by the library on each change of the context's state. The signal wakes waiters so that
// they notice a context that failed, instead of sleeping until their deadline.
void PulseConnection::onContextState(pa_context* context, void* self) {
    auto* connection = static_cast<PulseConnection*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    connection->m_ready.store(state == PA_CONTEXT_READY);
    connection->signal();
    // The server went away (a restart, say): its devices with it. Our own disconnect ends
    // the context as terminated, which is no news.
    if (state == PA_CONTEXT_FAILED) {
        // Makes the kept listing out of date, since it describes a server that is gone.
        ++connection->m_changes;
        if (connection->m_devicesChanged)
            connection->m_devicesChanged();
    }
}

// Runs on the loop's thread, so it must not wait for an answer; it only notes the change and
// starts a listing. A new playing stream changes the lists, for example, while a source's volume
// change only raises the change count.
void PulseConnection::onServerEvent(pa_context*, pa_subscription_event_type_t type, std::uint32_t,
                                    void* self) {
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    // A change of the default source moves device 0; a source, an output or a playing stream
    // coming or going changes the lists. Volume and port changes of existing ones do not.
    const bool listsChanged =
        ((facility == PA_SUBSCRIPTION_EVENT_SOURCE || facility == PA_SUBSCRIPTION_EVENT_SINK ||
          facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT) &&
         kind != PA_SUBSCRIPTION_EVENT_CHANGE) ||
        facility == PA_SUBSCRIPTION_EVENT_SERVER;
    auto* connection = static_cast<PulseConnection*>(self);
    // Any event may change what a listing holds (a volume, a port): the lists are read again
    // in the background, and news of changed lists goes out once that listing is in, so the
    // listing the news brings about is answered at once.
    ++connection->m_changes;
    // Kept until the news is sent, so a volume event that follows a new source does not wipe out
    // the news of that source.
    connection->m_listsChangedPending = connection->m_listsChangedPending || listsChanged;
    connection->refreshInBackground();
}

// The function given is called on the loop's thread with the lock held, so it has to hand its work
// on and not wait for the server there. It is stored before subscribing, so the first event
// already finds it.
bool PulseConnection::watchDevices(std::function<void()> changed) {
    const Chain chain(*this);
    const Lock lock(*this);
    m_devicesChanged = std::move(changed);
    pa_context_set_subscribe_callback(m_context, &PulseConnection::onServerEvent, this);
    const auto mask = static_cast<pa_subscription_mask_t>(
        PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER |
        PA_SUBSCRIPTION_MASK_SINK_INPUT);
    const bool watching = succeeds([&](auto answered, void* success) {
        return pa_context_subscribe(m_context, mask, answered, success);
    });
    // What changed before the server began to send its news is not in a listing kept.
    ++m_changes;
    m_watching.store(watching);
    return watching;
}

// Takes over the operation and releases it; a null one, which the library returns when a request
// could not be sent, gives false. True means the request was answered, not that the server granted
// it.
bool PulseConnection::finish(pa_operation* operation) {
    if (!operation)
        return false;
    const bool answered = waitFor(
        [&] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; }, m_answerTimeout);
    // The callbacks write into objects on the caller's stack. Cancelling makes sure a late answer
    // does not reach them after the caller has returned.
    if (!answered)
        pa_operation_cancel(operation);
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    return done;
}

// A stream that fails or is terminated ends the wait early as well, hence the second look at the
// state.
bool PulseConnection::waitUntilReady(pa_stream* stream) {
    return waitFor(
               [&] {
                   const pa_stream_state_t state = pa_stream_get_state(stream);
                   return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
               },
               m_answerTimeout) &&
           pa_stream_get_state(stream) == PA_STREAM_READY;
}

bool PulseConnection::waitUntil(const std::function<bool()>& done, pa_usec_t timeout) {
    // A short wait of its own (draining a stream); it does not count as the server freezing.
    if (m_timedOut)
        return false;
    // Has a deadline of its own even inside a Chain, and running out neither sets m_timedOut nor
    // calls onTimeout.
    const Deadline deadline(*this, timeout);
    while (!done()) {
        if (pa_context_get_state(m_context) != PA_CONTEXT_READY || deadline.expired())
            return false;
        wait();
    }
    return true;
}

void ConnectionKeeper::noteTimeout() {
    ++m_timeouts;
    // With an answer timeout of 3 s, ensure refuses for the next 6 s, so callers that ask
    // repeatedly do not hang again on each try.
    m_quietUntil = static_cast<std::int64_t>(pa_rtclock_now() + 2 * m_answerTimeout);
}

// During the quiet time this returns false even for a connection that is still alive. Otherwise a
// live one is kept and any other is replaced, or left null when connecting fails.
bool ConnectionKeeper::ensure(std::unique_ptr<PulseConnection>& connection) {
    if (static_cast<std::int64_t>(pa_rtclock_now()) < m_quietUntil)
        return false;
    if (connection && connection->alive())
        return true;
    bool timedOut = false;
    connection = PulseConnection::connect(m_answerTimeout, &timedOut);
    if (timedOut)
        noteTimeout();
    // The function holds a pointer to the keeper, so the keeper must outlive its connections.
    if (connection)
        connection->onTimeout = [this] { noteTimeout(); };
    return connection != nullptr;
}

// The four requests of one listing, answered in order on the loop's thread. Requests still
// unanswered are cancelled with the listing, so no answer reaches a listing gone.
struct PulseConnection::Listing {
    explicit Listing(PulseConnection* owner) : connection(owner) {}
    // Runs with the loop's lock held, or after the loop has stopped. Entries are null when a
    // request could not be sent.
    ~Listing() {
        for (pa_operation* operation : operations) {
            if (!operation)
                continue;
            if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
                pa_operation_cancel(operation);
            pa_operation_unref(operation);
        }
    }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;

    // With the loop's lock held; false when the server could not be asked.
    bool start();
    // The last thing an answer does: the connection may let the listing go.
    void answered(bool fine) {
        ok = ok && fine;
        // On the last of the four answers the listing may be destroyed inside this call, so
        // nothing may touch it afterwards.
        if (--unanswered == 0)
            connection->listingAnswered(this);
    }

    PulseConnection* connection;
    ServerSnapshot result;
    std::uint64_t asOf = 0;
    int unanswered = 0;
    bool ok = true;
    std::array<pa_operation*, 4> operations{};
};

bool PulseConnection::Listing::start() {
    pa_context* context = connection->m_context;
    // Read before the requests go out. If a change arrives while the answers are under way, the
    // count moves past asOf and the listing counts as out of date, though part of it may already
    // be new.
    asOf = connection->m_changes.load();
    operations[0] = pa_context_get_server_info(
        context,
        [](pa_context*, const pa_server_info* info, void* userdata) {
            auto* listing = static_cast<Listing*>(userdata);
            if (info && info->default_source_name)
                listing->result.defaultSource = info->default_source_name;
            listing->answered(info != nullptr);
        },
        this);
    // List callbacks come once per entry with eol 0, then once with a positive eol at the end or a
    // negative one on failure. Only that last call is counted, so each request counts as one
    // answer however many entries it brings.
    operations[1] = pa_context_get_source_info_list(
        context,
        [](pa_context*, const pa_source_info* info, int eol, void* userdata) {
            auto* listing = static_cast<Listing*>(userdata);
            if (eol != 0) {
                listing->answered(eol > 0);
                return;
            }
            if (!info)
                return;
            SourceInfo source;
            source.name = info->name ? info->name : "";
            source.description = info->description ? info->description : source.name;
            source.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
            // One figure stands for all channels, the loudest: 40000 on the left and 50000 on the
            // right give 50000.
            source.volume = pa_cvolume_max(&info->volume);
            source.channels = info->volume.channels;
            for (std::uint32_t i = 0; i < info->n_ports; ++i) {
                const pa_source_port_info* port = info->ports[i];
                source.ports.push_back(
                    {port->name ? port->name : "",
                     port->description ? port->description : (port->name ? port->name : "")});
            }
            listing->result.sources.push_back(std::move(source));
        },
        this);
    operations[2] = pa_context_get_sink_info_list(
        context,
        [](pa_context*, const pa_sink_info* info, int eol, void* userdata) {
            auto* listing = static_cast<Listing*>(userdata);
            if (eol != 0) {
                listing->answered(eol > 0);
                return;
            }
            if (info)
                listing->result.sinks.push_back(
                    {info->name ? info->name : "",
                     info->description ? info->description : (info->name ? info->name : ""),
                     info->monitor_source_name ? info->monitor_source_name : "", info->index});
        },
        this);
    operations[3] = pa_context_get_sink_input_info_list(
        context,
        [](pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
            auto* listing = static_cast<Listing*>(userdata);
            if (eol != 0) {
                listing->answered(eol > 0);
                return;
            }
            if (info)
                listing->result.playing.push_back(playingStream(*info));
        },
        this);
    // If one request could not be sent, the listing is given up, and its destructor cancels those
    // that were.
    for (pa_operation* operation : operations) {
        if (!operation)
            return false;
    }
    // Set after sending, which is early enough: answers are dispatched by the loop's thread, and
    // not before the lock is given up or the running callback returns.
    unanswered = static_cast<int>(operations.size());
    return true;
}

void PulseConnection::listingAnswered(Listing* listing) {
    if (listing != m_background.get()) {
        signal(); // a listing the window's thread waits for
        return;
    }
    // Moved out first, so that refreshInBackground finds the place free; the old listing is
    // released when this function returns.
    const std::unique_ptr<Listing> ended = std::move(m_background);
    if (ended->ok)
        keepListing(ended->result, ended->asOf);
    // Something changed while this listing ran. The news stays pending and goes out after the next
    // listing. A listing that failed does not hold the news back either.
    if (m_listAgain) {
        m_listAgain = false;
        refreshInBackground();
        return;
    }
    if (m_listsChangedPending) {
        m_listsChangedPending = false;
        if (m_devicesChanged)
            m_devicesChanged();
    }
}

// At most one listing runs in the background. Five events during it set the same flag and lead to
// one more listing, not five.
void PulseConnection::refreshInBackground() {
    if (m_background) {
        m_listAgain = true;
        return;
    }
    auto listing = std::make_unique<Listing>(this);
    if (pa_context_get_state(m_context) == PA_CONTEXT_READY && listing->start()) {
        m_background = std::move(listing);
        return;
    }
    // Nothing to wait for: the news goes out now, and the next listing asks the server.
    if (m_listsChangedPending) {
        m_listsChangedPending = false;
        if (m_devicesChanged)
            m_devicesChanged();
    }
}

void PulseConnection::keepListing(const ServerSnapshot& snapshot, std::uint64_t asOf) {
    const std::lock_guard lock(m_recentMutex);
    // A listing begun earlier may finish later: one as of 7 does not replace one as of 8. With
    // equal counts the newer answer wins.
    if (m_recent && asOf < m_recentAsOf)
        return;
    m_recent = snapshot;
    m_recentAsOf = asOf;
}

// Answers from the kept listing if it is current, otherwise asks and waits. Empty when the context
// is not ready, the time runs out or any of the four requests fails, so a partial listing is not
// returned.
std::optional<ServerSnapshot> PulseConnection::snapshot() {
    const Chain chain(*this);
    const Lock lock(*this);
    if (pa_context_get_state(m_context) != PA_CONTEXT_READY)
        return std::nullopt;
    {
        // Held for this block only: keepListing takes the same mutex below, and the loop's thread
        // may need it while this one waits.
        const std::lock_guard recent(m_recentMutex);
        if (recentLocked())
            return m_recent;
    }
    Listing listing(this);
    if (!listing.start() || !waitFor([&] { return listing.unanswered == 0; }, m_answerTimeout) ||
        !listing.ok)
        return std::nullopt;
    keepListing(listing.result, listing.asOf);
    return std::move(listing.result);
}

// The caller holds m_recentMutex. Without a subscription changes would go unheard and the count
// would prove nothing, so a listing is then not treated as recent.
bool PulseConnection::recentLocked() const {
    return m_watching && m_recent && m_recentAsOf == m_changes.load();
}

bool PulseConnection::listingIsRecent() const {
    const std::lock_guard lock(m_recentMutex);
    return recentLocked();
}

// Like the other two readers of the kept listing, takes only m_recentMutex and not the loop's
// lock, so it does not wait for callbacks that are busy on the loop's thread.
std::optional<ServerSnapshot> PulseConnection::recentSnapshot() const {
    const std::lock_guard lock(m_recentMutex);
    if (!recentLocked())
        return std::nullopt;
    return m_recent;
}

std::optional<SourceInfo> PulseConnection::recentSource(const std::string& source) const {
    const std::lock_guard lock(m_recentMutex);
    if (!recentLocked())
        return std::nullopt;
    for (const SourceInfo& info : m_recent->sources) {
        if (info.name == source)
            return info;
    }
    // Empty both when the listing is out of date and when it has no such source; sourceVolume asks
    // the server in either case.
    return std::nullopt;
}

void PulseConnection::sendSourcePort(const std::string& source, const std::string& port) {
    const Lock lock(*this);
    // Raised before the request goes out, so the kept listing with the old port is not used again.
    ++m_changes;
    if (pa_context_get_state(m_context) != PA_CONTEXT_READY)
        return;
    if (pa_operation* operation = pa_context_set_source_port_by_name(
            m_context, source.c_str(), port.c_str(), nullptr, nullptr))
        pa_operation_unref(operation);
}

void PulseConnection::sendSourceVolume(const std::string& source, std::uint8_t channels,
                                       pa_volume_t volume) {
    const Lock lock(*this);
    ++m_changes;
    // A volume needs at least one channel. The count comes from the caller, which spares the round
    // trip setSourceVolume makes to learn it.
    if (pa_context_get_state(m_context) != PA_CONTEXT_READY || channels == 0)
        return;
    pa_cvolume cvolume;
    pa_cvolume_set(&cvolume, channels, volume);
    if (pa_operation* operation = pa_context_set_source_volume_by_name(m_context, source.c_str(),
                                                                       &cvolume, nullptr, nullptr))
        pa_operation_unref(operation);
}

std::optional<pa_volume_t> PulseConnection::sourceVolume(const std::string& source) {
    if (const auto recent = recentSource(source); recent && recent->channels > 0)
        return recent->volume;
    VolumeRequest request{this, std::nullopt, 0};
    const Chain chain(*this);
    const Lock lock(*this);
    // The result can be ignored: without an answer, request.volume is still empty.
    finish(pa_context_get_source_info_by_name(
        m_context, source.c_str(),
        [](pa_context*, const pa_source_info* info, int eol, void* userdata) {
            auto* r = static_cast<VolumeRequest*>(userdata);
            if (eol == 0 && info) {
                r->volume = pa_cvolume_max(&info->volume);
                r->channels = info->volume.channels;
            }
            r->connection->signal();
        },
        &request));
    return request.volume;
}

bool PulseConnection::setSourceVolume(const std::string& source, pa_volume_t volume) {
    VolumeRequest current{this, std::nullopt, 0};
    const Chain chain(*this);
    const Lock lock(*this);
    ++m_changes;
    finish(pa_context_get_source_info_by_name(
        m_context, source.c_str(),
        [](pa_context*, const pa_source_info* info, int eol, void* userdata) {
            auto* r = static_cast<VolumeRequest*>(userdata);
            if (eol == 0 && info)
                r->channels = info->volume.channels;
            r->connection->signal();
        },
        &current));
    // Still 0 when the source is unknown or the server did not answer, and then there is no valid
    // volume to build. Otherwise every channel is set to the same value, which evens out any
    // balance between them.
    if (current.channels == 0)
        return false;
    pa_cvolume cvolume;
    pa_cvolume_set(&cvolume, current.channels, volume);
    return succeeds([&](auto answered, void* success) {
        return pa_context_set_source_volume_by_name(m_context, source.c_str(), &cvolume, answered,
                                                    success);
    });
}

} // namespace sonvale::pulse
