#pragma once

#include <QString>
#include <QStringList>

namespace sonvale {

// What the program was asked to do on its command line.
struct Invocation {
    enum class Command {
        kWindow, // the recorder itself
        kRecord,
        kStop,
        kPause,
        kResume,
        kToggle,
        kStatus,
        kListInputs,
        kHelp,
        kVersion,
        kBadUsage, // `error` says what is wrong
    };
    Command command = Command::kWindow;
    QString input;
    bool minimized = false;
    bool newInstance = false;
    QString error;
};

// The exit statuses of the commands, as the help lists them.
enum class ExitStatus : int {
    kDone = 0,
    kFailed = 1,
    kBadUsage = 2,
    kNoRecorder = 3, // no session bus, or the recorder could not be reached or started
    kAlreadyRecording = 4,
    kNotRecording = 5,
    kUnknownInput = 6,
    kAlreadyPaused = 7,
    kNotPaused = 8,
};

// Options of Qt's own (a single dash: -platform, -display) are left to the window's start.
Invocation parseCommandLine(const QStringList& arguments);
QString helpText();
QString versionText();

// Carries out a command against the running recorder, starting one for --record and
// --toggle when none runs, and prints its answer; the program's exit status.
int runCommand(const Invocation& invocation, int& argc, char** argv);

} // namespace sonvale
