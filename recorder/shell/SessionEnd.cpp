/*
 * Turns the ways a process is told to end into ordinary callbacks. A signal handler sends the
 * signal's number as one byte through a socket pair, and a notifier on the other end passes it on
 * from the event loop. Quit events and an exit() that skips the normal shutdown have hooks of
 * their own. The sockets and saved handlers are global because a signal handler receives no object
 * to work on.
 */
#include "SessionEnd.h"

#include "ui/Guarded.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sonvale {

namespace {

constexpr std::array<int, 3> kSessionSignals = {SIGTERM, SIGHUP, SIGINT};

int g_signalSocket[2] = {-1, -1};
struct sigaction g_previous[kSessionSignals.size()];
struct sigaction g_previousPipe;

void writeSignal(int signal) {
    // The handler can interrupt code between a failed call and its look at errno, so the value is
    // put back.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // Async-signal-safe: one write to a non-blocking socket. A full socket means a signal
    // is already waiting to be handled, which is enough.
    [[maybe_unused]] const ssize_t written = ::write(g_signalSocket[0], &byte, 1);
    errno = savedErrno;
}

// At namespace scope, so it is made before main() and outlives every exit handler.
std::function<void()> g_exitFinish;

void runExitFinish() {
    if (auto finish = std::exchange(g_exitFinish, nullptr))
        finish();
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal)
    : m_onSignal(std::move(onSignal)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalSocket) != 0) {
        std::perror("sonvale: signals cannot be watched");
        return;
    }
    ::fcntl(g_signalSocket[0], F_SETFL, O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(g_signalSocket[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = &writeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // The handlers go in last, once the socket and its notifier can take a byte.
    for (std::size_t i = 0; i < kSessionSignals.size(); ++i)
        ::sigaction(kSessionSignals[i], &action, &g_previous[i]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &g_previousPipe);
    m_installed = true;
}

TerminationSignals::~TerminationSignals() {
    if (!m_installed)
        return;
    // The old handlers return before the sockets close, so a late signal does not write to a
    // closed descriptor.
    for (std::size_t i = 0; i < kSessionSignals.size(); ++i)
        ::sigaction(kSessionSignals[i], &g_previous[i], nullptr);
    ::sigaction(SIGPIPE, &g_previousPipe, nullptr);
    m_notifier.reset();
    ::close(g_signalSocket[0]);
    ::close(g_signalSocket[1]);
    g_signalSocket[0] = g_signalSocket[1] = -1;
}

void TerminationSignals::readSignal() {
    unsigned char byte = 0;
    // One byte per activation; bytes still waiting activate the notifier again.
    if (::read(g_signalSocket[1], &byte, 1) == 1 && m_onSignal)
        m_onSignal(byte);
}

void setExitWithoutShutdown(std::function<void()> finish) {
    // The static registers the exit handler on the first call; later calls just swap the function.
    static const bool registered = std::atexit(&runExitFinish) == 0;
    if (!registered)
        return;
    g_exitFinish = std::move(finish);
}

bool QuitRequests::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance())
        runGuarded("Quit request", m_onQuit);
    return false;
}

} // namespace sonvale
