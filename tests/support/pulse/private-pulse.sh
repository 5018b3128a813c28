#!/bin/sh
# Starts or stops a private sound server for the tests:
#   private-pulse.sh start DIR   a server with an output "Speakers" and a 440 Hz sine source,
#                                answering on unix:DIR/pulse/native
#   private-pulse.sh stop DIR
# DIR is the caller's own (the build tree's), so two test runs never share a server.
set -eu
action=$1
dir=$2
export XDG_RUNTIME_DIR="$dir"
export HOME="$dir/home"   # keeps the server's cookie and state out of the user's home
export PULSE_SERVER="unix:$dir/pulse/native"

# True once the server at DIR answers a question.
answers() {
  pactl info >/dev/null 2>&1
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
  ! pulseaudio --check >/dev/null 2>&1
}

case "$action" in
  start)
    mkdir -p "$dir/home"
    chmod 700 "$dir"
    # A server left from an earlier run of the same tree is ended first, and waited for.
    pulseaudio --kill >/dev/null 2>&1 || true
    wait_for gone || { echo "the earlier private sound server did not end" >&2; exit 1; }
    pulseaudio --daemonize=yes -n --exit-idle-time=-1 --use-pid-file=yes \
      --log-target=file:"$dir/pulse.log" \
      --load="module-native-protocol-unix auth-anonymous=1" \
      --load="module-null-sink sink_name=speakers sink_properties=device.description=Speakers" \
      --load="module-sine-source source_name=sine frequency=440" ||
      { echo "the private sound server did not start:" >&2; tail -5 "$dir/pulse.log" >&2; exit 1; }
    wait_for answers || { echo "the private sound server does not answer:" >&2; tail -5 "$dir/pulse.log" >&2; exit 1; }
    ;;
  stop)
    pulseaudio --kill >/dev/null 2>&1 || true
    wait_for gone || true
    ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
