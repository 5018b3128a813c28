/*
 * Turns commands from other programs into the recorder's own button actions and sums up the
 * outcome as a Reply. A command first runs the beforeCommand hook, then is refused if the
 * recorder's state does not fit, and otherwise runs inside held(), which collects message boxes
 * into the answer. The variants taking an Answer reuse the same commands but run them, or deliver
 * their reply, once a cut is placed or capture has begun. Separately, the recorder's state
 * listener feeds status changes to the changed callback.
 */
#include "RemoteControl.h"

#include "recording/Recorder.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <utility>

namespace sonvale {

namespace {

const QString kNothingRecorded = QStringLiteral("No recording is running.");

} // namespace

QString RemoteControl::unknownInputText(const QString& input) {
    return QStringLiteral("No input is named \"%1\"; --list-inputs shows them.").arg(input);
}

void HeldMessages::show(const QString& title, const QString& text, MessageIcon icon) {
    if (m_holding)
        m_held.push_back({title, text, icon});
    else
        m_shown.show(title, text, icon);
}

// The exchange leaves the list empty, so no message is handed out twice, and later ones go
// straight to the window.
std::vector<HeldMessages::Message> HeldMessages::release() {
    m_holding = false;
    return std::exchange(m_held, {});
}

RemoteControl::RemoteControl(RecorderContext& context, Recorder& recorder, DeviceOptions& devices,
                             HeldMessages& messages)
    : m_ctx(context), m_recorder(recorder), m_devices(devices), m_messages(messages) {
    // The listener captures this, and the recorder offers no way to remove it, so this object must
    // outlive the recorder's last notification.
    m_recorder.onStateChanged([this] { recorderChanged(); });
}

// Holding is a plain flag, not a count, so commands run through here must not nest: the inner
// release would end the outer hold.
template <typename Command> RemoteControl::Reply RemoteControl::held(Command command) {
    m_messages.hold();
    Reply reply;
    try {
        reply = command();
    } catch (...) {
        // The messages are the window's again whatever happened; the caller's guard reports.
        auto messages = m_messages.release();
        for (const auto& message : messages)
            m_messages.showNow(message);
        throw;
    }
    auto messages = m_messages.release();
    QStringList words;
    // simplified() folds line breaks into spaces, so each message takes one line: title "Recording
    // stopped" with text "A", a blank line and "B" gives "Recording stopped: A B".
    for (const auto& message : messages)
        words << (message.title + QStringLiteral(": ") + message.text).simplified();
    // A message the command set itself takes precedence over the collected words.
    if (reply.message.isEmpty())
        reply.message = words.join(QLatin1Char('\n'));
    if (!messages.empty() && afterReply) {
        afterReply([this, messages = std::move(messages)] {
            for (const auto& message : messages)
                m_messages.showNow(message);
        });
    }
    return reply;
}

RemoteControl::Reply RemoteControl::record(const QString& input) {
    if (beforeCommand)
        beforeCommand();
    m_recorder.finishPendingCut(); // a Stop just pressed ends that recording first
    if (m_ctx.state.IsRecording)
        return {Failure::kAlreadyRecording, QStringLiteral("A recording is already running."), {}};
    if (!input.isEmpty()) {
        const auto named = nameInputs(m_devices.offeredInputs());
        // The match is exact, against the lines nameInputs builds, so a bracketed device name must
        // be given in full. choose() is reached only when a match exists.
        const auto match = std::find_if(named.begin(), named.end(),
                                        [&](const NamedInput& n) { return n.line == input; });
        if (match == named.end() || !m_devices.choose(match->input)) {
            return {Failure::kUnknownInput, unknownInputText(input), {}};
        }
    }
    return held([this] {
        m_recorder.cmdRecMan_Click();
        // Read after the click, since starting a recording forms a new name. The failure below
        // carries no text, so held() fills in what the recorder said.
        const QString path = m_ctx.state.RecordPath;
        if (!m_ctx.state.IsRecording || !QFileInfo::exists(path))
            return Reply{Failure::kNotStarted, {}, {}};
        return Reply{Failure::kNone, {}, {path}};
    });
}

RemoteControl::Reply RemoteControl::stop() {
    if (beforeCommand)
        beforeCommand();
    if (!m_ctx.state.IsRecording)
        return {Failure::kNotRecording, kNothingRecorded, {}};
    // The file list is read after the stop. When no listed file is left on disk, the reply still
    // counts as a success, with no paths.
    return held([this] {
        m_recorder.cmdStopMan_Click();
        Reply reply;
        // A file the recorder had to remove (it held nothing) is no recording.
        for (const QString& path : m_recorder.recordingFiles()) {
            if (QFileInfo::exists(path))
                reply.paths << path;
        }
        return reply;
    });
}

RemoteControl::Reply RemoteControl::pause() {
    if (beforeCommand)
        beforeCommand();
    if (!m_ctx.state.IsRecording)
        return {Failure::kNotRecording, kNothingRecorded, {}};
    // Pause and resume both press the same button, so this check keeps a second pause from
    // resuming the recording.
    if (m_ctx.state.IsPaused)
        return {Failure::kAlreadyPaused, QStringLiteral("The recording is paused already."), {}};
    return held([this] {
        m_recorder.cmdPause_Click();
        return Reply{m_ctx.state.IsPaused ? Failure::kNone : Failure::kNotRecording, {}, {}};
    });
}

RemoteControl::Reply RemoteControl::resume() {
    if (beforeCommand)
        beforeCommand();
    if (!m_ctx.state.IsRecording)
        return {Failure::kNotRecording, kNothingRecorded, {}};
    if (!m_ctx.state.IsPaused)
        return {Failure::kNotPaused, QStringLiteral("The recording is not paused."), {}};
    return held([this] {
        m_recorder.cmdPause_Click();
        // A file that refused the paused sound ends the recording instead.
        return Reply{m_ctx.state.IsRecording ? Failure::kNone : Failure::kNotStarted, {}, {}};
    });
}

RemoteControl::Reply RemoteControl::toggle() {
    return m_ctx.state.IsRecording ? stop() : record(QString());
}

// `cuts` must agree with the checks inside `command`: whenCutPlaced needs an action that makes a
// cut or ends the recording, and a refused command does neither. Pausing an already paused
// recording is therefore answered at once with kAlreadyPaused.
void RemoteControl::later(Reply (RemoteControl::*command)(), bool (RemoteControl::*cuts)() const,
                          Answer answer) {
    if (beforeCommand)
        beforeCommand();
    // The state the command finds is the one judged here: whatever could change it makes
    // this cut first.
    m_recorder.finishPendingCut();
    if (!(this->*cuts)()) {
        answer((this->*command)()); // a refusal, or nothing to wait for
        return;
    }
    m_recorder.whenCutPlaced(
        [this, command, answer = std::move(answer)] { answer((this->*command)()); });
}

bool RemoteControl::stopCuts() const {
    return m_ctx.state.IsRecording;
}

bool RemoteControl::pauseCuts() const {
    return m_ctx.state.IsRecording && !m_ctx.state.IsPaused;
}

bool RemoteControl::resumeCuts() const {
    return m_ctx.state.IsRecording && m_ctx.state.IsPaused;
}

void RemoteControl::stopLater(Answer answer) {
    later(&RemoteControl::stop, &RemoteControl::stopCuts, std::move(answer));
}

void RemoteControl::pauseLater(Answer answer) {
    later(&RemoteControl::pause, &RemoteControl::pauseCuts, std::move(answer));
}

void RemoteControl::resumeLater(Answer answer) {
    later(&RemoteControl::resume, &RemoteControl::resumeCuts, std::move(answer));
}

// A Stop still waiting for its cut leaves IsRecording true. Finishing it first makes this toggle
// start a new recording; otherwise it would take the stop branch and be answered with
// kNotRecording. The beforeCommand hook runs here, in later() and in the command itself, so it
// must bear being repeated.
void RemoteControl::toggleLater(Answer answer) {
    if (beforeCommand)
        beforeCommand();
    m_recorder.finishPendingCut(); // a Stop just pressed ends that recording first
    if (m_ctx.state.IsRecording)
        stopLater(std::move(answer));
    else
        recordLater(QString(), std::move(answer));
}

void RemoteControl::recordLater(const QString& input, Answer answer) {
    const Reply reply = record(input);
    if (!reply.ok()) {
        answer(reply);
        return;
    }
    // Success from record() is provisional, because the sound server may still refuse the capture.
    // The failure text is read inside the callback, when the outcome is known, and a refusal
    // replaces the whole reply, path included.
    m_recorder.whenStarted([this, reply, answer = std::move(answer)] {
        const QString& refused = m_recorder.lateStartFailure();
        answer(refused.isEmpty() ? reply : Reply{Failure::kNotStarted, refused, {}});
    });
}

RemoteControl::Status RemoteControl::status() const {
    const RecorderState& s = m_ctx.state;
    if (!s.IsRecording)
        return {};
    Status status;
    status.activity = s.IsPaused ? Activity::kPaused : Activity::kRecording;
    // Covers the whole recording across splits: 60000 ms in closed files plus 1500 ms in the
    // current one gives 61500. A negative duration counts as 0.
    status.elapsedMs = m_recorder.earlierFilesMs() +
                       (m_ctx.engine.file ? std::max<qint64>(m_ctx.engine.file->Duration(), 0) : 0);
    status.path = s.RecordPath;
    return status;
}

QString RemoteControl::activityName(Activity activity) {
    switch (activity) {
    case Activity::kRecording:
        return QStringLiteral("recording");
    case Activity::kPaused:
        return QStringLiteral("paused");
    case Activity::kIdle:
        break;
    }
    return QStringLiteral("idle");
}

// Two devices A and B both offering "Mic" give "Mic" and "Mic (B)". A second "Mic" from B would
// repeat a taken line and is left out, as is an input without a name, so each line leads to one
// input.
std::vector<RemoteControl::NamedInput>
RemoteControl::nameInputs(const std::vector<DeviceOptions::OfferedInput>& inputs) {
    std::vector<NamedInput> named;
    QSet<QString> taken;
    for (const DeviceOptions::OfferedInput& input : inputs) {
        QString line = input.name;
        if (taken.contains(line))
            line = QStringLiteral("%1 (%2)").arg(input.name, input.deviceName);
        if (line.isEmpty() || taken.contains(line))
            continue;
        taken.insert(line);
        named.push_back({line, input});
    }
    return named;
}

QStringList RemoteControl::inputs() {
    if (beforeCommand)
        beforeCommand();
    QStringList lines;
    for (const NamedInput& input : nameInputs(m_devices.offeredInputs()))
        lines << input.line;
    return lines;
}

void RemoteControl::recorderChanged() {
    const Status now = status();
    // Elapsed time is left out of the comparison, as it differs on nearly every call. The path is
    // included so that a split, which stays kRecording, is still reported.
    if (now.activity == m_lastStatus.activity && now.path == m_lastStatus.path)
        return;
    // Stored before the callback, so a notification raised from within it is compared with the new
    // status.
    m_lastStatus = now;
    if (changed)
        changed(now);
}

} // namespace sonvale
