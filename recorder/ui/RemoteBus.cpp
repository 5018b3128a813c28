/*
 * Lets other programs drive the recorder by D-Bus calls and hear of its changes by signal. claim()
 * puts the object on the bus; after that Record, Stop, Pause, Resume and Toggle go through
 * replyLater(), which puts off the answer until the control hands one over, while Inputs goes
 * through run() and answers at once. Refusals travel as error names built by errorName() and read
 * back by failureNamed() from one table. The object holds a reference to the control and sits in
 * its change handler, so the control must outlive it.
 */
#include "RemoteBus.h"

#include "Guarded.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <utility>

namespace sonvale {

const QString RemoteBus::kService = QStringLiteral("org.sonvale.Sonvale");
const QString RemoteBus::kPath = QStringLiteral("/org/sonvale/Sonvale");
// Must equal the "D-Bus Interface" class info in the header: Qt exports the slots under that name,
// and bringOtherForward() addresses them by this one.
const QString RemoteBus::kInterface = QStringLiteral("org.sonvale.Sonvale");
const QString RemoteBus::kErrorPrefix = QStringLiteral("org.sonvale.Sonvale.Error.");

RemoteBus::RemoteBus(RemoteControl& control, std::function<void()> bringForward)
    : m_control(control), m_bringForward(std::move(bringForward)) {
    // The handler captures this, which is why the destructor takes it out again. While the object
    // is registered, the emitted signal also goes out on the bus.
    m_control.changed = [this](const RemoteControl::Status& status) {
        emit StateChanged(RemoteControl::activityName(status.activity), status.path);
    };
}

RemoteBus::~RemoteBus() {
    m_control.changed = nullptr;
}

RemoteBus::Claim RemoteBus::claim(QDBusConnection bus) {
    if (!bus.isConnected() || !bus.interface())
        return Claim::kNoBus;
    // The object goes up before the name is taken, so that a program that sees the name appear can
    // call it at once.
    if (!bus.registerObject(kPath, this,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals))
        return Claim::kNoBus;
    // Without queueing, a second recorder learns at once that the name is held instead of waiting
    // in line for it; without replacement, a later one cannot take the name from this one.
    const auto reply =
        bus.interface()->registerService(kService, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid())
        return Claim::kNoBus;
    if (reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return Claim::kOwned;
    // Another recorder answers under the name, so this object must not stay reachable on the
    // connection.
    bus.unregisterObject(kPath);
    return Claim::kTaken;
}

bool RemoteBus::bringOtherForward(QDBusConnection bus) {
    // Blocks the calling thread for up to 10000 ms, that is ten seconds. An error or a timeout
    // comes back as an error message and so gives false.
    const QDBusMessage reply = bus.call(
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Raise")),
        QDBus::Block, 10000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

namespace {

// The refusals by name, both ways: the recorder answers with them, the command line reads
// them back.
struct NamedFailure {
    RemoteControl::Failure failure;
    const char* name;
};
constexpr NamedFailure kFailureNames[] = {
    {RemoteControl::Failure::kAlreadyRecording, "AlreadyRecording"},
    {RemoteControl::Failure::kNotRecording, "NotRecording"},
    {RemoteControl::Failure::kAlreadyPaused, "AlreadyPaused"},
    {RemoteControl::Failure::kNotPaused, "NotPaused"},
    {RemoteControl::Failure::kUnknownInput, "UnknownInput"},
    {RemoteControl::Failure::kNotStarted, "NotStarted"},
};

} // namespace

// Builds the name from the table: kNotPaused gives org.sonvale.Sonvale.Error.NotPaused. A failure
// without a row, such as kNone, gives the one ending in Failed, which failureNamed() turns into
// nullopt.
QString RemoteBus::errorName(RemoteControl::Failure failure) {
    for (const NamedFailure& named : kFailureNames) {
        if (named.failure == failure)
            return kErrorPrefix + QLatin1String(named.name);
    }
    return kErrorPrefix + QStringLiteral("Failed");
}

std::optional<RemoteControl::Failure> RemoteBus::failureNamed(const QString& errorName) {
    for (const NamedFailure& named : kFailureNames) {
        if (errorName == kErrorPrefix + QLatin1String(named.name))
            return named.failure;
    }
    return std::nullopt;
}

// Runs a command that answers at once. If it fails, the caller on the bus gets an error reply,
// which makes Qt ignore the return value; a local caller gets the empty result set up here, so the
// command's type must have a default value.
template <typename Command> auto RemoteBus::run(const char* name, Command command) {
    decltype(command()) result{};
    if (!runGuarded(name, [&] { result = command(); }) && calledFromDBus())
        sendErrorReply(errorName(RemoteControl::Failure::kNone),
                       QStringLiteral("The recorder stopped on an internal error."));
    return result;
}

QVariant RemoteBus::carried(const RemoteControl::Reply& reply, Carries carries) {
    switch (carries) {
    case Carries::kPaths:
        return QVariant(reply.paths);
    case Carries::kPath:
        // value(0) gives an empty string for an empty list, where an index would be out of range.
        return QVariant(reply.paths.value(0));
    case Carries::kNothing:
        break;
    }
    return {};
}

QString RemoteBus::Record(const QString& input) {
    return replyLater(
               "D-Bus Record",
               [&](RemoteControl::Answer done) { m_control.recordLater(input, std::move(done)); },
               [&] { return m_control.record(input); }, Carries::kPath)
        .toString();
}

// On the bus, start gets a callback that may run long after this method has returned; elsewhere,
// atOnce does the work before the return. The name is kept as a bare pointer in that callback, so
// it must be a string literal or live as long.
QVariant RemoteBus::replyLater(const char* name, const Later& start, const AtOnce& atOnce,
                               Carries carries) {
    if (!calledFromDBus())
        return run(name, [&] { return carried(atOnce(), carries); });
    // Tells Qt to send no reply of its own when the slot returns; from here on the Call below owes
    // the caller its answer.
    setDelayedReply(true);
    // The call's reply, sent once: by the command, or for it should it fail on the way or
    // never run (its last holder gone), so no caller waits for an answer that cannot come.
    struct Call {
        Call(QDBusConnection connection, QDBusMessage call)
            : bus(std::move(connection)), message(std::move(call)) {}
        // A copy would send a second reply from its own destructor, so the lambdas share one Call
        // by pointer.
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        ~Call() { failed(); }
        void failed() {
            if (std::exchange(answered, true))
                return;
            bus.send(message.createErrorReply(
                errorName(RemoteControl::Failure::kNone),
                QStringLiteral("The recorder stopped on an internal error.")));
        }
        QDBusConnection bus;
        QDBusMessage message;
        bool answered = false;
    };
    // The connection and message are taken now because the D-Bus context holds only while the slot
    // runs.
    auto call = std::make_shared<Call>(connection(), message());
    const auto send = [call, carries](const RemoteControl::Reply& reply) {
        if (std::exchange(call->answered, true))
            return;
        if (!reply.ok()) {
            call->bus.send(call->message.createErrorReply(
                errorName(reply.failure), reply.message.isEmpty()
                                              ? QStringLiteral("The recording did not start.")
                                              : reply.message));
        } else {
            // Pause and Resume need the reply without arguments, since carried() gives them an
            // invalid QVariant, which cannot be sent as a value.
            call->bus.send(carries == Carries::kNothing
                               ? call->message.createReply()
                               : call->message.createReply(carried(reply, carries)));
        }
    };
    const auto internalError = [call] { call->failed(); };
    const bool started = runGuarded(name, [&] {
        // Captures by value, as the locals here may be gone when the answer comes.
        start([send, internalError, name](const RemoteControl::Reply& reply) {
            if (!runGuarded(name, [&] { send(reply); }))
                internalError();
        });
    });
    // If the command had already answered before it failed, failed() finds the flag set and sends
    // nothing more.
    if (!started)
        internalError();
    // A bus caller never sees this empty value, because the reply was delayed.
    return {};
}

QStringList RemoteBus::Stop() {
    return replyLater(
               "D-Bus Stop",
               [&](RemoteControl::Answer done) { m_control.stopLater(std::move(done)); },
               [&] { return m_control.stop(); }, Carries::kPaths)
        .toStringList();
}

void RemoteBus::Pause() {
    replyLater(
        "D-Bus Pause", [&](RemoteControl::Answer done) { m_control.pauseLater(std::move(done)); },
        [&] { return m_control.pause(); }, Carries::kNothing);
}

void RemoteBus::Resume() {
    replyLater(
        "D-Bus Resume", [&](RemoteControl::Answer done) { m_control.resumeLater(std::move(done)); },
        [&] { return m_control.resume(); }, Carries::kNothing);
}

QStringList RemoteBus::Toggle() {
    return replyLater(
               "D-Bus Toggle",
               [&](RemoteControl::Answer done) { m_control.toggleLater(std::move(done)); },
               [&] { return m_control.toggle(); }, Carries::kPaths)
        .toStringList();
}

// Qt sends the returned name first, then the two reference parameters as further output values, in
// this order.
QString RemoteBus::Status(qlonglong& elapsedMs, QString& path) {
    const RemoteControl::Status status = m_control.status();
    elapsedMs = status.elapsedMs;
    path = status.path;
    return RemoteControl::activityName(status.activity);
}

QStringList RemoteBus::Inputs() {
    return run("D-Bus Inputs", [&] { return m_control.inputs(); });
}

void RemoteBus::Raise() {
    runGuarded("D-Bus Raise", [&] { m_bringForward(); });
}

} // namespace sonvale
