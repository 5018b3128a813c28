#include "PulseAudioRecord.h"

#include <pulse/rtclock.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace sonvale::pulse {

namespace {

// Room for the feed (and a split's files) to fall this far behind before sound is dropped.
constexpr int kRingSeconds = 10;
// The feed takes the ring in bites of two fragments; more (what a split held) takes several.
constexpr int kBiteFragments = 2;
constexpr std::size_t kRecentFrames = 4096;
// While sound flows the server is plainly there; its connection is asked at least this
// often, and at every tick that brought nothing.
constexpr int kMsPerLivenessCheck = 1000;

} // namespace

PulseAudioRecord::PulseAudioRecord(QObject* parent) : AudioRecord(parent) {
    m_timer.setInterval(kTimerPeriodMs);
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PulseAudioRecord::tick);
}

PulseAudioRecord::~PulseAudioRecord() {
    closeStream();
}

bool PulseAudioRecord::ensureControl() {
    if (m_control && m_control->alive())
        return true;
    if (!m_keeper.ensure(m_control))
        return false;
    watchDevices();
    // What a recorder killed while recording a microphone with an output left on the server
    // goes at the next start.
    if (!m_leftoversRemoved) {
        MixModules::removeLeftovers(*m_control);
        m_leftoversRemoved = true;
    }
    // The recording's own connection is made with this one, so Record finds it there and
    // does not wait for the server to take a new one.
    if (!m_running)
        (void)m_keeper.ensure(m_capture);
    return true;
}

void PulseAudioRecord::watchDevices() {
    // The server's thread only queues the news; the connection (and with it that thread) ends
    // before this object does, and a queued call to an object gone is dropped by Qt.
    auto pending = m_devicesNewsPending;
    m_control->watchDevices([this, pending] {
        if (pending->exchange(true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this, pending] {
                pending->store(false);
                emit DevicesChanged();
            },
            Qt::QueuedConnection);
    });
}

int PulseAudioRecord::DeviceCount() {
    // Applications come and go before the chosen input: it stays chosen by its name.
    const InputEntry* chosen = m_choice.input();
    const QString chosenName = chosen ? chosen->name : QString();
    const int chosenPlace = m_choice.selectedInput();
    // A listing as recent as the server's news, so devices plugged in since show up.
    m_devices.clear();
    if (ensureControl()) {
        if (const auto snapshot = m_control->snapshot())
            m_devices = buildDeviceMap(*snapshot, m_waitedFor);
    }
    for (int i = 1; i <= m_choice.inputCount() && !chosenName.isEmpty(); ++i) {
        m_choice.selectInput(i);
        if (m_choice.input()->name == chosenName)
            return m_choice.count();
    }
    m_choice.restoreInput(chosenPlace);
    return m_choice.count();
}

void PulseAudioRecord::SelectDevice(int index) {
    if (m_devices.empty())
        DeviceCount();
    m_choice.selectDevice(index);
}

bool PulseAudioRecord::DeviceUsable() {
    return m_choice.usable();
}

QString PulseAudioRecord::DeviceName() {
    return m_choice.deviceName();
}

int PulseAudioRecord::SourceCount() {
    return m_choice.inputCount();
}

void PulseAudioRecord::SelectSource(int index) {
    m_choice.selectInput(index);
}

QString PulseAudioRecord::SourceName() {
    const InputEntry* input = m_choice.input();
    return input ? input->name : QString();
}

void PulseAudioRecord::SetSourceSelected(bool selected) {
    const InputEntry* input = m_choice.input();
    if (!selected || !input)
        return;
    m_recorded = *input;
    if (input->kind == InputEntry::Kind::Port && m_control)
        m_control->sendSourcePort(input->source, input->port);
    // Chosen once, an application stays listed while this run lasts, playing or not.
    if (input->kind == InputEntry::Kind::Application &&
        std::find(m_waitedFor.begin(), m_waitedFor.end(), input->application) == m_waitedFor.end())
        m_waitedFor.push_back(input->application);
}

bool PulseAudioRecord::OfferInput(const QString& name) {
    const std::string application = applicationOfInputName(name);
    if (application.empty())
        return false;
    if (std::find(m_waitedFor.begin(), m_waitedFor.end(), application) == m_waitedFor.end())
        m_waitedFor.push_back(application);
    const int device = m_choice.selectedDevice();
    DeviceCount();
    m_choice.selectDevice(device);
    return true;
}

namespace {

// Our scale is 0..65535, the server's 0..PA_VOLUME_NORM.
int fromServerVolume(pa_volume_t volume) {
    const double scaled = static_cast<double>(volume) * 65535.0 / PA_VOLUME_NORM;
    return std::clamp(static_cast<int>(std::lround(scaled)), 0, 65535);
}

pa_volume_t toServerVolume(int volume) {
    const double scaled =
        std::clamp(volume, 0, 65535) * static_cast<double>(PA_VOLUME_NORM) / 65535.0;
    return static_cast<pa_volume_t>(std::lround(scaled));
}

} // namespace

int PulseAudioRecord::SourceVolume() {
    const InputEntry* input = m_choice.input();
    if (!input || !m_control)
        return 0;
    const auto volume = m_control->sourceVolume(input->source);
    return volume ? fromServerVolume(*volume) : 0;
}

void PulseAudioRecord::SetSourceVolume(int volume) {
    const InputEntry* input = m_choice.input();
    if (!input || !m_control)
        return;
    volume = std::clamp(volume, 0, 65535);
    // Our scale is coarser than the server's: a volume that already reads as this value is
    // left exactly as it is. The automatic level and a dragged slider set it ten times a
    // second; known from the latest listing, it is set without waiting for the server.
    if (const auto source = m_control->recentSource(input->source); source && source->channels) {
        if (fromServerVolume(source->volume) != volume)
            m_control->sendSourceVolume(input->source, source->channels, toServerVolume(volume));
        return;
    }
    // Reading and setting share one deadline.
    const PulseConnection::Chain chain(*m_control);
    if (SourceVolume() == volume)
        return;
    m_control->setSourceVolume(input->source, toServerVolume(volume));
}

void PulseAudioRecord::Start() {
    closeStream();
    m_lastError = EngineError::kNone;
    if (!m_keeper.ensure(m_capture)) {
        m_lastError = EngineError::kNoDevice;
        return;
    }
    // Room for what is kept before Record on top of what the feed may fall behind by.
    const std::size_t ringSamples =
        static_cast<std::size_t>(m_format.samplesFor(kRingSeconds * 1000 + m_keepMs)) *
        static_cast<std::size_t>(m_format.channels);
    m_ring.reset(ringSamples);
    m_gate.prepare(m_format.rate, m_format.channels, capture::CaptureGate::kPrerollMs);
    m_delivered.store(0);
    m_received.store(0);
    m_drainTarget.store(-1);
    m_dropped.store(0);
    m_streamFailed.store(false);
    m_streamReady.store(false);
    m_countBase = 0;
    m_feed.begin(m_blockFrames, m_format.channels,
                 m_format.samplesFor(kBiteFragments * capture::kFragmentMs));
    {
        const std::lock_guard lock(m_recentMutex);
        m_recent.assign(kRecentFrames * m_format.channels, 0);
    }
    ++m_run;
    m_msSinceCheck = 0;
    m_receivedAtCheck = 0;
    m_running = true;
    m_starting = true;
    m_timer.start();

    const InputEntry::Kind kind = m_recorded ? m_recorded->kind : InputEntry::Kind::Whole;
    if (kind == InputEntry::Kind::MicrophoneAndOutput) {
        // The modules take several of the server's answers: made on a thread of their own,
        // and the capture of their sink begins once they are there.
        m_mixSetup = std::make_unique<MixSetup>(m_capture->answerTimeout(), m_recorded->source,
                                                m_recorded->monitor, [this, run = m_run.load()] {
                                                    QMetaObject::invokeMethod(
                                                        this, [this, run] { mixMade(run); },
                                                        Qt::QueuedConnection);
                                                });
        return;
    }
    if (kind == InputEntry::Kind::Application) {
        startFollowing();
        return;
    }
    connectRecording(m_recorded ? m_recorded->source : std::string());
}

void PulseAudioRecord::connectRecording(const std::string& device) {
    const PulseConnection::Lock lock(*m_capture);
    if (!connectStream(device, std::nullopt)) {
        tellStart(EngineError::kDeviceFailed);
        return;
    }
    m_startDeadline =
        pa_context_rttime_new(m_capture->context(), pa_rtclock_now() + m_capture->answerTimeout(),
                              &PulseAudioRecord::onStartDeadline, this);
}

void PulseAudioRecord::mixMade(std::uint64_t run) {
    if (run != m_run.load() || !m_starting || !m_mixSetup)
        return;
    MixSetup::Made made = m_mixSetup->take();
    m_mixSetup.reset();
    m_mix = std::move(made.modules);
    if (!m_mix) {
        // A server that did not answer the setup is left alone here too, as after any wait
        // for it that ran out.
        if (made.timedOut)
            m_capture->giveUp();
        const PulseConnection::Lock lock(*m_capture);
        tellStart(made.timedOut ? EngineError::kServerGone : EngineError::kDeviceFailed);
        return;
    }
    connectRecording(m_mix->source());
}

void PulseAudioRecord::startFollowing() {
    m_followed = m_recorded->application;
    m_refusedStream.reset();
    std::optional<ServerSnapshot> snapshot;
    if (ensureControl()) {
        snapshot = m_control->recentSnapshot();
        if (!snapshot)
            snapshot = m_control->snapshot();
    }
    const PlayingStream* stream = snapshot ? playingStreamOf(*snapshot, m_followed) : nullptr;
    const PulseConnection::Lock lock(*m_capture);
    if (stream) {
        // Should the application's stream end just now, the recording waits for its next one.
        if (connectStream(monitorOf(*snapshot, stream->sink), stream->index))
            m_monitored = stream->index;
        else
            m_refusedStream = stream->index;
    }
    // The recording keeps to the clock from here, whatever the application's stream does.
    startClock();
    tellStart(EngineError::kNone);
}

void PulseAudioRecord::tellStart(EngineError error) {
    cancelStartDeadline();
    // Told from the event loop, as the server's answer is, never from inside Start; Qt drops
    // the call should this object be gone by then.
    QMetaObject::invokeMethod(
        this, [this, error, run = m_run.load()] { startAnswered(run, error); },
        Qt::QueuedConnection);
}

void PulseAudioRecord::cancelStartDeadline() {
    if (!m_startDeadline)
        return;
    pa_threaded_mainloop_get_api(m_capture->loop())->time_free(m_startDeadline);
    m_startDeadline = nullptr;
}

void PulseAudioRecord::startAnswered(std::uint64_t run, EngineError error) {
    if (run != m_run.load() || !m_starting)
        return;
    m_starting = false;
    if (!failed(error)) {
        emit Started();
        return;
    }
    // Nothing came: nothing is cut, and no stream or module stays behind.
    closeStream();
    m_lastError = error;
    emit StartFailed(error);
}

void PulseAudioRecord::onStartDeadline(pa_mainloop_api* api, pa_time_event* event,
                                       const struct timeval*, void* self) {
    auto* record = static_cast<PulseAudioRecord*>(self);
    api->time_free(event);
    record->m_startDeadline = nullptr;
    // The server took the stream and never answered: it counts as frozen, as after any
    // wait for it that ran out.
    QMetaObject::invokeMethod(
        record,
        [record, run = record->m_run.load()] {
            // The stream's READY may have come just after the deadline: then it runs.
            if (run != record->m_run.load() || !record->m_starting || record->m_streamReady.load())
                return;
            record->m_capture->giveUp();
            record->startAnswered(run, EngineError::kServerGone);
        },
        Qt::QueuedConnection);
}

bool PulseAudioRecord::connectStream(const std::string& device,
                                     std::optional<std::uint32_t> monitored) {
    pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(m_format.rate),
                                static_cast<std::uint8_t>(m_format.channels)};
    if (!m_stream.create(*m_capture, "Recording", sampleFormat))
        return false;
    if (monitored)
        pa_stream_set_monitor_stream(m_stream.get(), *monitored);
    m_joining = !m_followed.empty();
    pa_stream_set_read_callback(m_stream.get(), &PulseAudioRecord::onRead, this);
    pa_stream_set_state_callback(m_stream.get(), &PulseAudioRecord::onState, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(
        pa_usec_to_bytes(capture::kFragmentMs * PA_USEC_PER_MSEC, &sampleFormat));
    // A recording stays on the source the user chose: if that source goes away the stream
    // ends (and the recorder is told) instead of quietly moving to another input.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    // Not waited for: the server's answer comes to onState.
    if (pa_stream_connect_record(m_stream.get(), device.empty() ? nullptr : device.c_str(),
                                 &attributes, flags) < 0) {
        // Nothing of a failed start stays behind: no stream, no callback into this object.
        m_stream.reset();
        return false;
    }
    return true;
}

void PulseAudioRecord::closeStream() {
    m_timer.stop();
    m_running = false;
    m_starting = false;
    // The server's thread calls into this object no more once the stream is gone.
    m_stream.reset();
    if (m_capture) {
        const PulseConnection::Lock lock(*m_capture);
        stopClock();
        cancelMark();
        cancelStartDeadline();
    }
    // Modules still being made are unloaded by their own thread once they are.
    m_mixSetup.reset();
    m_followed.clear();
    m_monitored.reset();
    m_followedEnded.store(false);
    m_followedPaused.store(false);
    m_feed.end();
    // A server that stopped answering is not waited for to unload the modules.
    if (m_mix && m_capture && m_capture->timedOut())
        m_mix->giveUp();
    m_mix.reset();
}

void PulseAudioRecord::startClock() {
    m_clockStart = pa_rtclock_now();
    m_clockEvent = pa_context_rttime_new(m_capture->context(),
                                         m_clockStart + capture::kFragmentMs * PA_USEC_PER_MSEC,
                                         &PulseAudioRecord::onClock, this);
}

void PulseAudioRecord::stopClock() {
    if (!m_clockEvent)
        return;
    pa_threaded_mainloop_get_api(m_capture->loop())->time_free(m_clockEvent);
    m_clockEvent = nullptr;
}

void PulseAudioRecord::fillToClock(pa_usec_t slack, std::int64_t framesComing) {
    const bool streamBrings = m_stream && !m_followedEnded.load() && !m_followedPaused.load();
    if (!m_clockEvent || (streamBrings && framesComing < 0))
        return;
    const pa_usec_t now = pa_rtclock_now();
    if (now < m_clockStart + slack)
        return;
    const auto due =
        static_cast<std::int64_t>((now - m_clockStart - slack) *
                                  static_cast<pa_usec_t>(m_format.rate) / PA_USEC_PER_SEC) -
        m_received.load(std::memory_order_relaxed) - std::max<std::int64_t>(framesComing, 0);
    static const std::array<std::int16_t, 4096> kQuiet{};
    const auto channels = static_cast<std::int64_t>(std::max(m_format.channels, 1));
    for (std::int64_t left = due; left > 0;) {
        const std::int64_t frames =
            std::min<std::int64_t>(left, static_cast<std::int64_t>(kQuiet.size()) / channels);
        m_gate.process(kQuiet.data(), static_cast<std::size_t>(frames * channels),
                       [this](const std::int16_t* samples, std::size_t n) { deliver(samples, n); });
        m_received.fetch_add(frames, std::memory_order_relaxed);
        left -= frames;
    }
}

void PulseAudioRecord::onClock(pa_mainloop_api*, pa_time_event* event, const struct timeval*,
                               void* self) {
    auto* record = static_cast<PulseAudioRecord*>(self);
    record->fillToClock(kClockSlack);
    record->afterSound();
    pa_context_rttime_restart(record->m_capture->context(), event,
                              pa_rtclock_now() + capture::kFragmentMs * PA_USEC_PER_MSEC);
}

void PulseAudioRecord::followApplication() {
    if (m_followed.empty() || !m_control)
        return;
    if (m_followedEnded.exchange(false)) {
        // Its stream ended; the clock fills the time until the next one.
        m_stream.reset();
        m_refusedStream = m_monitored;
        m_monitored.reset();
    }
    const auto snapshot = m_control->recentSnapshot();
    if (!snapshot)
        return; // news came: the listing in the background answers at a later tick
    const PlayingStream* stream = playingStreamOf(*snapshot, m_followed);
    if (stream && stream->index == m_monitored) {
        m_followedPaused.store(stream->paused);
        return;
    }
    if (stream && stream->index == m_refusedStream)
        return;
    m_followedPaused.store(false);
    if (!stream && !m_monitored)
        return;
    // Another stream of the application, or none: the clock keeps the time meanwhile.
    m_stream.reset();
    m_monitored.reset();
    if (!stream)
        return;
    const PulseConnection::Lock lock(*m_capture);
    if (connectStream(monitorOf(*snapshot, stream->sink), stream->index))
        m_monitored = stream->index;
    else
        m_refusedStream = stream->index;
}

void PulseAudioRecord::pumpFeed() {
    tellRefused(m_feed.pump(false));
}

void PulseAudioRecord::tellRefused(capture::FileFeed::Result result) {
    if (result != capture::FileFeed::Result::kRefused)
        return;
    // Told on the UI thread, and only while this run lasts; Qt drops the call should this
    // object be gone by then.
    QMetaObject::invokeMethod(
        this,
        [this, run = m_run.load()] {
            if (run == m_run.load() && m_running)
                emit WriteFailed();
        },
        Qt::QueuedConnection);
}

void PulseAudioRecord::Stop() {
    closeStream();
    m_feed.sendNowhere();
    // Nothing of a finished recording stays in memory: the next Start sizes afresh.
    m_ring.release();
    const std::lock_guard lock(m_recentMutex);
    std::vector<std::int16_t>().swap(m_recent);
}

qint64 PulseAudioRecord::CurrentSamples() {
    return m_delivered.load() - m_countBase;
}

void PulseAudioRecord::RestartCount() {
    // Everything taken from the ring so far went to the previous file; what the ring still
    // holds, and all that follows, belongs to the next one.
    m_countBase = m_delivered.load() -
                  static_cast<std::int64_t>(m_ring.available()) / std::max(m_format.channels, 1);
}

EngineError PulseAudioRecord::CutTo(AudioFile* file, qint64 frames) {
    awaitCut();
    return feedResult(m_feed.cutTo(capture::writingInto(file, EngineError::kWriteFailed),
                                   capture::samplesOf(frames, m_format.channels)));
}

EngineError PulseAudioRecord::CutAndHold() {
    awaitCut();
    return feedResult(m_feed.cutAndHold());
}

EngineError PulseAudioRecord::CutAndKeep() {
    // What came before goes nowhere anyway (it starts the wait for Record), so the server's
    // buffer is not waited for.
    return feedResult(m_feed.cutAndKeep(static_cast<std::size_t>(m_format.samplesFor(m_keepMs)) *
                                        static_cast<std::size_t>(m_format.channels)));
}

void PulseAudioRecord::awaitCut() {
    if (!m_running)
        return;
    bool placed = false;
    {
        const PulseConnection::Lock lock(*m_capture);
        // A cut asked for lies where it was asked, also when the window cannot wait for its
        // news: the wait is for that frame, not for what the server holds now.
        if (m_markAsked && !m_markPlaced) {
            m_capture->waitUntil(
                [this] { return m_markPlaced || !m_markAsked || m_streamFailed.load(); },
                kLongestWait + 2 * kWaitMargin);
        }
        placed = m_markPlaced;
        cancelMark();
    }
    // Held, everything before the cut went where it belonged when the hold began, and all
    // that comes, the server's rest too, belongs to what follows.
    if (!placed && !m_feed.held())
        waitForServerBuffer();
}

int PulseAudioRecord::PlaceCut() {
    if (!m_running)
        return 0;
    const PulseConnection::Lock lock(*m_capture);
    cancelMark();
    // Recording an application that plays nothing: its silence up to now, and nothing is
    // on its way.
    fillToClock(0);
    if (!m_stream || m_followedEnded.load())
        return 0;
    pa_operation* asked = pa_stream_update_timing_info(m_stream.get(), &onMarkTiming, this);
    if (!asked)
        return 0;
    pa_operation_unref(asked);
    m_markAsked = true;
    m_markDeadline =
        pa_context_rttime_new(m_capture->context(), pa_rtclock_now() + kLongestWait + kWaitMargin,
                              &PulseAudioRecord::onMarkDeadline, this);
    // Never 0, which means "placed at once".
    m_markNumber = m_markNumber == std::numeric_limits<int>::max() ? 1 : m_markNumber + 1;
    return m_markNumber;
}

void PulseAudioRecord::onMarkTiming(pa_stream* stream, int success, void* self) {
    auto* record = static_cast<PulseAudioRecord*>(self);
    if (stream != record->m_stream.get() || !record->m_markAsked || record->m_markAt >= 0)
        return;
    const std::optional<pa_usec_t> held = success ? record->heldByServer() : std::nullopt;
    if (!held) {
        record->placeMark();
        return;
    }
    record->m_markAt = record->m_received.load() + record->framesIn(*held);
    record->checkMark();
}

std::optional<pa_usec_t> PulseAudioRecord::heldByServer() const {
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(m_stream.get(), &latency, &negative) < 0 || negative || latency == 0)
        return std::nullopt;
    return std::min(latency, kLongestWait);
}

std::int64_t PulseAudioRecord::framesIn(pa_usec_t time) const {
    return static_cast<std::int64_t>(time * static_cast<pa_usec_t>(m_format.rate) /
                                     PA_USEC_PER_SEC);
}

void PulseAudioRecord::onMarkDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                                      void* self) {
    // The server kept its rest too long (or never said how much it held): the cut is made
    // with what has come.
    static_cast<PulseAudioRecord*>(self)->placeMark();
}

void PulseAudioRecord::checkMark() {
    if (m_markAsked && m_markAt >= 0 && m_received.load(std::memory_order_relaxed) >= m_markAt)
        placeMark();
}

void PulseAudioRecord::placeMark() {
    if (!m_markAsked)
        return;
    const int number = m_markNumber;
    cancelMark();
    tellRefused(m_feed.cutAndHold());
    m_markPlaced = true;
    m_capture->signal(); // a cut that could not wait for the news waits for this
    // Told on the UI thread, and only while this run lasts; Qt drops the call should this
    // object be gone by then.
    QMetaObject::invokeMethod(
        this,
        [this, number, run = m_run.load()] {
            if (run == m_run.load() && m_running)
                emit CutPlaced(number);
        },
        Qt::QueuedConnection);
}

void PulseAudioRecord::cancelMark() {
    m_markAsked = false;
    m_markPlaced = false;
    m_markAt = -1;
    if (m_markDeadline) {
        pa_threaded_mainloop_get_api(m_capture->loop())->time_free(m_markDeadline);
        m_markDeadline = nullptr;
    }
}

void PulseAudioRecord::waitForServerBuffer() {
    PulseConnection::Lock lock(*m_capture);
    // Recording an application that plays nothing: its silence up to now. One that plays
    // brings its sound as any stream does.
    fillToClock(0);
    if (!m_stream || m_followedEnded.load())
        return;
    if (!m_capture->finish(pa_stream_update_timing_info(
            m_stream.get(),
            [](pa_stream*, int, void* self) { static_cast<PulseConnection*>(self)->signal(); },
            m_capture.get())))
        return;
    const std::optional<pa_usec_t> held = heldByServer();
    if (!held)
        return;
    const std::int64_t target = m_received.load() + framesIn(*held);
    m_drainTarget.store(target);
    m_capture->waitUntil([&] { return m_received.load() >= target || m_streamFailed.load(); },
                         *held + kWaitMargin);
    m_drainTarget.store(-1);
}

void PulseAudioRecord::receive(const std::int16_t* samples, std::size_t count) {
    m_gate.process(samples, count,
                   [this](const std::int16_t* passed, std::size_t n) { deliver(passed, n); });
    m_received.fetch_add(static_cast<std::int64_t>(count) / std::max(m_format.channels, 1),
                         std::memory_order_relaxed);
}

void PulseAudioRecord::deliver(const std::int16_t* samples, std::size_t count) {
    keepRecent(samples, count);
    const std::size_t stored = m_ring.push(samples, count);
    if (stored < count)
        m_dropped.fetch_add(count - stored, std::memory_order_relaxed);
    m_delivered.fetch_add(static_cast<std::int64_t>(stored) / m_format.channels,
                          std::memory_order_relaxed);
}

void PulseAudioRecord::onRead(pa_stream* stream, std::size_t, void* self) {
    auto* record = static_cast<PulseAudioRecord*>(self);
    const void* data = nullptr;
    std::size_t bytes = 0;
    // An application's next stream: the silence before it lasts until its first sound.
    if (record->m_joining) {
        record->m_joining = false;
        const std::size_t readable = pa_stream_readable_size(stream);
        const auto frameBytes = static_cast<std::size_t>(record->m_format.channels) * 2;
        if (readable != static_cast<std::size_t>(-1) && frameBytes > 0)
            record->fillToClock(0, static_cast<std::int64_t>(readable / frameBytes));
    }
    // Each peek hands over a whole fragment; it reports nothing left by giving no bytes.
    while (pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
        if (data) { // a hole (data == nullptr) carries no sound
            const auto* samples = static_cast<const std::int16_t*>(data);
            std::size_t count = bytes / sizeof(std::int16_t);
            // A placed cut falls on its very frame, also inside a fragment.
            const auto channels = static_cast<std::size_t>(std::max(record->m_format.channels, 1));
            const std::int64_t beforeMark = record->m_markAsked && record->m_markAt >= 0
                                                ? record->m_markAt - record->m_received.load()
                                                : -1;
            if (beforeMark >= 0 && static_cast<std::size_t>(beforeMark) < count / channels) {
                const std::size_t first = static_cast<std::size_t>(beforeMark) * channels;
                record->receive(samples, first);
                record->placeMark();
                samples += first;
                count -= first;
            }
            record->receive(samples, count);
        }
        pa_stream_drop(stream);
    }
    // The encoder and the disk on this thread rather than one of their own: one wake-up a
    // fragment instead of two. The window's thread waits on this loop only at Start and the
    // cuts (lists and volumes go through the other connection, the liveness check reads a
    // flag), so a slow disk holds up nothing else of the window's.
    record->afterSound();
}

void PulseAudioRecord::afterSound() {
    pumpFeed();
    checkMark();
    const std::int64_t target = m_drainTarget.load(std::memory_order_relaxed);
    if (target >= 0 && m_received.load(std::memory_order_relaxed) >= target)
        m_capture->signal();
}

void PulseAudioRecord::onState(pa_stream* stream, void* self) {
    auto* record = static_cast<PulseAudioRecord*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    const bool following = !record->m_followed.empty();
    if (state == PA_STREAM_READY && !following && !record->m_streamReady.exchange(true))
        record->tellStart(EngineError::kNone);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        // The server ends the recording of one application's stream with that stream; the
        // recording goes on in silence until the application plays again.
        if (following && pa_context_get_state(record->m_capture->context()) == PA_CONTEXT_READY) {
            record->m_followedEnded.store(true);
        } else {
            record->m_streamFailed.store(true);
            // Refused before it began: the source went, or the server is going.
            if (!record->m_streamReady.load())
                record->tellStart(pa_context_get_state(record->m_capture->context()) ==
                                          PA_CONTEXT_READY
                                      ? EngineError::kDeviceFailed
                                      : EngineError::kServerGone);
        }
    }
    record->m_capture->signal();
}

void PulseAudioRecord::fail(EngineError error) {
    // What arrived before the end still belongs to the recording; should the file refuse it,
    // the end of capture says enough.
    (void)m_feed.cutTo(nullptr);
    closeStream();
    m_lastError = error;
    emit CaptureFailed(error);
}

void PulseAudioRecord::keepRecent(const std::int16_t* samples, std::size_t got) {
    // The newest samples, for the display.
    const std::lock_guard lock(m_recentMutex);
    if (got >= m_recent.size()) {
        std::copy(samples + (got - m_recent.size()), samples + got, m_recent.begin());
    } else if (got > 0) {
        std::move(m_recent.begin() + static_cast<std::ptrdiff_t>(got), m_recent.end(),
                  m_recent.begin());
        std::copy_n(samples, got, m_recent.end() - static_cast<std::ptrdiff_t>(got));
    }
}

std::size_t PulseAudioRecord::takeFromRing(std::int16_t* into, std::size_t room) {
    return m_ring.pop(into, room);
}

void PulseAudioRecord::tick() {
    if (!m_running)
        return;
    followApplication();
    // Before the server answers Start nothing is captured, and there is no level to tell:
    // the automatic level would take the silence for a quiet input and raise the volume. A
    // refusal comes as StartFailed.
    if (m_starting)
        return;
    const std::uint64_t run = m_run;
    const bool failed = m_streamFailed.load() || !serverAnswers();
    emit Timer(CurrentSamples(), m_gate.takeLevel(0), m_gate.takeLevel(1));
    // The handler of Timer may have stopped or restarted capture.
    if (failed && m_running && m_run == run)
        fail(EngineError::kServerGone);
}

bool PulseAudioRecord::serverAnswers() {
    const std::int64_t received = m_received.load(std::memory_order_relaxed);
    m_msSinceCheck += m_timer.interval();
    if (received != m_receivedAtCheck && m_msSinceCheck < kMsPerLivenessCheck) {
        m_receivedAtCheck = received;
        return true;
    }
    m_receivedAtCheck = received;
    m_msSinceCheck = 0;
    return m_capture->alive();
}

void PulseAudioRecord::SetTimerPeriod(int ms) {
    const int period = std::max(ms, kTimerPeriodMs);
    if (m_timer.interval() != period)
        m_timer.setInterval(period);
}

DisplayData PulseAudioRecord::GetDisplayArray(int points) {
    DisplayData data(static_cast<std::size_t>(std::max(points, 0)), 0);
    const std::lock_guard lock(m_recentMutex);
    const std::size_t channels = static_cast<std::size_t>(m_format.channels);
    const std::size_t frames = m_recent.size() / std::max<std::size_t>(channels, 1);
    // The newest stretch of sound, one point per frame, as far as it reaches.
    const std::size_t span = std::min(frames, data.size() * 4);
    for (std::size_t i = 0; i < data.size() && span > 0; ++i) {
        const std::size_t frame = frames - span + i * span / data.size();
        data[i] = m_recent[frame * channels];
    }
    return data;
}

} // namespace sonvale::pulse
