#!/bin/sh
# The tray on a real notification area: the recorder on a private X server (Xvfb) with the
# tint2 panel as tray host, driven with xdotool as a user would.
#   tray-host-test.sh <sonvale binary> <work dir>      (PULSE_SERVER: the private sound server)
set -eu
program_path=$1
work=$2
rm -rf "$work"
mkdir -p "$work/home/.config/sonvale"
printf '[Settings]\nMinToSysTray=True\n' >"$work/home/.config/sonvale/sonvale.ini"

xvfb=""
panel=""
program=""
cleanup() {
    for pid in $program $panel $xvfb; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# Waits up to five seconds for the command to succeed.
wait_for() {
    for _ in $(seq 50); do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    return 1
}

window_shown() { xdotool search --onlyvisible --name '^FREE Tirel Recorder$'; }
window_hidden() { ! window_shown; }
# The icon and the menu are windows of the program; their places on the screen.
tray_icon_at() { xwininfo -root -tree | sed -n 's/.*"sonvale": ("sonvale" "sonvale")  24x24+0+0  +\([0-9]*\)+\([0-9]*\).*/\1 \2/p'; }
icon_shown() { [ -n "$(tray_icon_at)" ]; }
icon_gone() { [ -z "$(tray_icon_at)" ]; }
# The menu: left, top and height.
menu_at() { xwininfo -root -tree | sed -n 's/^     0x[0-9a-f]* "sonvale": ("sonvale" "sonvale")  [0-9]*x\([0-9]*\)+\([0-9]*\)+\([0-9]*\).*/\2 \3 \1/p'; }
menu_open() { [ -n "$(menu_at)" ]; }
program_ended() { ! kill -0 "$program"; }

start_panel() {
    tint2 -c "$work/tint2rc" >"$work/tint2.log" 2>&1 &
    panel=$!
    wait_for xdotool search --name '^tint2$' || fail "the tint2 panel did not start"
}
minimise() {
    xdotool mousemove --window "$(window_shown)" 222 11 click 1
}
click_icon() { # button, clicks
    set -- "$1" "$2" $(tray_icon_at)
    xdotool mousemove $(($3 + 12)) $(($4 + 12)) click --repeat "$2" --delay 100 "$1"
}
choose_from_menu() { # item (1, 2)
    click_icon 3 1
    wait_for menu_open || fail "right click opened no menu"
    set -- "$1" $(menu_at)
    # Two items of one height: the middle of the first is a quarter down, of the second three.
    xdotool mousemove $(($2 + 40)) $(($3 + $4 * (2 * $1 - 1) / 4)) click 1
}

sh "$(dirname "$0")/../../support/private-display.sh" "$work/display" -screen 0 1024x768x24 &
xvfb=$!
# Up to a minute: a loaded machine is slow to start an X server.
for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=$(cat "$work/display")
HOME=$work/home
XDG_CONFIG_HOME=$work/home/.config
export DISPLAY HOME XDG_CONFIG_HOME
unset QT_QPA_PLATFORM
# A panel waits for a window manager's desktops; there is none to say there is one (and
# -noreset keeps what xprop sets after it disconnects).
xprop -root -f _NET_NUMBER_OF_DESKTOPS 32c -set _NET_NUMBER_OF_DESKTOPS 1
xprop -root -f _NET_CURRENT_DESKTOP 32c -set _NET_CURRENT_DESKTOP 0
printf 'panel_items = S\npanel_size = 100%% 30\npanel_position = bottom center horizontal\nsystray_icon_size = 24\n' >"$work/tint2rc"
start_panel

# (--new-instance: a recorder that runs on the desktop's session bus is not this test's)
"$program_path" --new-instance >"$work/sonvale.log" 2>&1 &
program=$!
wait_for window_shown || fail "the window did not appear"

echo "minimise: the window goes, the icon comes"
minimise
wait_for window_hidden || fail "the window stayed"
wait_for icon_shown || fail "no tray icon"

echo "single click: nothing"
click_icon 1 1
sleep 1
window_hidden || fail "a single click brought the window back"

echo "double click: the window comes back, the icon goes"
click_icon 1 2
wait_for window_shown || fail "a double click did not bring the window back"
wait_for icon_gone || fail "the icon stayed"

echo "Show Recorder from the menu"
minimise
wait_for icon_shown || fail "no tray icon the second time"
choose_from_menu 1
wait_for window_shown || fail "Show Recorder did not bring the window back"
wait_for icon_gone || fail "the icon stayed after Show Recorder"

echo "the panel goes while the window is hidden: the window comes back"
minimise
wait_for icon_shown || fail "no tray icon the third time"
kill "$panel"
wait "$panel" 2>/dev/null || true
wait_for window_shown || fail "the window stayed hidden without a tray host"

echo "Exit from the menu while idle ends the program"
start_panel
minimise
wait_for icon_shown || fail "no tray icon after the panel came back"
choose_from_menu 2
wait_for program_ended || fail "Exit did not end the program"
wait "$program" || fail "the program ended with an error: $(cat "$work/sonvale.log")"
program=""
echo "tray host test passed"
