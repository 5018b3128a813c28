/*
 * Turns clock steps given by the caller into recorded and played sound. On the recording side
 * advance() makes samples, the gate passes them into m_captured, and the feed draws them out
 * through takeCaptured() to cut them into blocks for the current file. The player works through
 * queued blocks period by period, and the file object stores raw samples or fails as its switches
 * say. Format and block size must be set before the recorder's Start(), which hands them to the
 * gate and the feed. Signals go out in the middle of this work, so a handler may stop or restart
 * the object that is still busy.
 */
#include "SimEngine.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace sonvale::sim {

namespace {

// Level 91 is full scale and each step down is 1 dB: 91 gives 32767, 85 gives 16422. Level 0 is
// true silence rather than a very small amplitude, and levels above 91 are held there so the
// result fits 16 bits.
std::int16_t amplitudeForLevel(int level) {
    if (level <= 0)
        return 0;
    const double amplitude = 32767.0 * std::pow(10.0, (std::min(level, 91) - 91) / 20.0);
    return static_cast<std::int16_t>(std::lround(amplitude));
}

// Picks evenly spaced frames and shows their first channel only. Eight stereo frames on four
// points use frames 0, 2, 4 and 6, which are samples 0, 4, 8 and 12. Without sound the points stay
// zero, and a negative count gives an empty result.
DisplayData displayFrom(const SampleBlock& samples, int channels, int points) {
    DisplayData data(static_cast<size_t>(std::max(points, 0)), 0);
    const size_t frames = channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    for (size_t i = 0; i < data.size() && frames > 0; ++i)
        data[i] = samples[(i * frames / data.size()) * static_cast<size_t>(channels)];
    return data;
}

} // namespace

std::vector<SimDevice> oneCard(const QStringList& sourceNames) {
    SimDevice card{QStringLiteral("Sim Card"), true, {}};
    for (const QString& name : sourceNames)
        card.sources.push_back({name, 32768}); // as a system would have it: half way
    // A full copy, so the default entry has its own sources: changing a volume there leaves the
    // card's volume alone.
    SimDevice fallback = card;
    fallback.name = QStringLiteral("Default recording device");
    return {fallback, card};
}

// ---------------- SimAudioRecord ----------------

void SimAudioRecord::setInputLevel(int left, int right) {
    m_levelLeft = left;
    m_levelRight = right;
}

int SimAudioRecord::DeviceCount() {
    return m_choice.count();
}

void SimAudioRecord::SelectDevice(int index) {
    m_choice.selectDevice(index);
}

bool SimAudioRecord::DeviceUsable() {
    return m_choice.usable();
}

QString SimAudioRecord::DeviceName() {
    return m_choice.deviceName();
}

int SimAudioRecord::SourceCount() {
    return m_choice.inputCount();
}

void SimAudioRecord::SelectSource(int index) {
    m_choice.selectInput(index);
}

QString SimAudioRecord::SourceName() {
    const SimSource* source = m_choice.input();
    return source ? source->name : QString();
}

void SimAudioRecord::SetSourceSelected(bool selected) {
    // Only a selection is noted; deselecting, or selecting with no valid source, keeps the last
    // recorded device and source.
    if (selected && m_choice.input()) {
        m_recordedDevice = m_choice.selectedDevice();
        m_recordedSource = m_choice.selectedInput();
    }
}

int SimAudioRecord::SourceVolume() {
    const SimSource* source = m_choice.input();
    return source ? source->volume : 0;
}

void SimAudioRecord::SetSourceVolume(int volume) {
    if (SimSource* source = m_choice.input())
        source->volume = std::clamp(volume, 0, 65535);
}

void SimAudioRecord::SetSoundActivation(bool on) {
    m_activation = on;
    m_gate.setActivation(on);
}

void SimAudioRecord::SetAttackLevel(int dB) {
    m_attackDb = dB;
    m_gate.setAttackDb(dB);
}

void SimAudioRecord::SetReleaseLevel(int dB) {
    m_releaseDb = dB;
    m_gate.setReleaseDb(dB);
}

void SimAudioRecord::SetReleaseTime(int ms) {
    m_releaseMs = ms;
    m_gate.setReleaseMs(ms);
}

void SimAudioRecord::Start() {
    // Counted even when the start fails. tick() compares this number to notice that a handler has
    // restarted the capture.
    ++m_startCount;
    m_lastError = startError;
    if (failed(startError))
        return;
    // Running is already true while the start awaits its answer; Starting() tells the two states
    // apart, and advance() makes no sound until it turns false.
    m_running = true;
    m_currentSamples = 0;
    m_msSinceTimer = 0;
    m_framesCaptured = 0;
    m_captureRemainder = 0;
    m_gate.prepare(m_format.rate, m_format.channels, capture::CaptureGate::kPrerollMs);
    m_captured.clear();
    m_newest.clear();
    m_feed.begin(m_blockSize, m_format.channels, m_format.samplesFor(2 * timerPeriodMs));
    m_startPeriodsLeft = startAfterPeriods;
}

void SimAudioRecord::answerStart() {
    // With startAfterPeriods at 3, the first two periods end here and the third gives the answer.
    // The count is then 0, so Starting() is already false when the handlers run.
    if (--m_startPeriodsLeft > 0)
        return;
    if (!failed(startRefusal)) {
        emit Started();
        return;
    }
    m_feed.end();
    m_feed.sendNowhere();
    // Set before the signal, so a handler finds the recorder stopped and may start it again.
    m_running = false;
    m_lastError = startRefusal;
    emit StartFailed(startRefusal);
}

void SimAudioRecord::Stop() {
    m_running = false;
    m_startPeriodsLeft = 0;
    m_marksToTell.clear();
    // Sound not yet cut is dropped before the feed ends. m_newest is kept, so the display still
    // has the last stretch cut until the next Start().
    m_captured.clear();
    m_feed.end();
    m_feed.sendNowhere();
}

void SimAudioRecord::failCapture(EngineError error) {
    // What arrived before the end still belongs to the recording.
    (void)CutTo(nullptr);
    m_feed.end();
    m_running = false;
    m_lastError = error;
    emit CaptureFailed(error);
}

DisplayData SimAudioRecord::GetDisplayArray(int points) {
    // A cut may just have emptied m_captured; the stretch it took is shown then, so the display
    // doesn't fall to zero between periods.
    return displayFrom(m_captured.empty() ? m_newest : m_captured, m_format.channels, points);
}

void SimAudioRecord::capture(int ms) {
    // A 441 Hz square wave at the input level, through the gate as on a real card.
    const qint64 scaled = static_cast<qint64>(m_format.rate) * ms + m_captureRemainder;
    // The part of a frame left over is carried to the next call, so no sound is lost to rounding.
    // At 11025 Hz, 50 ms is 551.25 frames: three calls give 551 and the fourth gives 552.
    const auto frames = static_cast<int>(scaled / 1000);
    m_captureRemainder = static_cast<int>(scaled % 1000);
    const std::int16_t left = amplitudeForLevel(m_levelLeft);
    const std::int16_t right = amplitudeForLevel(m_levelRight);
    m_chunk.clear();
    for (int i = 0; i < frames; ++i, ++m_framesCaptured) {
        // The sign turns every 50 frames, which makes 441 Hz at a rate of 44100. m_framesCaptured
        // runs on across calls, so neither the wave nor the ramp breaks where two calls meet.
        const int sign = (m_framesCaptured / 50) % 2 == 0 ? 1 : -1;
        const auto ramp = static_cast<std::int16_t>(m_framesCaptured % kRampPeriod);
        m_chunk.push_back(rampInput ? ramp : static_cast<std::int16_t>(sign * left));
        if (m_format.channels == 2)
            m_chunk.push_back(rampInput ? ramp : static_cast<std::int16_t>(sign * right));
    }
    m_gate.process(m_chunk.data(), m_chunk.size(),
                   [this](const std::int16_t* samples, std::size_t count) {
                       m_captured.insert(m_captured.end(), samples, samples + count);
                       // Counts frames that passed the gate, not frames made: sound the gate holds
                       // back doesn't move CurrentSamples().
                       m_currentSamples += static_cast<qint64>(count) / m_format.channels;
                   });
}

void SimAudioRecord::tick() {
    // A handler below may call Stop(), or Stop() and Start(). Checking m_running alone would miss
    // the second case and go on with the old period inside the new capture, so the start number is
    // compared too.
    const int startCount = m_startCount;
    const auto written = m_feed.pump(false);
    // As the real card's feed thread tells it: after the writing, not from inside it.
    if (written == capture::FileFeed::Result::kRefused)
        emit WriteFailed();
    if (!m_running || m_startCount != startCount)
        return;
    std::vector<int> told;
    for (auto& [marker, periods] : m_marksToTell) {
        if (--periods <= 0)
            told.push_back(marker);
    }
    // Due marks are removed before any is told: a handler may call PlaceCut() or Stop(), which
    // change this list while a loop over it would still be running.
    std::erase_if(m_marksToTell, [](const auto& mark) { return mark.second <= 0; });
    for (const int marker : told) {
        if (!m_running || m_startCount != startCount)
            return;
        emit CutPlaced(marker);
    }
    if (!m_running || m_startCount != startCount)
        return;
    m_msSinceTimer += timerPeriodMs;
    if (m_msSinceTimer < m_requestedTimerMs)
        return;
    // The surplus is dropped, so Timer keeps to whole periods. With 50 ms periods and 120 ms
    // requested, it comes every 150 ms.
    m_msSinceTimer = 0;
    emit Timer(m_currentSamples, m_gate.takeLevel(0), m_gate.takeLevel(1));
}

std::size_t SimAudioRecord::takeCaptured(std::int16_t* into, std::size_t room) {
    const std::size_t got = std::min(room, m_captured.size());
    std::copy_n(m_captured.begin(), got, into);
    // Copied before the erase below, for GetDisplayArray(). A call that takes nothing leaves the
    // earlier stretch in place.
    if (got > 0)
        m_newest.assign(m_captured.begin(), m_captured.begin() + static_cast<std::ptrdiff_t>(got));
    m_captured.erase(m_captured.begin(), m_captured.begin() + static_cast<std::ptrdiff_t>(got));
    return got;
}

EngineError SimAudioRecord::CutTo(AudioFile* file, qint64 frames) {
    return feedResult(m_feed.cutTo(capture::writingInto(file, EngineError::kWriteFailed),
                                   capture::samplesOf(frames, m_format.channels)));
}

EngineError SimAudioRecord::CutAndHold() {
    return feedResult(m_feed.cutAndHold());
}

EngineError SimAudioRecord::CutAndKeep() {
    // The limit goes to the feed in samples over all channels: 1000 ms of 44100 Hz stereo is
    // 88200.
    return feedResult(m_feed.cutAndKeep(static_cast<std::size_t>(m_format.samplesFor(m_keepMs)) *
                                        static_cast<std::size_t>(m_format.channels)));
}

void SimAudioRecord::RestartCount() {
    m_currentSamples = 0;
}

int SimAudioRecord::PlaceCut() {
    // Nothing is on its way before the server takes the capture.
    if (placedAfterPeriods <= 0 || !m_running || Starting())
        return 0;
    if (m_feed.cutAndHold() == capture::FileFeed::Result::kRefused)
        emit WriteFailed();
    // Numbers start at 1, since 0 tells the caller that there is no CutPlaced to wait for. They
    // run on over later starts, so a mark is not mistaken for one of an earlier capture.
    m_marksToTell.emplace_back(++m_markNumber, placedAfterPeriods);
    return m_markNumber;
}

void SimAudioRecord::advance(int ms) {
    // Sound arrives as the clock moves, so a drain between two periods finds it; the events
    // come once a period.
    while (ms > 0) {
        // Steps end at period borders, and the unfinished part is kept for the next call. With 50
        // ms periods and 30 ms already gone, advance(70) takes 20 ms, ticks, takes 50 ms and ticks
        // again. timerPeriodMs must be above zero or the loop would not end.
        const int step = std::min(ms, timerPeriodMs - m_clockRemainderMs);
        ms -= step;
        m_clockRemainderMs += step;
        if (m_running && !Starting())
            capture(step);
        if (m_clockRemainderMs < timerPeriodMs)
            continue;
        m_clockRemainderMs = 0;
        // Sound comes from the period after the server took the capture.
        if (m_running && Starting()) {
            answerStart();
            continue;
        }
        if (m_running)
            tick();
    }
}

// ---------------- SimAudioFile ----------------

AudioFormat SimAudioFile::FormatOf(FileKind kind) {
    // Like the real writers: WAV and FLAC at their own rate and channels, Ogg Vorbis at the
    // usual rate and Opus at 48 kHz with their channels, MP3 with the encoder's channels.
    if (kind == FileKind::kWav || kind == FileKind::kFlac)
        return AudioFormat{fileFormat().rate, fileFormat().channels};
    if (kind == FileKind::kOgg)
        return AudioFormat{rate, fileFormat().channels};
    if (kind == FileKind::kOpus)
        return AudioFormat{48000, fileFormat().channels};
    return AudioFormat{rate, m_encoder ? m_encoder->channels() : 2};
}

void SimAudioFile::Create(const QString& path, FileKind kind) {
    ++createCount;
    // Ends the previous file first. Its result in m_lastError is replaced below, so a caller who
    // wants it calls Close() and reads it before creating the next file.
    Close();
    lastKind = kind;
    m_format = FormatOf(kind);
    m_framesWritten = 0;
    if (beforeCreate)
        beforeCreate(path);
    m_file.setFileName(path);
    if (failCreate) {
        m_lastError = EngineError::kCannotCreate;
        return;
    }
    // NewOnly never overwrites: a file that beforeCreate has put at this path makes the open fail,
    // and the check below then reports kAlreadyExists.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        m_lastError =
            QFileInfo::exists(path) ? EngineError::kAlreadyExists : EngineError::kCannotCreate;
        return;
    }
    m_writing = true;
    m_lastError = EngineError::kNone;
}

void SimAudioFile::WriteArray(const SampleBlock& block) {
    if (!m_writing) {
        m_lastError = EngineError::kNotOpen;
        return;
    }
    const auto bytes = static_cast<qint64>(block.size() * sizeof(std::int16_t));
    // Without keepSound only the count grows, but failWrites still takes the failing branch below.
    if (!keepSound && !failWrites) {
        m_framesWritten += static_cast<qint64>(block.size()) / m_format.channels;
        return;
    }
    // Flushed after each block, so the size on disk is right while the file is still being
    // written.
    if (failWrites || m_file.write(reinterpret_cast<const char*>(block.data()), bytes) != bytes ||
        !m_file.flush()) {
        m_lastError = EngineError::kWriteFailed;
        return;
    }
    m_framesWritten += static_cast<qint64>(block.size()) / m_format.channels;
}

qint64 SimAudioFile::Duration() {
    // Worked out from the frames counted, not the file's size, so it also holds with keepSound
    // off. 66150 frames at 44100 Hz give 1500 ms.
    return m_framesWritten * 1000 / m_format.rate + extraDurationMs;
}

void SimAudioFile::Open(const QString& path, int /*kind*/, int /*mode*/) {
    Close();
    // The raw samples carry no header to read a format from, so stereo at the set rate is assumed.
    m_format = AudioFormat{rate, 2};
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_lastError = EngineError::kCannotOpen;
        return;
    }
    // Four bytes are one stereo frame of 16-bit samples; anything shorter holds no sound.
    if (m_file.size() < 4) {
        m_file.close(); // a file that failed to open leaves nothing open
        m_lastError = EngineError::kNotAudio;
        return;
    }
    m_lastError = EngineError::kNone;
}

qint64 SimAudioFile::SampleCount() {
    if (!m_file.isOpen() || m_writing)
        return 0;
    return m_file.size() / 2 / m_format.channels;
}

SampleBlock SimAudioFile::ReadArray(int count) {
    // The count is in frames, the block in samples. Near the end the block shrinks to what was
    // read: asking for 100 stereo frames with 30 left gives 60 samples. A failed read gives an
    // empty block.
    SampleBlock block(static_cast<size_t>(std::max(count, 0)) * m_format.channels);
    const qint64 got = m_file.read(reinterpret_cast<char*>(block.data()),
                                   static_cast<qint64>(block.size() * sizeof(std::int16_t)));
    block.resize(static_cast<size_t>(std::max<qint64>(got, 0)) / sizeof(std::int16_t));
    return block;
}

qint64 SimAudioFile::Seek(qint64 position, int /*mode*/) {
    // From frames to bytes: stereo frame 100 starts at byte 400.
    m_file.seek(position * 2 * m_format.channels);
    return position;
}

void SimAudioFile::Close() {
    if (m_writing)
        m_lastError = failClose ? EngineError::kWriteFailed : EngineError::kNone;
    if (m_file.isOpen())
        m_file.close();
    m_writing = false;
}

// ---------------- SimAudioPlayer ----------------

void SimAudioPlayer::QueueArray(const SampleBlock& block) {
    // Blocks given before Start() or after Stop() are dropped, so the player must be started
    // before it is fed.
    if (!m_running)
        return;
    m_queue.push_back(block);
    // New sound allows another EndPlay once the queue runs dry again.
    m_endSent = false;
}

void SimAudioPlayer::Start() {
    m_lastError = startError;
    if (failed(startError))
        return;
    m_running = true;
    m_endSent = false;
    m_currentSamples = 0;
}

void SimAudioPlayer::Stop() {
    m_running = false;
    m_queue.clear();
    m_consumedInFront = 0;
}

// Playback goes on, unlike after Stop(), and the position returns to zero. The offset into the
// front block must be cleared with the queue, or the next block would be entered part way.
void SimAudioPlayer::Reset() {
    m_queue.clear();
    m_consumedInFront = 0;
    m_currentSamples = 0;
}

DisplayData SimAudioPlayer::GetDisplayArray(int points) {
    return displayFrom(m_queue.empty() ? SampleBlock{} : m_queue.front(), m_format.channels,
                       points);
}

void SimAudioPlayer::advance(int ms) {
    // Only whole periods count and the rest is not carried over, unlike in the recorder: 120 ms
    // with 50 ms periods plays 100 ms.
    for (int elapsed = 0; elapsed + timerPeriodMs <= ms && m_running; elapsed += timerPeriodMs) {
        qint64 frames = TimeToSamples(timerPeriodMs);
        while (frames > 0 && !m_queue.empty()) {
            const qint64 inFront =
                static_cast<qint64>(m_queue.front().size()) / m_format.channels - m_consumedInFront;
            // One period may span several blocks. At 44100 Hz, 50 ms is 2205 frames: from blocks
            // of 1000 it takes two whole ones and 205 frames of the third, where m_consumedInFront
            // then stands.
            const qint64 take = std::min(frames, inFront);
            const SampleBlock& front = m_queue.front();
            const auto from = front.begin() + m_consumedInFront * m_format.channels;
            played.insert(played.end(), from, from + take * m_format.channels);
            m_consumedInFront += take;
            m_currentSamples += take;
            frames -= take;
            if (take == inFront) {
                // The block is gone before EndArrayPlay is told, so a handler may queue more,
                // which this same period goes on to play, or stop the player, which empties the
                // queue and ends the loop.
                m_queue.pop_front();
                m_consumedInFront = 0;
                emit EndArrayPlay();
            }
        }
        emit Timer(m_currentSamples, 60, 60);
        // Told once each time the queue runs dry, and also in the first period after a Start()
        // with nothing queued. The state is read after Timer, whose handler may have queued sound
        // or stopped the player.
        if (m_queue.empty() && !m_endSent && m_running) {
            m_endSent = true;
            emit EndPlay();
        }
    }
}

// ---------------- SimEngine ----------------

EngineObjects SimEngine::create() {
    EngineObjects objects;
    auto recordObject = std::make_unique<SimAudioRecord>();
    auto playerObject = std::make_unique<SimAudioPlayer>();
    auto fileObject = std::make_unique<SimAudioFile>();
    auto encoderObject = std::make_unique<Mp3LameEncoder>();
    // The handles are taken before ownership moves into the result. They stay valid only as long
    // as the returned objects live, so advance() must not be called after those are gone.
    record = recordObject.get();
    player = playerObject.get();
    file = fileObject.get();
    encoder = encoderObject.get();
    objects.record = std::move(recordObject);
    objects.player = std::move(playerObject);
    objects.file = std::move(fileObject);
    objects.encoder = std::move(encoderObject);
    return objects;
}

// The recorder goes through the whole time before the player begins; the two are not interleaved
// period by period.
void SimEngine::advance(int ms) {
    if (record)
        record->advance(ms);
    if (player)
        player->advance(ms);
}

} // namespace sonvale::sim
