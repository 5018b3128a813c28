#!/bin/sh
# The recorder under a real window manager (openbox) with a task bar and tray (tint2) on a
# private X server, driven with xdotool as a user would: minimised to the task bar and back,
# then "Minimize to System Tray" ticked in Options and minimised to the tray and back three
# times; the window comes back mapped, normal and focused each time. The options dialog and a
# message box open centred on the window.
#   window-manager-test.sh <sonvale binary> <work dir>    (PULSE_SERVER: the private sound server)
set -eu
program_path=$1
work=$2
rm -rf "$work"
mkdir -p "$work/home/.config/sonvale"
# The window near the middle of the screen (1/1440 inch; 96 dpi): room for a centred dialog.
# The output folder is missing, so Record says so in a message box; Options comes without
# its tip and the Getting-started window.
printf '[Settings]\nFirstRun=False\nShRecScrnShot=True\nMinToSysTray=False\nSaveTop=3000\nSaveLeft=6000\nOutLoc=%s/gone\n' \
    "$work" >"$work/home/.config/sonvale/sonvale.ini"

xvfb=""
manager=""
panel=""
program=""
cleanup() {
    for pid in $program $panel $manager $xvfb; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    xwininfo -root -tree | grep -E "sonvale|Recorder" >&2 || true
    [ -n "${window:-}" ] && xprop -id "$window" WM_STATE _NET_WM_STATE >&2 || true
    exit 1
}

# Waits up to ten seconds for the command to succeed.
wait_for() {
    for _ in $(seq 100); do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    return 1
}

window_shown() { xdotool search --onlyvisible --name '^FREE Tirel Recorder$'; }
window_hidden() { ! window_shown; }
# Normal for the window manager (not iconic, not hidden) and the active window.
window_normal() {
    xprop -id "$window" WM_STATE | grep -q 'window state: Normal' &&
        ! xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN &&
        [ "$(xdotool getactivewindow)" = "$window" ]
}
window_iconic() { xprop -id "$window" WM_STATE | grep -q 'window state: Iconic'; }
tray_icon_at() { xwininfo -root -tree | sed -n 's/.*"sonvale": ("sonvale" "sonvale")  24x24+0+0  +\([0-9]*\)+\([0-9]*\).*/\1 \2/p'; }
icon_shown() { [ -n "$(tray_icon_at)" ]; }
icon_gone() { [ -z "$(tray_icon_at)" ]; }
menu_at() { xwininfo -root -tree | sed -n 's/^ *0x[0-9a-f]* "sonvale": ("sonvale" "sonvale")  [0-9]*x\([0-9]*\)+\([0-9]*\)+\([0-9]*\).*/\2 \3 \1/p' | head -1; }
menu_open() { [ -n "$(menu_at)" ]; }

# A dialog of the program's on the screen, other than its window.
dialog_shown() {
    for id in $(xdotool search --onlyvisible --class '^sonvale$'); do
        [ "$id" = "$window" ] && continue
        if xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
click_in() { # window, x, y: a click at a place inside the window
    xdotool mousemove --window "$1" "$2" "$3" click 1
}
minimise() { click_in "$window" 222 11; }
click_icon() { # button, clicks
    set -- "$1" "$2" $(tray_icon_at)
    xdotool mousemove $(($3 + 12)) $(($4 + 12)) click --repeat "$2" --delay 100 "$1"
}
show_from_menu() {
    click_icon 3 1
    wait_for menu_open || fail "right click opened no menu"
    set -- $(menu_at)
    xdotool mousemove $(($1 + 40)) $(($2 + $3 / 4)) click 1
}
# "x y width height" of a window's client area on the screen.
geometry_of() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
# "dx dy": how far the dialog's centre lies from the window's.
centre_offset() { # dialog id
    set -- $(geometry_of "$window") $(geometry_of "$1")
    echo "$(( ($5 + $7 / 2) - ($1 + $3 / 2) )) $(( ($6 + $8 / 2) - ($2 + $4 / 2) ))"
}
# Within a few pixels (the frame's title bar moves the client area down by its height).
centred() { # dialog id
    set -- $(centre_offset "$1")
    [ "${1#-}" -le 4 ] && [ "${2#-}" -le 32 ]
}
# Where the dialog settles counts: the window manager may still be placing one just mapped.
expect_centred_on_window() { # dialog id, what
    settled=0
    wait_for centred "$1" || settled=1
    set -- "$1" "$2" $(centre_offset "$1")
    echo "  $2: centre $3,$4 from the window's"
    [ "$settled" -eq 0 ] || fail "$2 is not centred on the window"
}

sh "$(dirname "$0")/../../support/private-display.sh" "$work/display" -screen 0 1280x1024x24 &
xvfb=$!
for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=$(cat "$work/display")
HOME=$work/home
XDG_CONFIG_HOME=$work/home/.config
export DISPLAY HOME XDG_CONFIG_HOME
unset QT_QPA_PLATFORM QT_SCALE_FACTOR

openbox >"$work/openbox.log" 2>&1 &
manager=$!
wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"
printf 'panel_items = TS\npanel_size = 100%% 30\npanel_position = bottom center horizontal\nsystray_icon_size = 24\n' >"$work/tint2rc"
tint2 -c "$work/tint2rc" >"$work/tint2.log" 2>&1 &
panel=$!
wait_for xdotool search --name '^tint2$' || fail "the tint2 panel did not start"

"$program_path" >"$work/sonvale.log" 2>&1 &
program=$!
wait_for window_shown || fail "the window did not appear"
window=$(window_shown)
wait_for window_normal || fail "the window did not start normal and focused"

echo "Record with the folder gone: the message box opens centred on the window"
click_in "$window" 35 314
wait_for dialog_shown || fail "no message box"
box=$(dialog_shown)
expect_centred_on_window "$box" "the message box"
xdotool windowactivate "$box" key Return
wait_for sh -c "! xwininfo -id $box 2>/dev/null | grep -q IsViewable" || fail "the message box stayed"

echo "minimise to the task bar and back"
minimise
wait_for window_iconic || fail "the window was not minimised to the task bar"
xdotool windowactivate "$window"
wait_for window_normal || fail "the window did not come back from the task bar"

echo "Options: the dialog opens centred; tick Minimize to System Tray and OK"
click_in "$window" 166 11
options_shown() { xdotool search --onlyvisible --name 'Recording Options'; }
wait_for options_shown || fail "Options did not open"
options=$(options_shown)
expect_centred_on_window "$options" "the options dialog"
click_in "$options" 292 469
click_in "$options" 764 583
wait_for sh -c "! xwininfo -id $options | grep -q IsViewable" || fail "OK did not close Options"
wait_for window_normal || fail "the window is not normal after Options"

for round in 1 2 3; do
    echo "round $round: minimise to the tray, double click"
    minimise
    wait_for window_hidden || fail "the window stayed (round $round)"
    wait_for icon_shown || fail "no tray icon (round $round)"
    click_icon 1 2
    wait_for window_shown || fail "a double click did not bring the window back (round $round)"
    wait_for window_normal || fail "the window came back iconic or unfocused (round $round)"
    wait_for icon_gone || fail "the icon stayed (round $round)"

    echo "round $round: minimise to the tray, Show Recorder"
    minimise
    wait_for icon_shown || fail "no tray icon for the menu (round $round)"
    show_from_menu
    wait_for window_shown || fail "Show Recorder did not bring the window back (round $round)"
    wait_for window_normal || fail "the window came back iconic or unfocused after Show Recorder (round $round)"
done
echo "window manager test passed"
