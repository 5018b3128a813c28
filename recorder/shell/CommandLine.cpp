/*
 * Runs the recorder's command line: parseCommandLine turns the arguments into an Invocation, and
 * runCommand carries out its command over the D-Bus session bus. If no recorder runs, record and
 * toggle start one and wait for its bus name, status reports idle, the input list comes from an
 * engine created here, and stop, pause and resume fail. Replies and errors become lines on stdout
 * or stderr and an exit status. Parsing needs no Qt application object; runCommand creates its
 * own.
 */
#include "CommandLine.h"

#include "engine/RealEngine.h"
#include "options/DeviceOptions.h"
#include "remote/RemoteControl.h"
#include "ui/RemoteBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <map>
#include <utility>

namespace sonvale {

namespace {

using Command = Invocation::Command;

struct Option {
    const char* name;
    Command command;
};
// --help and --version are matched separately because they end the parsing at once.
constexpr Option kCommands[] = {
    {"--record", Command::kRecord},
    {"--stop", Command::kStop},
    {"--pause", Command::kPause},
    {"--resume", Command::kResume},
    {"--toggle", Command::kToggle},
    {"--status", Command::kStatus},
    {"--list-inputs", Command::kListInputs},
};

// A recorder started by a command has this long to come onto the bus (a first start on a
// loaded machine, with the sound server to reach, takes seconds).
constexpr int kStartWaitMs = 60000;
// Record waits for the file to exist; a sound server that is slow to answer takes seconds.
constexpr int kCallTimeoutMs = 60000;

// fputs takes the text as it is, so a percent sign in a file or input name is printed, not read as
// a format.
void printLine(std::FILE* stream, const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stream);
}

int fail(ExitStatus status, const QString& message) {
    printLine(stderr, QStringLiteral("sonvale: ") + message);
    return static_cast<int>(status);
}

// Failures the recorder names itself are looked up first and mostly have an exit status of their
// own. Other errors under the D-Bus prefix, such as no reply within the timeout, count as no
// recorder reached; the rest are general failures.
ExitStatus statusForError(const QString& errorName) {
    using Failure = RemoteControl::Failure;
    const std::optional<Failure> failure = RemoteBus::failureNamed(errorName);
    if (!failure) {
        return errorName.startsWith(QStringLiteral("org.freedesktop.DBus.Error."))
                   ? ExitStatus::kNoRecorder
                   : ExitStatus::kFailed;
    }
    switch (*failure) {
    case Failure::kAlreadyRecording:
        return ExitStatus::kAlreadyRecording;
    case Failure::kNotRecording:
        return ExitStatus::kNotRecording;
    case Failure::kUnknownInput:
        return ExitStatus::kUnknownInput;
    case Failure::kAlreadyPaused:
        return ExitStatus::kAlreadyPaused;
    case Failure::kNotPaused:
        return ExitStatus::kNotPaused;
    case Failure::kNotStarted:
    case Failure::kNone:
        break;
    }
    return ExitStatus::kFailed;
}

// The bus interface must exist; runCommand checks it for null first. An error reply counts as not
// running, since value() is then false.
bool recorderRuns(QDBusConnection& bus) {
    return bus.interface()->isServiceRegistered(RemoteBus::kService).value();
}

// Starts the recorder on its own, its output going nowhere, so a caller that reads this
// command's output (a script's $(...)) is not held open by the recorder; then waits for it
// to take its name on the bus.
bool startRecorder(QDBusConnection& bus, bool minimized) {
    // Set up before the launch so that the name cannot be taken unnoticed between start and wait.
    QDBusServiceWatcher watcher(RemoteBus::kService, bus,
                                QDBusServiceWatcher::WatchForRegistration);
    QEventLoop waiting;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &waiting,
                     &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &waiting, &QEventLoop::quit);
    QProcess recorder;
    // Runs this same executable without a command, which makes it start as the recorder.
    recorder.setProgram(QCoreApplication::applicationFilePath());
    if (minimized)
        recorder.setArguments({QStringLiteral("--minimized")});
    recorder.setStandardInputFile(QProcess::nullDevice());
    recorder.setStandardOutputFile(QProcess::nullDevice());
    recorder.setStandardErrorFile(QProcess::nullDevice());
    if (!recorder.startDetached())
        return false;
    deadline.start(kStartWaitMs);
    // No wait is needed if the name is already there. The loop ends on the name or on the
    // deadline, and quitting does not tell which it was, so the bus is asked again afterwards.
    if (!recorderRuns(bus))
        waiting.exec();
    return recorderRuns(bus);
}

QDBusMessage call(QDBusConnection& bus, const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(RemoteBus::kService, RemoteBus::kPath,
                                                          RemoteBus::kInterface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, kCallTimeoutMs);
}

int printAnswer(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ErrorMessage)
        return fail(statusForError(reply.errorName()), reply.errorMessage());
    for (const QVariant& value : reply.arguments()) {
        // A reply value may be one text or a list, and each entry gets its own line. Empty texts
        // are skipped, so an answer without a path prints nothing and still counts as done.
        const QStringList lines =
            value.canConvert<QStringList>() ? value.toStringList() : QStringList{value.toString()};
        for (const QString& line : lines) {
            if (!line.isEmpty())
                printLine(stdout, line);
        }
    }
    return static_cast<int>(ExitStatus::kDone);
}

int printStatus(const QString& state, qint64 elapsedMs, const QString& path) {
    printLine(stdout, QStringLiteral("state: ") + state);
    // The number has a dot and one decimal, whatever the locale: 83500 ms gives 83.5.
    printLine(stdout, QStringLiteral("elapsed: ") +
                          QString::number(static_cast<double>(elapsedMs) / 1000.0, 'f', 1));
    printLine(stdout, QStringLiteral("file: ") + path);
    return static_cast<int>(ExitStatus::kDone);
}

// Without a running recorder the inputs come from an engine of this command's own.
QStringList inputsHere() {
    // The engine must live until the lines are copied, as the inputs are read through its record
    // object.
    EngineObjects engine = createRealEngine();
    QStringList lines;
    for (const auto& input :
         RemoteControl::nameInputs(DeviceOptions::offeredInputs(*engine.record, 0, 1)))
        lines << input.line;
    return lines;
}

int listInputsHere() {
    const QStringList lines = inputsHere();
    if (lines.isEmpty())
        return fail(ExitStatus::kFailed, QStringLiteral("the sound server offers no inputs"));
    for (const QString& line : lines)
        printLine(stdout, line);
    return static_cast<int>(ExitStatus::kDone);
}

} // namespace

Invocation parseCommandLine(const QStringList& arguments) {
    Invocation invocation;
    const auto bad = [&](const QString& error) {
        invocation.command = Command::kBadUsage;
        invocation.error = error;
        return invocation;
    };
    QString firstCommand;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // kWindow doubles as the mark for an argument that is no command.
        Command command = Command::kWindow;
        for (const Option& option : kCommands) {
            if (argument == QLatin1String(option.name))
                command = option.command;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            command = Command::kHelp;
        else if (argument == QLatin1String("--version") || argument == QLatin1String("-v"))
            command = Command::kVersion;
        if (command != Command::kWindow) {
            // Help and version win over a command before them and stop the reading of what
            // follows: --record --help gives help, although two commands are otherwise refused.
            if (command == Command::kHelp || command == Command::kVersion) {
                invocation.command = command;
                return invocation;
            }
            // Repeating the same command is refused as well.
            if (!firstCommand.isEmpty())
                return bad(
                    QStringLiteral("one command at a time: %1 and %2").arg(firstCommand, argument));
            firstCommand = argument;
            invocation.command = command;
        } else if (argument == QLatin1String("--input") ||
                   argument.startsWith(QLatin1String("--input="))) {
            if (argument.contains(QLatin1Char('='))) {
                // Cuts at the first equals sign only, so --input=a=b names the input a=b.
                invocation.input = argument.section(QLatin1Char('='), 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken whatever it looks like, so a name may begin with a
                // dash.
                invocation.input = arguments[++i];
            } else {
                return bad(
                    QStringLiteral("--input needs the name of an input (see --list-inputs)"));
            }
            // An empty name is refused because later code reads empty as no --input given.
            if (invocation.input.isEmpty())
                return bad(
                    QStringLiteral("--input needs the name of an input (see --list-inputs)"));
        } else if (argument == QLatin1String("--minimized")) {
            invocation.minimized = true;
        } else if (argument == QLatin1String("--new-instance")) {
            invocation.newInstance = true;
        } else if (argument.startsWith(QLatin1String("--"))) {
            // Only options with a single dash are left for Qt, so --platform with two is an
            // unknown option here.
            return bad(QStringLiteral("unknown option %1").arg(argument));
        } else if (!argument.startsWith(QLatin1Char('-'))) {
            return bad(QStringLiteral("unexpected argument %1").arg(argument));
        } else if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1Char('-'))) {
            ++i; // Qt's own option and its value (-platform xcb), for the window
        }
    }
    // Checked after the loop because the order of options is free: --input NAME may come before
    // --record.
    if (!invocation.input.isEmpty() && invocation.command != Command::kRecord)
        return bad(QStringLiteral("--input goes with --record"));
    if (invocation.newInstance && invocation.command != Command::kWindow)
        return bad(QStringLiteral("--new-instance starts a recorder; it takes no command"));
    return invocation;
}

QString versionText() {
    // Adjacent literals are joined at compile time, so SONVALE_VERSION must be a string literal.
    return QStringLiteral("sonvale " SONVALE_VERSION);
}

// The exit numbers and the bus name are written out by hand; a change to ExitStatus or RemoteBus
// has to be repeated here.
QString helpText() {
    return QStringLiteral(
        "Usage: sonvale [--minimized] [--new-instance]\n"
        "       sonvale COMMAND\n"
        "\n"
        "Records sound from a recording device to MP3, WAV or Ogg Vorbis files.\n"
        "Without a command, starts the recorder, or brings the running one's window forward.\n"
        "\n"
        "Options:\n"
        "  --minimized            start in the tray (or minimised where there is no tray)\n"
        "  --new-instance         start a second recorder even though one runs\n"
        "  -h, --help             show this help\n"
        "  -v, --version          show the version\n"
        "\n"
        "Commands, carried out by the running recorder:\n"
        "  --record [--input NAME]\n"
        "                         record, from the named input if given (as --list-inputs\n"
        "                         prints it), else from the input chosen in Options; starts\n"
        "                         the recorder first if none runs (with --minimized, in the\n"
        "                         tray); prints the file's path once the file exists\n"
        "  --stop                 stop recording; prints the finished file(s)\n"
        "  --pause, --resume      pause or resume the recording\n"
        "  --toggle               record when idle, stop when recording\n"
        "  --status               print state (idle, recording, paused), elapsed seconds and\n"
        "                         the file being recorded\n"
        "  --list-inputs          print every input Options offers, one a line\n"
        "\n"
        "Exit status:\n"
        "  0 done, 1 the recorder could not do it, 2 wrong command line,\n"
        "  3 no session bus, or no recorder could be reached or started,\n"
        "  4 already recording, 5 not recording, 6 no input of that name,\n"
        "  7 already paused, 8 not paused\n"
        "\n"
        "Other programs reach the recorder on the session bus: name org.sonvale.Sonvale,\n"
        "object /org/sonvale/Sonvale.\n");
}

int runCommand(const Invocation& invocation, int& argc, char** argv) {
    // Needed before the bus is used and for the event loop in startRecorder. It keeps a reference
    // to argc, so argc and argv must outlive it.
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Listing inputs is the one command that works without a session bus, since it can use an
    // engine of its own.
    if (!bus.isConnected() || !bus.interface()) {
        if (invocation.command == Command::kListInputs)
            return listInputsHere();
        return fail(ExitStatus::kNoRecorder,
                    QStringLiteral("no session bus to reach the recorder on (%1)")
                        .arg(bus.lastError().message()));
    }
    // Read once. A recorder that quits between this and the call shows up as a D-Bus error from
    // the call.
    const bool running = recorderRuns(bus);
    switch (invocation.command) {
    case Command::kStatus: {
        // No recorder is an answer here, not a failure: idle, 0.0 seconds, an empty file line and
        // the status for done.
        if (!running)
            return printStatus(QStringLiteral("idle"), 0, QString());
        const QDBusMessage reply = call(bus, QStringLiteral("Status"));
        // The count is checked before the three values are indexed: state, elapsed milliseconds,
        // path.
        if (reply.type() == QDBusMessage::ErrorMessage || reply.arguments().size() != 3)
            return fail(statusForError(reply.errorName()), reply.errorMessage());
        return printStatus(reply.arguments()[0].toString(), reply.arguments()[1].toLongLong(),
                           reply.arguments()[2].toString());
    }
    case Command::kListInputs:
        return running ? printAnswer(call(bus, QStringLiteral("Inputs"))) : listInputsHere();
    case Command::kStop:
    case Command::kPause:
    case Command::kResume:
        // Without a recorder there is nothing to stop, pause or resume, so these fail as not
        // recording instead of starting one.
        if (!running)
            return fail(ExitStatus::kNotRecording, QStringLiteral("no recorder is running"));
        break;
    case Command::kRecord:
    case Command::kToggle:
        // No recorder is started for an input it would refuse.
        if (!running && !invocation.input.isEmpty() && !inputsHere().contains(invocation.input))
            return fail(ExitStatus::kUnknownInput,
                        RemoteControl::unknownInputText(invocation.input));
        if (!running && !startRecorder(bus, invocation.minimized))
            return fail(ExitStatus::kNoRecorder, QStringLiteral("the recorder did not start"));
        break;
    default:
        return fail(ExitStatus::kBadUsage, QStringLiteral("nothing to do"));
    }
    // Holds the commands that leave the switch by break. A new one must be added here too, as at()
    // throws for a missing key.
    static const std::map<Command, QString> kMethods{
        {Command::kRecord, QStringLiteral("Record")}, {Command::kStop, QStringLiteral("Stop")},
        {Command::kPause, QStringLiteral("Pause")},   {Command::kResume, QStringLiteral("Resume")},
        {Command::kToggle, QStringLiteral("Toggle")},
    };
    // Record sends the name even when it is empty, which stands for no --input given; the other
    // methods are called without arguments.
    const QVariantList arguments =
        invocation.command == Command::kRecord ? QVariantList{invocation.input} : QVariantList{};
    return printAnswer(call(bus, kMethods.at(invocation.command), arguments));
}

} // namespace sonvale
