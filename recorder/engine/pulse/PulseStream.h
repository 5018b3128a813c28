#pragma once

#include "PulseConnection.h"

#include <pulse/pulseaudio.h>

namespace sonvale::pulse {

// One stream of the sound server, given up in the order libpulse needs: its callbacks are
// cleared first, so no late callback reaches an object that is going away, then it is
// disconnected, then released. Every error path of a start goes through reset(), so a failed
// start leaves no stream behind.
class PulseStream {
public:
    PulseStream() = default;
    ~PulseStream() { reset(); }
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    // Makes a new stream on the connection (the caller holds its lock); false when the server
    // refuses. Whatever was held before is given up first.
    bool create(PulseConnection& connection, const char* name, const pa_sample_spec& format) {
        reset();
        m_connection = &connection;
        m_stream = pa_stream_new(connection.context(), name, &format, nullptr);
        return m_stream != nullptr;
    }

    void reset() {
        if (!m_stream)
            return;
        PulseConnection::Lock lock(*m_connection); // the loop's lock is recursive
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
        pa_stream_set_overflow_callback(m_stream, nullptr, nullptr);
        pa_stream_set_moved_callback(m_stream, nullptr, nullptr);
        pa_stream_set_suspended_callback(m_stream, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
            pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }

    pa_stream* get() const { return m_stream; }
    explicit operator bool() const { return m_stream != nullptr; }

private:
    PulseConnection* m_connection = nullptr;
    pa_stream* m_stream = nullptr;
};

} // namespace sonvale::pulse
