#!/bin/sh
# Starts or stops a private sound server for the engine tests:
#   private-pulse.sh start DIR   a server with an output "Speakers" and a 440 Hz sine source,
#                                answering on unix:DIR/pulse/native
#   private-pulse.sh stop DIR
set -eu
action=$1
dir=$2
export XDG_RUNTIME_DIR="$dir"
export HOME="$dir/home"   # keeps the server's cookie and state out of the user's home
case "$action" in
  start)
    mkdir -p "$dir/home"
    chmod 700 "$dir"
    XDG_RUNTIME_DIR="$dir" pulseaudio --kill >/dev/null 2>&1 || true
    # --daemonize=yes returns once the server is up and listening.
    pulseaudio --daemonize=yes -n --exit-idle-time=-1 --use-pid-file=yes \
      --log-target=file:"$dir/pulse.log" \
      --load="module-native-protocol-unix auth-anonymous=1" \
      --load="module-null-sink sink_name=speakers sink_properties=device.description=Speakers" \
      --load="module-sine-source source_name=sine frequency=440"
    PULSE_SERVER="unix:$dir/pulse/native" pactl info >/dev/null
    ;;
  stop)
    pulseaudio --kill >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
