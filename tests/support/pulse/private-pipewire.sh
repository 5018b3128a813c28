#!/bin/sh
# Starts or stops a private PipeWire, with its session manager and its PulseAudio service,
# for the tests:
#   private-pipewire.sh start DIR   a server with an output "Speakers" and a 440 Hz sine
#                                   source, answering PulseAudio clients on unix:DIR/pulse/native
#   private-pipewire.sh stop DIR
# It offers what private-pulse.sh offers, so the same tests run on both servers. DIR is the
# caller's own (the build tree's): its runtime folder, home, configuration, state, logs and
# pid files all live there, and two test runs never share a server.
set -eu
if [ $# -ne 2 ] || [ -z "$2" ]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi
action=$1
dir=$2
configs=$(cd "$(dirname "$0")/pipewire" && pwd)
case "$dir" in
  /*) ;;
  *) dir="$PWD/$dir" ;; # the runtime folder must be absolute
esac
# DIR is written into the server's configuration, as a quoted string.
case "$dir" in
  *[\"\\\|\&]*)
    echo "$0: the folder may not hold \", \\, | or &: $dir" >&2
    exit 2
    ;;
esac
# Everything of the rig but the sockets lies in one folder of its own, which a start
# empties.
rig="$dir/pipewire-rig"

export XDG_RUNTIME_DIR="$dir"
export HOME="$rig/home"
export XDG_CONFIG_HOME="$rig/config"
export XDG_STATE_HOME="$rig/state"
export PULSE_SERVER="unix:$dir/pulse/native"
# No session bus: the server needs none, and neither the user's bus nor one started on the
# desktop's display (D-Bus autolaunch) may be reached from the test's server.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-session-bus"
unset DISPLAY WAYLAND_DISPLAY PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR PIPEWIRE_CONFIG_DIR \
  PIPEWIRE_CONFIG_NAME PIPEWIRE_CONFIG_PREFIX WIREPLUMBER_CONFIG_DIR

# The programs, started in this order and stopped in the reverse one: the server, its
# session manager, its PulseAudio service and the tone the sine source plays.
programs="pipewire wireplumber pipewire-pulse sox"
reversed="sox pipewire-pulse wireplumber pipewire"

pidfile() {
  echo "$rig/run/$1.pid"
}

# The pid of a program this script started at DIR and that still runs, or nothing. A pid is
# taken only when it is that program and runs on DIR, so a number the system has since given
# to another process is never signalled.
running() {
  file=$(pidfile "$1")
  [ -f "$file" ] || return 0
  pid=$(cat "$file")
  case "$pid" in '' | *[!0-9]*) return 0 ;; esac
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$1" ] || return 0
  { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "XDG_RUNTIME_DIR=$dir" ||
    return 0
  echo "$pid"
}

# Waits up to about a minute for a condition; a loaded machine can take seconds to start a
# server, and one that is slow must not be taken for one that is absent.
wait_for() {
  tries=0
  while ! "$@"; do
    tries=$((tries + 1))
    [ "$tries" -ge 600 ] && return 1
    sleep 0.1
  done
}

gone() {
  [ -z "$(running "$1")" ]
}

# Ends every program started at DIR, whichever of them still runs: asked first, killed after
# ten seconds. sox is killed at once: it has nothing to keep, and while the pipe is full it
# waits in a write that SIGTERM does not end.
stop_all() {
  for program in $reversed; do
    pid=$(running "$program")
    signal=TERM
    [ "$program" = sox ] && signal=KILL
    [ -n "$pid" ] && kill -"$signal" "$pid" 2>/dev/null || true
  done
  for program in $reversed; do
    tries=0
    while ! gone "$program" && [ "$tries" -lt 100 ]; do
      tries=$((tries + 1))
      sleep 0.1
    done
    pid=$(running "$program")
    if [ -n "$pid" ]; then
      kill -KILL "$pid" 2>/dev/null || true
      wait_for gone "$program" || echo "$program ($pid) did not end" >&2
    fi
    rm -f "$(pidfile "$program")"
  done
}

# Says which program died and why, ends the others and fails.
fail() {
  echo "the private PipeWire $1:" >&2
  for program in $programs; do
    [ -f "$rig/$program.log" ] && tail -5 "$rig/$program.log" | sed "s/^/  $program: /" >&2
  done
  stop_all
  exit 1
}

# Starts a program in a session of its own, its output in its log, its pid in its pid file.
started=""
launch() {
  program=$1
  shift
  setsid "$@" </dev/null >"$rig/$program.log" 2>&1 &
  pid=$!
  echo "$pid" >"$(pidfile "$program")"
  started="$started $program"
  # The pid is setsid's, then env's, until they have run the program; a look at it before
  # then would take the program for dead. Ended on the way (the program missing) it is a
  # zombie, which the checks after see as gone.
  wait_for launched "$pid" "$program" || true
}

launched() {
  [ "$(cat "/proc/$1/comm" 2>/dev/null)" = "$2" ] && return 0
  state=$(sed 's/^.*) \(.\).*$/\1/' "/proc/$1/stat" 2>/dev/null) || return 0
  [ -z "$state" ] || [ "$state" = Z ]
}

# False when a program started so far has ended, and then marked in run/dead.
alive() {
  for program in $started; do
    [ -n "$(running "$program")" ] || { : >"$rig/run/dead"; return 1; }
  done
}

# Waits until a condition holds or a program has died; fails when one died.
wait_alive() {
  wait_for until_dead "$@" && [ ! -f "$rig/run/dead" ]
}

until_dead() {
  alive || return 0
  "$@"
}

answers() {
  pactl info >/dev/null 2>&1
}

# True once PulseAudio clients are served with the rig's output and source as the defaults.
ready() {
  [ "$(pactl get-default-sink 2>/dev/null)" = speakers ] &&
    [ "$(pactl get-default-source 2>/dev/null)" = sine ]
}

case "$action" in
  start)
    mkdir -p "$dir"
    chmod 700 "$dir"
    # A server left from an earlier run of the same tree is ended first.
    stop_all
    # Fresh state every time, as the PulseAudio rig has: no volume or default of an earlier
    # run is restored.
    # A server that this script did not start (or whose pid files are gone) is not taken
    # over: its clients would reach the wrong server.
    if ! flock -n "$dir/pipewire-0.lock" true || answers; then
      echo "another PipeWire or PulseAudio server runs at $dir" >&2
      exit 1
    fi
    # What a server that died left behind; a client must not reach it before the new one
    # listens.
    rm -f "$dir/pipewire-0"
    rm -rf "$rig"
    mkdir -p "$rig/home" "$rig/state" "$rig/run" "$rig/config"
    cp -R "$configs" "$rig/config/pipewire"
    # The server's configuration names the sine source's pipe in DIR.
    sed "s|@RUN@|$rig/run|" "$configs/pipewire.conf" >"$rig/config/pipewire/pipewire.conf"
    mv "$rig/config/pipewire/wireplumber" "$rig/config/wireplumber"

    # The server's and the PulseAudio service's configurations are read from DIR alone (no
    # drop-ins of the machine's), so no sound card is opened; the session manager's is the
    # system's with its device monitors turned off (wireplumber/main.lua.d).
    launch pipewire env PIPEWIRE_CONFIG_DIR="$rig/config/pipewire" pipewire
    wait_alive test -S "$dir/pipewire-0" || fail "did not start"
    launch wireplumber wireplumber
    launch pipewire-pulse env PIPEWIRE_CONFIG_DIR="$rig/config/pipewire" pipewire-pulse
    wait_alive answers || fail "does not answer"
    pactl load-module module-null-sink sink_name=speakers rate=44100 \
      sink_properties=device.description=Speakers >/dev/null || fail "has no speakers"
    # The tone of the sine source (pipewire.conf), half the full scale as on the PulseAudio
    # rig. The pipe holds a moment of sound ahead, so the tone never runs dry; and sox is
    # started only on the pipe, never on a file that it would fill without end.
    [ -p "$rig/run/sine.fifo" ] || fail "has no sine source"
    launch sox sox -q -n -t raw -e floating-point -b 32 -r 44100 -c 1 "$rig/run/sine.fifo" \
      synth sine 440 vol 0.5
    # Pinned as the defaults, as on the PulseAudio rig, where an output added later does not
    # take the place of the speakers.
    pactl set-default-sink speakers && pactl set-default-source sine ||
      fail "does not take speakers and sine as its defaults"
    wait_alive ready || fail "has no speakers and sine as its defaults"
    exit 0
    ;;
  stop)
    stop_all
    ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
