#!/bin/bash
# What the recorder costs, side by side with the plainest way of doing the same, in one run:
#
#   1. Start-up to the mapped window: the recorder against a bare Qt window of the same
#      build (bench/bare_window), and against the same window showing one line of text
#      (which pays for loading the fonts, as any window with words does), median of RUNS
#      (default 7) starts each.
#   2. CPU while recording DURATION seconds (default 30) of a tone from "What you hear:
#      Speakers" on a private sound server, each with the server's own CPU and the context
#      switches: the recorder; `parec --latency-msec=100 | lame` on the same monitor at the
#      same format and encoder quality (32 kHz stereo, 80 kbps CBR, LAME -q 2, as the
#      recorder encodes), fragments as short as the recorder's, which the level meter and the
#      sound display need ten times a second; and, for comparison, the same pipe at the
#      server's usual latency (fragments of about two seconds). ROUNDS (default 3) rounds of
#      the three, medians compared. Also the recorder's resident memory idle and while
#      recording (least and most of samples taken every 5 s).
#   3. The same while the output is idle (nothing plays): the recorder against the pipe.
#      Then both again with the recorder's window in the tray (a tint2 panel as the
#      notification area), where nothing is drawn and the window's thread rests.
#      CPU is read from each thread's schedstat, to the nanosecond.
#   4. What `kill -9` during an MP3 recording loses, measured against a second capture of
#      the same output, from the system test that does it three times (when the build
#      directory holds the tests).
#
#   bench/light_bench.sh [build-dir]               (default: build-test, as ./build.sh test makes it)
#   DURATION=600 ROUNDS=1 bench/light_bench.sh     a ten-minute recording
#   ONLY=startup RUNS=15 bench/light_bench.sh       the start-up alone
#   ONLY=kill bench/light_bench.sh                  the kill -9 loss alone
#
# Needs Xvfb, xev, xdotool, xprop, tint2, dbus-daemon, pulseaudio, parec, lame and sox. Prints the figures and the ratios.
# The figures in the README come from this script.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-test}" && pwd)
record_seconds=${DURATION:-30}
runs=${RUNS:-7}
rounds=${ROUNDS:-3}
# What the recorder asks the server for at once, read from its source.
fragment_ms=$(sed -n 's/.*kFragmentMs = \([0-9]*\);.*/\1/p' "$root/recorder/engine/capture/CapturePacing.h")
sonvale="$build/recorder/sonvale"
bare="$build/bench/bare_window"
for program in "$sonvale" "$bare"; do
  [ -x "$program" ] || { echo "missing $program: build first" >&2; exit 1; }
done

work=$(mktemp -d /tmp/sonvale-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$root/tests/support/pulse/private-pulse.sh" stop "$work/pulse" || true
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

# A session bus of its own, as a desktop has: the recorder takes its name there at each start.
dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 >"$work/bus"
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$work/bus")
pids+=($(sed -n 2p "$work/bus"))
# A recorder just ended may still hold the name for a moment; the next start would find it.
name_released() {
  until ! dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.sonvale.Sonvale 2>/dev/null | grep -q "true"; do
    sleep 0.05
  done
}

mkdir -p "$work/pulse"
"$root/tests/support/pulse/private-pulse.sh" start "$work/pulse"
export PULSE_SERVER="unix:$work/pulse/pulse/native"
server=$(cat "$work/pulse/pulse/pid")

# CPU seconds (user + system, all threads) of a process so far.
# CPU seconds of a process's threads so far, to the nanosecond (/proc/PID/stat counts in
# ticks of 10 ms, which at a few tenths of a percent over half a minute is a tenth of the
# figure). Threads live through a measured stretch: the recorder's, the server's and the
# pipe's are made at their start.
cpu() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.6f\n", n / 1e9 }'; }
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
startup_seconds() { # program home [argument]
  local start pid mapped stale
  while read -r -t 0.3 stale <&"${WATCH[0]}"; do :; done
  start=$(now)
  HOME="$2" XDG_CONFIG_HOME="$2/.config" "$1" ${3:+"$3"} >/dev/null 2>>"$work/stderr" &
  pid=$!
  if ! read -r -t 20 mapped <&"${WATCH[0]}"; then
    echo "$1 showed no window:" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
  echo "$(calc "$mapped - $start")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  name_released
}

# A tone into the speakers for the whole run. The player asks for the server's usual
# latency, so its own cost does not hide what the recorders add (PLAYER_LATENCY_MS=20 plays
# as low-latency desktop players do).
sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth $(((record_seconds + 10) * 3 * rounds + 120)) sine 1000 vol 0.5
paplay ${PLAYER_LATENCY_MS:+--latency-msec=$PLAYER_LATENCY_MS} --device=speakers "$work/tone.wav" &
player=$!
pids+=($player)
sleep 1

echo "== Start-up to the mapped window, median of $runs"
mkdir -p "$work/home"
startup_seconds "$sonvale" "$work/home" >/dev/null # the first run writes the settings
for ((i = 0; i < runs; i++)); do
  startup_seconds "$bare" "$work/home" >>"$work/bare.times"
  startup_seconds "$bare" "$work/home" --text >>"$work/bare-text.times"
  startup_seconds "$sonvale" "$work/home" >>"$work/sonvale.times"
done
bare_start=$(median <"$work/bare.times")
text_start=$(median <"$work/bare-text.times")
sonvale_start=$(median <"$work/sonvale.times")
echo "bare Qt window  ${bare_start} s"
echo "  with a line   ${text_start} s"
echo "sonvale         ${sonvale_start} s"
echo "ratio           $(calc "$sonvale_start / $bare_start" 2)x (target <= 1.3)," \
  "$(calc "$sonvale_start / $text_start" 2)x against the window with a line of text"
[ "${ONLY:-}" = startup ] && exit 0

# What kill -9 loses, from the system test that measures it against a second capture: its
# own display, bus and sound server, so none of this bench's.
kill_nine() {
  echo "== kill -9 during an MP3 recording"
  killed=""
  if [ -x "$build/tests/program_test" ]; then
    (cd "$build" && env -u DISPLAY -u PULSE_SERVER -u DBUS_SESSION_BUS_ADDRESS \
      ctest -R 'EndingTheProgram\.KillNine' -V >"$work/kill.log" 2>&1) || true
    killed=$(sed -n 's/.*\(the file\|the WAV\) ends \(-\?[0-9.]*\) s before the kill.*/\1 \2/p' \
      "$work/kill.log")
    [ -n "$killed" ] || tail -n 30 "$work/kill.log" >&2
    echo "$killed" | sed 's/^/lost: /'
  else
    echo "skipped: $build holds no tests (build with ./build.sh test)"
  fi
}
if [ "${ONLY:-}" = kill ]; then
  kill_nine
  exit 0
fi


# One measured stretch of record_seconds: CPU of the given processes and of the server, their
# context switches, and the first process's resident memory (least and most of samples taken
# every 5 s). Prints "cpu% server% switches/s rss-low rss-high".
measure() { # pid...
  local before=() server_before elapsed_start span total=0 sw=0 i c n low=999999 high=0 mb
  for pid in "$@"; do before+=("$(cpu "$pid") $(switches "$pid")"); done
  server_before=$(cpu "$server")
  elapsed_start=$(now)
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
  echo "$(calc "100 * $total / $span") $(calc "100 * ($(cpu "$server") - $server_before) / $span")" \
    "$(calc "$sw / $span" 0) $low $high"
}

# The recorder started afresh, recording from "What you hear" (its Record button); with
# "hidden", its minimise button then puts it in the tray (a tint2 panel, started for that).
record_with_sonvale() { # [hidden]
  local recorder window
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "$sonvale" >/dev/null 2>&1 &
  recorder=$!
  pids+=($recorder)
  until window=$(xdotool search --onlyvisible --pid "$recorder" --name "FREE Tirel Recorder"); do
    sleep 0.2
  done
  sleep 2
  echo "$(rss_mb "$recorder")" >>"$work/idle.rss"
  local files_before
  files_before=$(ls "$work/home/My Recordings/" 2>/dev/null | wc -l)
  xdotool mousemove --window "$window" 35 314 click 1
  sleep 2
  if [ "$(ls "$work/home/My Recordings/" 2>/dev/null | wc -l)" -le "$files_before" ]; then
    echo "the recorder did not start recording" >&2
    exit 1
  fi
  if [ "${1:-}" = hidden ]; then
    # (--all: the tray icon's window is the recorder's too)
    shown() { xdotool search --all --onlyvisible --pid "$recorder" --name '^FREE Tirel Recorder$'; }
    xdotool mousemove --window "$window" 222 11 click 1
    for ((i = 0; i < 50; i++)); do
      shown >/dev/null || break
      sleep 0.1
    done
    if shown >/dev/null; then
      echo "the recorder's window did not go to the tray" >&2
      exit 1
    fi
    sleep 1
  fi
  measure "$recorder"
  kill -TERM "$recorder"
  wait "$recorder" 2>/dev/null || true
  name_released
}

# parec | lame at the recorder's format and quality; LATENCY_MS empty asks the server for its
# usual latency (fragments of about two seconds), a number for fragments of that length.
# lame reads its standard input: given a named pipe, it opens it twice, which kills parec
# with SIGPIPE and leaves lame waiting for a writer that never comes. A run whose lame or
# parec ends early anyway is repeated, with lame's log shown.
record_with_pipe() { # [latency-ms]
  local lame_pid parec_pid attempt result status i
  for ((attempt = 1; attempt <= 3; attempt++)); do
    parec ${1:+--latency-msec=$1} --device=speakers.monitor --format=s16le --rate=32000 \
      --channels=2 --raw 2>/dev/null |
      lame --quiet -r -s 32 --bitwidth 16 --signed --little-endian -m j -b 80 -q 2 - \
        "$work/parec.mp3" 2>"$work/lame.log" &
    lame_pid=$!
    parec_pid=""
    for ((i = 0; i < 50; i++)); do
      parec_pid=$(pgrep -n -x -P $$ parec) && break
      parec_pid=""
      sleep 0.1
    done
    pids+=("$lame_pid" ${parec_pid:+"$parec_pid"})
    sleep 2
    result=""
    if [ -n "$parec_pid" ]; then
      result=$(measure "$lame_pid" "$parec_pid" 2>/dev/null) || result=""
    fi
    status=0
    kill -0 "$lame_pid" 2>/dev/null || status=1
    [ -n "$parec_pid" ] && { kill -0 "$parec_pid" 2>/dev/null || status=1; }
    [ -n "$parec_pid" ] && kill "$parec_pid" 2>/dev/null
    kill "$lame_pid" 2>/dev/null || true
    wait "$lame_pid" 2>/dev/null || true
    if [ "$status" -eq 0 ] && [ -n "$result" ]; then
      echo "$result"
      return 0
    fi
    echo "the pipe ended early (attempt $attempt); lame's log:" >&2
    grep -v "libsndfile\|Compile without" "$work/lame.log" >&2 || true
  done
  exit 1
}

# Rounds of the three, one after another, so a machine that slows down for a while (a
# shared host) weighs on all three alike; the medians are compared.
echo "== Recording ${record_seconds} s of a 1 kHz tone (32 kHz stereo, 80 kbps), $rounds rounds"
for ((round = 1; round <= rounds; round++)); do
  record_with_sonvale >>"$work/sonvale.cpu"
  record_with_pipe "$fragment_ms" >>"$work/paced.cpu"
  record_with_pipe >>"$work/pipe.cpu"
done
echo "== Recording ${record_seconds} s of an idle output, $rounds rounds"
kill "$player" 2>/dev/null || true
wait "$player" 2>/dev/null || true
sleep 1
for ((round = 1; round <= rounds; round++)); do
  record_with_sonvale >>"$work/sonvale-idle.cpu"
  record_with_pipe "$fragment_ms" >>"$work/paced-idle.cpu"
done

# The same two with the window in the tray, where nothing is drawn. A panel needs a window
# manager's desktops; there is none to say there is one.
echo "== The window in the tray: a tone, then an idle output, $rounds rounds each"
xprop -root -f _NET_NUMBER_OF_DESKTOPS 32c -set _NET_NUMBER_OF_DESKTOPS 1
xprop -root -f _NET_CURRENT_DESKTOP 32c -set _NET_CURRENT_DESKTOP 0
printf 'panel_items = S\npanel_size = 100%% 30\npanel_position = bottom center horizontal\nsystray_icon_size = 24\n' >"$work/tint2rc"
tint2 -c "$work/tint2rc" >/dev/null 2>&1 &
pids+=($!)
until xdotool search --name '^tint2$' >/dev/null 2>&1; do sleep 0.2; done
settings="$work/home/.config/sonvale/sonvale.ini"
sed -i '/^MinToSysTray=/d; s/^\[Settings\]$/[Settings]\nMinToSysTray=True/' "$settings"
paplay ${PLAYER_LATENCY_MS:+--latency-msec=$PLAYER_LATENCY_MS} --device=speakers "$work/tone.wav" &
player=$!
pids+=($player)
sleep 1
for ((round = 1; round <= rounds; round++)); do
  record_with_sonvale hidden >>"$work/sonvale-hidden.cpu"
done
kill "$player" 2>/dev/null || true
wait "$player" 2>/dev/null || true
sleep 1
for ((round = 1; round <= rounds; round++)); do
  record_with_sonvale hidden >>"$work/sonvale-hidden-idle.cpu"
done
summary() { # label file
  local client server sw
  client=$(awk '{ print $1 }' "$2" | median)
  server=$(awk '{ print $2 }' "$2" | median)
  sw=$(awk '{ print $3 }' "$2" | median)
  echo "$1 client $(calc "$client" 2) %, server $(calc "$server" 2) %, together" \
    "$(calc "$client + $server" 2) % of a core; $sw context switches/s;" \
    "RSS $(awk '{ print $4 }' "$2" | sort -g | head -n1)..$(awk '{ print $5 }' "$2" | sort -g | tail -n1) MB"
}
together() { awk '{ print $1 + $2 }' "$1" | median; }
echo "== A tone"
summary "sonvale:                      " "$work/sonvale.cpu"
summary "parec ${fragment_ms} ms | lame:         " "$work/paced.cpu"
summary "parec | lame, usual latency:  " "$work/pipe.cpu"
echo "== An idle output"
summary "sonvale:                      " "$work/sonvale-idle.cpu"
summary "parec ${fragment_ms} ms | lame:         " "$work/paced-idle.cpu"
echo "== The window in the tray"
summary "sonvale, a tone:              " "$work/sonvale-hidden.cpu"
summary "sonvale, an idle output:      " "$work/sonvale-hidden-idle.cpu"
echo "sonvale idle RSS $(median <"$work/idle.rss") MB"

kill_nine

echo "== Ratios"
echo "recorder+server against parec ${fragment_ms} ms|lame+server, a tone:   $(calc "$(together "$work/sonvale.cpu") / $(together "$work/paced.cpu")" 2)x (target <= 1.2)"
echo "  the same, an idle output:                          $(calc "$(together "$work/sonvale-idle.cpu") / $(together "$work/paced-idle.cpu")" 2)x (target <= 1.2)"
echo "  a tone, against the pipe at the usual latency:     $(calc "$(together "$work/sonvale.cpu") / $(together "$work/pipe.cpu")" 2)x"
echo "  in the tray, a tone:                               $(calc "$(together "$work/sonvale-hidden.cpu") / $(together "$work/paced.cpu")" 2)x"
echo "  in the tray, an idle output:                       $(calc "$(together "$work/sonvale-hidden-idle.cpu") / $(together "$work/paced-idle.cpu")" 2)x"
echo "context switches per second in the tray, a tone:     $(awk '{ print $3 }' "$work/sonvale-hidden.cpu" | median) (the recorder's fragments: $((1000 / fragment_ms)) a second)"
echo "start-up against a bare Qt window:                   $(calc "$sonvale_start / $bare_start" 2)x (target <= 1.3)"
echo "  against the bare window with a line of text:       $(calc "$sonvale_start / $text_start" 2)x"
if [ -n "$killed" ]; then
  echo "kill -9, MP3: $(echo "$killed" | awk '$2 == "file" { print $3 }' | sort -g | tail -n1) s lost at most (target <= 0.1)"
fi
