#!/bin/sh
# Runs a private X server (Xvfb) until ended with TERM, on a display number of its own:
#   private-display.sh FILE [Xvfb arguments]
# writes the display's name (":N") to FILE once the server takes connections.
# Xvfb's own choice (-displayfd alone) takes the lowest free number, so two test runs on one
# machine keep taking the numbers the other has just let go, and a client can reach a server
# that is going away. A number drawn at random from a wide range is not reused soon; one that
# is taken makes Xvfb end at once, and another is drawn. The server never resets (a reset,
# when its last client leaves, refuses a client that comes just then), and it is ready once a
# client has been served, not when it says it listens. Its messages go to FILE.log.
set -u
file=$1
shift
xvfb=""
stop() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb"
    exit 0
}
trap stop TERM INT HUP

for _ in $(seq 20); do
    number=$((1000 + $(od -An -N2 -tu2 /dev/urandom) % 30000))
    rm -f "$file.number"
    Xvfb ":$number" -displayfd 3 -noreset -nolisten tcp "$@" 3>"$file.number" 2>>"$file.log" &
    xvfb=$!
    # A loaded machine may take seconds to start it: up to a minute, as long as it lives.
    for _ in $(seq 600); do
        [ -s "$file.number" ] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    if [ -s "$file.number" ]; then
        for _ in $(seq 600); do
            xdpyinfo -display ":$number" >/dev/null 2>&1 && break
            kill -0 "$xvfb" 2>/dev/null || break
            sleep 0.1
        done
    fi
    if [ -s "$file.number" ] && xdpyinfo -display ":$number" >/dev/null 2>&1; then
        echo ":$number" >"$file"
        wait "$xvfb"
        exit 0
    fi
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    xvfb=""
done
echo "no private X server could be started" >&2
exit 1
