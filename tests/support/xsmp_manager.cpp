// A stand-in X session manager for the tests: it takes XSMP clients on a local ICE socket and
// asks them to save themselves as a desktop does for a session checkpoint ("checkpoint" on
// standard input: shutdown False) or a log-out ("logout": shutdown True, then Die once the
// client is done). It reports on standard output, a line each:
//   SESSION_MANAGER=<address>   first, for the client's environment
//   registered                  a client registered
//   done                        the client finished saving itself
//   closed                      the client closed its connection

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One poll loop in main drives everything: libICE and libSM call the functions below from inside
// IceProcessMessages, on the same thread, so the shared globals need no lock. A new client first
// goes through newClient, which installs the callbacks, then registerClient, which makes it the
// target of later commands. A line on standard input sends that client a save request, and its
// answer arrives in saveYourselfDone. Only the client that registered last is addressed.
SmsConn g_client = nullptr;
// Holds the latest command alone, because the client's done message does not say which kind of
// save it ends: wait for "done" before sending another command.
bool g_logout = false;
std::vector<IceConn> g_connections;

// Flushed each time: standard output to a pipe is block-buffered, and the test would wait for a
// line still held here.
void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// What libSM hands the callbacks is left to it: a short-lived helper may leak.
Status registerClient(SmsConn connection, SmPointer, char*) {
    // The previous id a client may offer is ignored. If no id can be made, the literal stands in,
    // and free then gets null.
    char* id = SmsGenerateClientID(connection);
    const Status status = SmsRegisterClientReply(connection, id ? id : const_cast<char*>("test"));
    std::free(id);
    g_client = connection;
    say("registered");
    return status;
}

void interactRequest(SmsConn connection, SmPointer, int) {
    SmsInteract(connection);
}

void interactDone(SmsConn, SmPointer, Bool) {}

// A client's own wish for a save is ignored; saves start from standard input only.
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

// Granted at once, without waiting for other clients' first phase, as a command asks just one
// client to save.
void saveYourselfPhase2Request(SmsConn connection, SmPointer) {
    SmsSaveYourselfPhase2(connection);
}

// The success flag is not looked at, so "done" means finished, not saved.
void saveYourselfDone(SmsConn connection, SmPointer, Bool) {
    say("done");
    if (g_logout)
        SmsDie(connection);
}

void closeConnection(SmsConn connection, SmPointer, int, char**) {
    // Fetched first, because SmsCleanUp frees the SmsConn it is read from.
    IceConn ice = SmsGetIceConnection(connection);
    SmsCleanUp(connection);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    // From here main drops commands until another client registers.
    if (connection == g_client)
        g_client = nullptr;
    say("closed");
}

void setProperties(SmsConn, SmPointer, int, SmProp**) {}

void deleteProperties(SmsConn, SmPointer, int, char**) {}

void getProperties(SmsConn connection, SmPointer) {
    SmsReturnProperties(connection, 0, nullptr);
}

Status newClient(SmsConn connection, SmPointer, unsigned long* mask, SmsCallbacks* callbacks,
                 char**) {
    (void)connection;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    // Each member set here needs its bit in the mask above, the handlers that do nothing included.
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    return 1;
}

// Any local client is this test's own.
Bool acceptHost(char*) {
    return True;
}

// Closes made by this program arrive here too, so nothing else edits the list.
void watchConnection(IceConn connection, IcePointer, Bool opening, IcePointer*) {
    if (opening) {
        g_connections.push_back(connection);
        return;
    }
    for (auto it = g_connections.begin(); it != g_connections.end(); ++it) {
        if (*it == connection) {
            g_connections.erase(it);
            break;
        }
    }
}

} // namespace

int main() {
    char error[256] = {};
    if (!SmsInitialize("sonvale-test", "1.0", newClient, nullptr, acceptHost, sizeof error,
                       error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    // This covers the ICE connection itself; the hook given to SmsInitialize covers the session
    // protocol set up on it.
    for (int i = 0; i < count; ++i)
        IceSetHostBasedAuthProc(listeners[i], acceptHost);
    IceAddConnectionWatch(watchConnection, nullptr);
    char* address = IceComposeNetworkIdList(count, listeners);
    std::printf("SESSION_MANAGER=%s\n", address);
    std::fflush(stdout);
    std::free(address);

    // Keeps an unfinished line between reads: "check" and then "point\n" make one command.
    std::string input;
    for (;;) {
        // The order is standard input, listeners, connections: with 2 listeners, connections[1] is
        // fds[4].
        std::vector<pollfd> fds{{STDIN_FILENO, POLLIN, 0}};
        for (int i = 0; i < count; ++i)
            fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        // A copy, since callbacks change g_connections while the indexes must keep matching fds.
        const std::vector<IceConn> connections = g_connections;
        for (IceConn connection : connections)
            fds.push_back({IceConnectionNumber(connection), POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0)
            return 1;
        // A closed pipe may report POLLHUP alone; the read then returns 0 and ends the helper.
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char buffer[256];
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0)
                return 0; // the test is gone
            input.append(buffer, static_cast<std::size_t>(got));
            for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
                const std::string command = input.substr(0, end);
                input.erase(0, end + 1);
                // Dropped, not queued: send commands after "registered".
                if (!g_client)
                    continue;
                // Any line but "logout" counts as a checkpoint.
                g_logout = command == "logout";
                SmsSaveYourself(g_client, SmSaveBoth, g_logout ? True : False, SmInteractStyleNone,
                                False);
            }
        }
        for (int i = 0; i < count; ++i) {
            if (fds[static_cast<std::size_t>(1 + i)].revents & POLLIN) {
                IceAcceptStatus status;
                IceConn connection = IceAcceptConnection(listeners[i], &status);
                // The connection's set-up runs on in IceProcessMessages.
                (void)connection;
            }
        }
        // Compares pointers without following them, so it may be asked about a connection already
        // freed.
        const auto open = [](IceConn connection) {
            for (IceConn known : g_connections)
                if (known == connection)
                    return true;
            return false;
        };
        for (std::size_t i = 0; i < connections.size(); ++i) {
            // A connection the client closed in an earlier one's messages is gone.
            if (!(fds[1 + static_cast<std::size_t>(count) + i].revents & (POLLIN | POLLHUP)) ||
                !open(connections[i]))
                continue;
            Bool replyReady = False;
            // Asked again after the messages ran, because closeConnection may have closed this
            // connection already.
            if (IceProcessMessages(connections[i], nullptr, &replyReady) ==
                    IceProcessMessagesConnectionClosed &&
                open(connections[i])) {
                IceSetShutdownNegotiation(connections[i], False);
                IceCloseConnection(connections[i]);
            }
        }
    }
}
