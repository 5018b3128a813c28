#!/bin/bash
# What the recorder costs, side by side with the plainest way of doing the same, in one run:
#
#   1. CPU while recording DURATION seconds (default 60) of a tone from "What you hear: Speakers" on a
#      private sound server: the recorder against `parec | lame` on the same monitor at the
#      same format and encoder quality (32 kHz stereo, 80 kbps CBR, LAME -q 2, as the
#      recorder encodes), each with the server's own CPU; context switches;
#      the recorder's resident memory idle and while recording (least and most of samples
#      taken every 5 s, to see it stays flat).
#   2. Start-up to the mapped window: the recorder against a bare Qt window of the same
#      build (bench/bare_window), median of RUNS (default 7) starts each.
#
#   bench/light_bench.sh [build-dir]      (default: build)
#   DURATION=600 bench/light_bench.sh     a ten-minute recording
#
# Needs Xvfb, xev, xdotool, pulseaudio, parec, lame and sox. Prints the figures and the ratios.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
record_seconds=${DURATION:-60}
runs=${RUNS:-7}
sonvale="$build/recorder/sonvale"
bare="$build/bench/bare_window"
for program in "$sonvale" "$bare"; do
  [ -x "$program" ] || { echo "missing $program: build first" >&2; exit 1; }
done

work=$(mktemp -d /tmp/sonvale-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$root/tests/pulse/private-pulse.sh" stop "$work/pulse" || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: BENCH_DISPLAY=NN takes that number, else Xvfb picks a free one.
if [ -n "${BENCH_DISPLAY:-}" ]; then
  Xvfb ":$BENCH_DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  echo "$BENCH_DISPLAY" >"$work/display"
else
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
fi
pids+=($!)
for ((i = 0; i < 100; i++)); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
until xdpyinfo >/dev/null 2>&1 || xdotool getmouselocation >/dev/null 2>&1; do sleep 0.1; done

mkdir -p "$work/pulse"
"$root/tests/pulse/private-pulse.sh" start "$work/pulse"
export PULSE_SERVER="unix:$work/pulse/pulse/native"
server=$(cat "$work/pulse/pulse/pid")

ticks=$(getconf CLK_TCK)
# CPU seconds (user + system, all threads) of a process so far.
cpu() { awk -v t="$ticks" '{ print ($14 + $15) / t }' "/proc/$1/stat"; }
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/ctxt_switches/ { n += $2 } END { print n + 0 }'
}
rss_mb() { awk '/VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.${2:-3}f\", $1 }"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Seconds from starting a program to its window being mapped. One watcher on the display
# reports each window mapped with the time it was told, so no polling client competes with
# the program for the display.
coproc WATCH {
  stdbuf -oL xev -root -event substructure |
    while IFS= read -r line; do case $line in MapNotify*) date +%s.%N ;; esac; done
}
pids+=($WATCH_PID)
sleep 0.5
startup_seconds() { # program home
  local start pid mapped stale
  while read -r -t 0.3 stale <&"${WATCH[0]}"; do :; done
  start=$(now)
  HOME="$2" XDG_CONFIG_HOME="$2/.config" "$1" >/dev/null 2>>"$work/stderr" &
  pid=$!
  if ! read -r -t 20 mapped <&"${WATCH[0]}"; then
    echo "$1 showed no window:" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
  echo "$(calc "$mapped - $start")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

# A tone into the speakers for the whole run. The player asks for the server's usual
# latency, so its own cost does not hide what the recorders add (PLAYER_LATENCY_MS=20 plays
# as low-latency desktop players do).
sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth $((record_seconds * 2 + 60)) sine 1000 vol 0.5
paplay ${PLAYER_LATENCY_MS:+--latency-msec=$PLAYER_LATENCY_MS} --device=speakers "$work/tone.wav" &
pids+=($!)
sleep 1

echo "== Start-up to the mapped window, median of $runs"
mkdir -p "$work/home"
startup_seconds "$sonvale" "$work/home" >/dev/null # the first run writes the settings
for ((i = 0; i < runs; i++)); do
  startup_seconds "$bare" "$work/home" >>"$work/bare.times"
  startup_seconds "$sonvale" "$work/home" >>"$work/sonvale.times"
done
bare_start=$(median <"$work/bare.times")
sonvale_start=$(median <"$work/sonvale.times")
echo "bare Qt window  ${bare_start} s"
echo "sonvale         ${sonvale_start} s"
echo "ratio           $(calc "$sonvale_start / $bare_start" 2)x (target <= 1.3)"

# One measured stretch: CPU of the given processes and of the server over record_seconds.
measure() { # label pid...
  local label=$1 before=() server_before server_after elapsed_start span total=0 sw=0 i c n
  shift
  for pid in "$@"; do before+=("$(cpu "$pid") $(switches "$pid")"); done
  server_before=$(cpu "$server")
  elapsed_start=$(now)
  local low=999999 high=0 mb
  for ((i = 0; i < record_seconds; i += 5)); do
    sleep 5
    mb=$(rss_mb "$1")
    low=$(calc "($mb < $low) ? $mb : $low" 1)
    high=$(calc "($mb > $high) ? $mb : $high" 1)
  done
  span=$(calc "$(now) - $elapsed_start")
  i=0
  for pid in "$@"; do
    read -r c n <<<"${before[$i]}"
    total=$(calc "$total + $(cpu "$pid") - $c")
    sw=$(calc "$sw + $(switches "$pid") - $n" 0)
    i=$((i + 1))
  done
  server_after=$(cpu "$server")
  client_pct=$(calc "100 * $total / $span" 2)
  server_pct=$(calc "100 * ($server_after - $server_before) / $span" 2)
  echo "$label: client ${client_pct} %, server ${server_pct} %," \
    "together $(calc "$client_pct + $server_pct" 2) % of a core;" \
    "$(calc "$sw / $span" 0) context switches/s; RSS ${low}..${high} MB"
  eval "${label}_total=$(calc "$client_pct + $server_pct" 3)"
}

echo "== Recording ${record_seconds} s of a 1 kHz tone (32 kHz stereo, 80 kbps)"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "$sonvale" >/dev/null 2>&1 &
recorder=$!
pids+=($recorder)
until window=$(xdotool search --onlyvisible --pid "$recorder" --name "FREE Tirel Recorder"); do
  sleep 0.2
done
sleep 2
echo "sonvale idle RSS $(rss_mb "$recorder") MB"
xdotool mousemove --window "$window" 35 314 click 1
sleep 2
ls "$work/home/My Recordings/"*.mp3 >/dev/null 2>&1 || { echo "the recorder did not start" >&2; exit 1; }
measure sonvale "$recorder"
kill -TERM "$recorder"
wait "$recorder" 2>/dev/null || true

mkfifo "$work/pipe"
lame --quiet -r -s 32 --bitwidth 16 --signed --little-endian -m j -b 80 -q 2 "$work/pipe" \
  "$work/parec.mp3" &
lame_pid=$!
parec --device=speakers.monitor --format=s16le --rate=32000 --channels=2 --raw >"$work/pipe" &
parec_pid=$!
pids+=("$lame_pid" "$parec_pid")
sleep 2
measure reference "$lame_pid" "$parec_pid"
kill "$parec_pid" 2>/dev/null || true

echo "== Ratios"
echo "recorder+server against parec|lame+server: $(calc "$sonvale_total / $reference_total" 2)x (target <= 1.2)"
echo "start-up against a bare Qt window:         $(calc "$sonvale_start / $bare_start" 2)x (target <= 1.3)"
