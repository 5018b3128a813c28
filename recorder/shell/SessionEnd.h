#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace sonvale {

// Turns the signals that end a session — SIGTERM (log-out, shutdown), SIGHUP (the terminal
// went away) and SIGINT (Ctrl+C) — into one call on the UI thread. The handler itself only
// writes a byte into a socket pair; the notifier reads it between events, so no Qt code runs
// inside a signal handler. SIGPIPE is ignored meanwhile: a write to a peer that has gone —
// the display's socket as the X server ends, a closed pipe — then fails as an error the
// writer handles (Qt ends through exit(), see below) instead of killing the program with
// the recording unfinished. One instance at a time; the old handlers come back when it goes.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool installed() const { return m_installed; }

private:
    void readSignal();

    std::function<void(int)> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_installed = false;
};

// Runs `onQuit` when the application is asked to quit (the session manager's Die comes so),
// before any window is asked to close: a window that refuses closing during a recording
// must not keep a session that ends from ending, nor lose the recording's end.
class QuitRequests final : public QObject {
    Q_OBJECT
public:
    explicit QuitRequests(std::function<void()> onQuit) : m_onQuit(std::move(onQuit)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_onQuit;
};

// Runs `finish` when the process exits through exit() without returning from main — as Qt
// does when the connection to the display breaks — so the recording is finished and the
// settings saved then too. Clear it (nullptr) once the normal shutdown has run. exit() has
// already destroyed the function-local statics made after the first call here, so set it
// once start-up is done, and keep what `finish` needs out of such statics.
void setExitWithoutShutdown(std::function<void()> finish);

} // namespace sonvale
