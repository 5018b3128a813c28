#!/bin/sh
# Builds the Debian package from the built tree, installs it with apt-get as a user would,
# starts `sonvale` from PATH on a private X server, and removes the package again.
# Runs only as root on a machine where sonvale is not installed already (else: skipped, 77).
#   deb-test.sh <build dir> <work dir>      (PULSE_SERVER: the private sound server)
set -eu
build=$1
work=$2

support=$(cd "$(dirname "$0")/../../support" && pwd)

if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: installing a package needs root"
    exit 77
fi
# The package is installed for the whole machine: test runs of other checkouts wait here for
# this one to have removed it again, and it for them.
if [ -z "${SONVALE_PACKAGE_LOCK_HELD:-}" ]; then
    exec env SONVALE_PACKAGE_LOCK_HELD=1 flock /tmp/sonvale-package-test.lock sh "$0" "$@"
fi
if dpkg-query -W -f='${Status}' sonvale 2>/dev/null | grep -q "ok installed"; then
    echo "skipped: a sonvale package is installed here already; left as it is"
    exit 77
fi

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work/home"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
deb=$(ls "$work"/sonvale_*.deb)
dpkg-deb -f "$deb" Depends | grep -q "libqt6widgets6" || fail "no Qt dependency: $(dpkg-deb -f "$deb" Depends)"

xvfb=""
program=""
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 purge -y -qq sonvale >/dev/null 2>&1 || dpkg --purge sonvale
    dpkg-query -W -f='${Status}' sonvale 2>/dev/null | grep -q "ok installed" &&
        echo "FAILED: the package could not be removed" >&2
    wait 2>/dev/null
}
trap cleanup EXIT

cd "$work"
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "./$(basename "$deb")" >/dev/null
[ "$(command -v sonvale)" = /usr/bin/sonvale ] || fail "sonvale is not on PATH"
[ -f /usr/share/applications/org.sonvale.Sonvale.desktop ] || fail "launcher missing"
[ -f /usr/share/sonvale/sonvale-help.html ] || fail "help document missing"

sh "$support/private-display.sh" "$work/display" -screen 0 1024x768x24 &
xvfb=$!
for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=$(cat "$work/display")
export DISPLAY

# (--new-instance: a recorder that runs on the desktop's session bus is not this test's)
env -u QT_QPA_PLATFORM -u LD_LIBRARY_PATH HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    sonvale --new-instance >"$work/sonvale.log" 2>&1 &
program=$!
timeout 20 xdotool search --sync --onlyvisible --name '^FREE Tirel Recorder$' >/dev/null ||
    fail "the recorder's window did not appear: $(cat "$work/sonvale.log")"
kill -TERM "$program"
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "the recorder did not end on SIGTERM"
program=""
[ -f "$work/home/.config/sonvale/sonvale.ini" ] || fail "the recorder saved no settings"
echo "deb test passed"
