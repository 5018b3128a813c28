#pragma once

#include "options/DeviceOptions.h"
#include "ports/Platform.h"
#include "ports/RecorderContext.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace sonvale {

class Recorder;

// The recorder's messages, held back while another program's command runs: that program
// gets the words as its answer at once, and the window shows them once the answer has gone,
// so a message box never keeps a caller (a script, a shortcut) waiting for a click.
class HeldMessages final : public MessageBoxes {
public:
    struct Message {
        QString title;
        QString text;
        MessageIcon icon;
    };

    explicit HeldMessages(MessageBoxes& shown) : m_shown(shown) {}

    void show(const QString& title, const QString& text, MessageIcon icon) override;
    void hold() { m_holding = true; }
    // Stops holding; what was held is handed back, for the caller to show later.
    std::vector<Message> release();
    void showNow(const Message& message) {
        m_shown.show(message.title, message.text, message.icon);
    }

private:
    MessageBoxes& m_shown;
    bool m_holding = false;
    std::vector<Message> m_held;
};

// The recorder as other programs drive it (the command line, the session bus): the window's
// Record, Pause and Stop, with answers a caller can act on.
class RemoteControl {
public:
    enum class Failure {
        kNone,
        kAlreadyRecording,
        kNotRecording,
        kAlreadyPaused,
        kNotPaused,
        kUnknownInput,
        kNotStarted, // the recording could not begin: `message` says why
    };
    struct Reply {
        Failure failure = Failure::kNone;
        QString message;
        QStringList paths;
        bool ok() const { return failure == Failure::kNone; }
    };
    enum class Activity { kIdle, kRecording, kPaused };
    struct Status {
        Activity activity = Activity::kIdle;
        qint64 elapsedMs = 0;
        QString path; // the file being written; empty when idle
    };

    RemoteControl(RecorderContext& context, Recorder& recorder, DeviceOptions& devices,
                  HeldMessages& messages);

    // From the named input (one of inputs()), or the one chosen in the dialog when empty.
    // Answers with the file's path once it exists.
    Reply record(const QString& input);
    // Answers with the recording's finished files (more than one after splits).
    Reply stop();
    Reply pause();
    Reply resume();
    // Records when idle, stops otherwise.
    Reply toggle();
    // As stop, pause, resume and toggle, with the reply handed to `answer` once the cut is
    // made: the window's thread goes on meanwhile instead of waiting for the sound server.
    using Answer = std::function<void(const Reply&)>;
    void stopLater(Answer answer);
    void pauseLater(Answer answer);
    void resumeLater(Answer answer);
    void toggleLater(Answer answer);
    // As record, with the reply handed to `answer` once the sound server has begun the
    // capture (or refused it: then the recording did not start after all).
    void recordLater(const QString& input, Answer answer);
    Status status() const;
    // Every input the options dialog offers, each named as record() takes it: its name in the
    // dialog, with its device in brackets where an earlier device offers the same name.
    QStringList inputs();

    static QString activityName(Activity activity);
    // Why an input given by name was refused, for the recorder and the command line alike.
    static QString unknownInputText(const QString& input);
    struct NamedInput {
        QString line;
        DeviceOptions::OfferedInput input;
    };
    // The inputs as record() names them: the first device to offer a name keeps it bare (the
    // default device comes first), later ones add their device.
    static std::vector<NamedInput>
    nameInputs(const std::vector<DeviceOptions::OfferedInput>& inputs);

    // Runs before each command: the program's start is finished first, as before any click.
    std::function<void()> beforeCommand;
    // Shows messages held during a command, once its answer has gone (queued by the shell).
    std::function<void(std::function<void()>)> afterReply;
    // The status changed: a recording started, paused, resumed, moved to its next file or
    // ended, whoever asked for it.
    std::function<void(const Status&)> changed;

private:
    // Runs a command with the messages held; their words become the answer's message.
    template <typename Command> Reply held(Command command);
    // Runs `command` once its cut is placed when `cuts` says, after the cut waiting already.
    void later(Reply (RemoteControl::*command)(), bool (RemoteControl::*cuts)() const,
               Answer answer);
    bool stopCuts() const;
    bool pauseCuts() const;
    bool resumeCuts() const;
    void recorderChanged();

    RecorderContext& m_ctx;
    Recorder& m_recorder;
    DeviceOptions& m_devices;
    HeldMessages& m_messages;
    Status m_lastStatus;
};

} // namespace sonvale
