#pragma once

// What the sound server itself carried: a plain capture of one of its sources, written
// straight on libpulse with a loop and a connection of its own. It shares no code with the
// engine under test, so a fault in the engine's capture path cannot hide in the yardstick
// that measures it.

#include "engine/AudioEngine.h" // SampleBlock only

#include <pulse/pulseaudio.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace sonvale::test {

class ReferenceCapture {
public:
    // Captures `source` (the speakers' monitor: what a person in the room hears) as 16-bit
    // stereo at `rate`, from now until the object goes, asking the server for fragments of
    // `fragmentMs` (a source posts its sound no more often than its busiest reader asks).
    explicit ReferenceCapture(int rate, const std::string& source = "speakers.monitor",
                              int fragmentMs = 20)
        : m_rate(rate), m_loop(pa_threaded_mainloop_new()) {
        open(source, fragmentMs);
    }
    ~ReferenceCapture() {
        if (m_loop)
            pa_threaded_mainloop_stop(m_loop.get());
        if (m_stream) {
            pa_stream_set_read_callback(m_stream.get(), nullptr, nullptr);
            pa_stream_set_state_callback(m_stream.get(), nullptr, nullptr);
            pa_stream_disconnect(m_stream.get());
        }
        m_stream.reset();
        if (m_context) {
            pa_context_set_state_callback(m_context.get(), nullptr, nullptr);
            pa_context_disconnect(m_context.get());
        }
        m_context.reset();
    }
    ReferenceCapture(const ReferenceCapture&) = delete;
    ReferenceCapture& operator=(const ReferenceCapture&) = delete;

    // Which frame of this capture the source is taking in at this moment, by the server's
    // own account of its stream (what it has handed over plus what its device still holds),
    // not by what has arrived here yet.
    std::int64_t mark() {
        Lock lock(*this);
        pa_operation* update = pa_stream_update_timing_info(
            m_stream.get(),
            [](pa_stream*, int, void* self) {
                pa_threaded_mainloop_signal(static_cast<ReferenceCapture*>(self)->m_loop.get(), 0);
            },
            this);
        if (!update) {
            ADD_FAILURE() << "the reference capture's timing could not be asked";
            return frames();
        }
        while (pa_operation_get_state(update) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(m_loop.get());
        pa_operation_unref(update);
        pa_usec_t usec = 0;
        if (pa_stream_get_time(m_stream.get(), &usec) < 0) {
            ADD_FAILURE() << "the reference capture has no timing";
            return frames();
        }
        return static_cast<std::int64_t>(usec * static_cast<pa_usec_t>(m_rate) / PA_USEC_PER_SEC);
    }
    // When an action took effect, as this capture saw it: no earlier than `before`, no later
    // than `after`. The gap between them is whatever the machine's load made it, so a check
    // against both holds on a busy machine without a real-time bound of its own.
    struct Moment {
        std::int64_t before = 0;
        std::int64_t after = 0;
    };
    template <typename Action> Moment around(Action&& action) {
        Moment moment;
        moment.before = mark();
        action();
        moment.after = mark();
        return moment;
    }
    // Frames that have arrived so far.
    std::int64_t frames() const {
        Lock lock(*this);
        return static_cast<std::int64_t>(m_samples.size()) / 2;
    }
    // What has arrived so far, interleaved stereo; valid until the next call.
    const SampleBlock& samples() const {
        Lock lock(*this);
        m_snapshot = m_samples;
        return m_snapshot;
    }
    int rate() const { return m_rate; }

private:
    void open(const std::string& source, int fragmentMs) {
        ASSERT_TRUE(m_loop);
        m_context.reset(pa_context_new(pa_threaded_mainloop_get_api(m_loop.get()), "reference"));
        ASSERT_TRUE(m_context);
        pa_context_set_state_callback(m_context.get(), &ReferenceCapture::wake, this);
        ASSERT_GE(pa_context_connect(m_context.get(), nullptr, PA_CONTEXT_NOFLAGS, nullptr), 0);
        ASSERT_GE(pa_threaded_mainloop_start(m_loop.get()), 0);
        Lock lock(*this);
        while (true) {
            const pa_context_state_t state = pa_context_get_state(m_context.get());
            if (state == PA_CONTEXT_READY)
                break;
            ASSERT_TRUE(PA_CONTEXT_IS_GOOD(state)) << "no sound server for the reference";
            pa_threaded_mainloop_wait(m_loop.get());
        }
        const pa_sample_spec format{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(m_rate), 2};
        m_stream.reset(pa_stream_new(m_context.get(), "reference", &format, nullptr));
        ASSERT_TRUE(m_stream);
        pa_stream_set_state_callback(m_stream.get(), &ReferenceCapture::wakeStream, this);
        pa_stream_set_read_callback(m_stream.get(), &ReferenceCapture::onRead, this);
        pa_buffer_attr attributes{};
        attributes.maxlength = static_cast<std::uint32_t>(-1);
        attributes.fragsize = static_cast<std::uint32_t>(
            pa_usec_to_bytes(static_cast<pa_usec_t>(fragmentMs) * PA_USEC_PER_MSEC, &format));
        ASSERT_GE(pa_stream_connect_record(m_stream.get(), source.c_str(), &attributes,
                                           PA_STREAM_ADJUST_LATENCY),
                  0);
        while (true) {
            const pa_stream_state_t state = pa_stream_get_state(m_stream.get());
            if (state == PA_STREAM_READY)
                break;
            ASSERT_TRUE(PA_STREAM_IS_GOOD(state)) << "the reference capture did not start";
            pa_threaded_mainloop_wait(m_loop.get());
        }
    }

    struct Lock {
        explicit Lock(const ReferenceCapture& capture) : m_loop(capture.m_loop.get()) {
            pa_threaded_mainloop_lock(m_loop);
        }
        ~Lock() { pa_threaded_mainloop_unlock(m_loop); }
        pa_threaded_mainloop* m_loop;
    };
    struct LoopFree {
        void operator()(pa_threaded_mainloop* loop) const { pa_threaded_mainloop_free(loop); }
    };
    struct ContextFree {
        void operator()(pa_context* context) const { pa_context_unref(context); }
    };
    struct StreamFree {
        void operator()(pa_stream* stream) const { pa_stream_unref(stream); }
    };

    static void wake(pa_context*, void* self) {
        pa_threaded_mainloop_signal(static_cast<ReferenceCapture*>(self)->m_loop.get(), 0);
    }
    static void wakeStream(pa_stream*, void* self) {
        pa_threaded_mainloop_signal(static_cast<ReferenceCapture*>(self)->m_loop.get(), 0);
    }
    // On the loop's thread, under its lock. A hole keeps its length as silence, so a frame's
    // index stays its place in the server's stream (and so agrees with mark()).
    static void onRead(pa_stream* stream, std::size_t, void* self) {
        auto& samples = static_cast<ReferenceCapture*>(self)->m_samples;
        const void* data = nullptr;
        std::size_t bytes = 0;
        while (pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
            const std::size_t at = samples.size();
            samples.resize(at + bytes / sizeof(std::int16_t), 0);
            if (data)
                std::memcpy(samples.data() + at, data,
                            (samples.size() - at) * sizeof(std::int16_t));
            pa_stream_drop(stream);
        }
    }

    int m_rate;
    // Declared first, so it is freed last: the context and the stream belong to its loop.
    std::unique_ptr<pa_threaded_mainloop, LoopFree> m_loop;
    std::unique_ptr<pa_context, ContextFree> m_context;
    std::unique_ptr<pa_stream, StreamFree> m_stream;
    SampleBlock m_samples;
    mutable SampleBlock m_snapshot;
};

} // namespace sonvale::test
