#!/usr/bin/env bash
# Installs what is missing, builds, and then runs the recorder or the tests.
#   ./build.sh run     build and start the recorder
#   ./build.sh korvet  build and start Korvet
#   ./build.sh test    build from scratch and run every test
#   ./build.sh deb     build and make the Debian package build/sonvale_*.deb
set -euo pipefail
cd "$(dirname "$0")"
# Compiled objects are shared between checkouts in other folders (a fresh clone reuses what
# another one built), so a build from scratch costs little more than the files that changed.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-svg-dev libgl-dev
  libpulse-dev libmp3lame-dev libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libgtest-dev
  libsndfile1-dev libfontconfig-dev libsm-dev libice-dev libxcb1-dev
  pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber
  lame sox ffmpeg musepack-tools xvfb xauth xdotool dbus-daemon
  librsvg2-bin desktop-file-utils appstream file dpkg-dev tint2 x11-utils
  qt6-wayland weston xcompmgr x11-apps openbox at-spi2-core
)

install_missing() {
  local missing=()
  for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing ${#missing[@]} packages the build needs (a few minutes on a fresh machine):"
  echo "  ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Reading the package lists..."
  $sudo apt-get update -qq
  # One line that follows apt as it fetches and sets up each package (rewritten in place on a
  # terminal); apt's failure still ends the script.
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends \
    "${missing[@]}" | { grep --line-buffered -E '^(Get|Unpacking|Setting up)' || true; } |
    awk '{ printf "\r\033[K%s", substr($0, 1, 100); fflush() } END { print "" }'
  # pipewire-pulse comes for the tests, which start a PipeWire of their own. Installed here,
  # it would take over the desktop's sound from PulseAudio at the next log-in (its user units
  # are enabled for every user); the desktop keeps the sound server it had.
  if printf '%s\n' "${missing[@]}" | grep -qx pipewire-pulse; then
    $sudo systemctl --global disable --quiet pipewire-pulse.socket pipewire-pulse.service \
      2>/dev/null || true
  fi
}

# configure_and_build DIR [CMAKE_OPTIONS...] [-- TARGETS...]: the targets alone when given.
configure_and_build() {
  local dir=$1
  shift
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    options+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift && targets=("$@")
  echo "Configuring $dir..."
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
  # Ninja shows its progress ([done/all] and the step) as it goes.
  cmake --build "$dir" --parallel "$(nproc)" ${targets[@]:+--target "${targets[@]}"}
}

# The suite again under AddressSanitizer + UndefinedBehaviorSanitizer (all but the tests named
# in asan_skip), and the threaded engine tests under ThreadSanitizer. Both build lightly
# optimised with line tables only, and TSan builds only the programs it runs.
# TSan leaves out the engine tests that start programs (pactl, a server of their own): a fork
# from a TSan program with the sound server's threads running can hang in the child.
# ASan leaves out the two longest real-time runs (a live split, about 100 s under ASan, and a
# kill -9 of the program, about 40 s): the normal run has them, and their code runs under
# ASan in the shorter live tests.
# It also leaves out a player test whose bound is a tenth of a second of real time (ASan
# slows the engine's thread past it), and the install and package tests, which build and
# run programs against the installed libraries (an instrumented library needs an
# instrumented program).
asan_skip='^(ExactRecordingLive\.TheFilesOfASplitJoinWithoutAGap|EndingTheProgram\.KillNine.*|PulseEngine\.PlayerAsksForBlocksResetsAndEndsAfterTheLastIsHeard|install_prefix|debian_package)$'
tsan_tests='^SampleRingThreads\.|^FeedThreads\.|^PulseEngine\.(Lists|RecordVolume|RecordsThe|CutsWhileCaptureRuns|WhatYouHear|SoundActivation|PlayerAsks|AFailedStart|AServerThat)|^ApplicationCapture\.|^MicrophoneAndWhatYouHear\.Both|^pulse_server_'
sanitizer_tests() {
  local flags=(-G Ninja -DCMAKE_BUILD_TYPE=None "-DCMAKE_CXX_FLAGS=-O1 -g1" -DSONVALE_TESTS=ON)
  cmake -S . -B build-asan "${flags[@]}" -DSONVALE_SANITIZE=address >/dev/null
  cmake --build build-asan --parallel "$(nproc)"
  (cd build-asan &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    LSAN_OPTIONS="suppressions=$PWD/../tests/sanitizers/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure --timeout 900 -j "$(nproc)" -E "$asan_skip")
  cmake -S . -B build-tsan "${flags[@]}" -DSONVALE_SANITIZE=thread >/dev/null
  cmake --build build-tsan --parallel "$(nproc)" --target ring_stress_test pulse_engine_test
  (cd build-tsan &&
    TSAN_OPTIONS="suppressions=$PWD/../tests/sanitizers/tsan.supp:halt_on_error=1:second_deadlock_stack=1:die_after_fork=0" \
    ctest --output-on-failure --timeout 900 -R "$tsan_tests")
}

case "${1:-}" in
  run)
    install_missing
    # The program and the module it loads to read files; no tests, no benches.
    configure_and_build build -DSONVALE_TESTS=OFF -- sonvale sonvale_reader_module
    exec ./build/recorder/sonvale
    ;;
  korvet)
    install_missing
    configure_and_build build -DSONVALE_TESTS=OFF -- Korvet
    exec ./build/posreset/Korvet
    ;;
  test)
    install_missing
    rm -rf build-test build-asan build-tsan
    configure_and_build build-test -DSONVALE_WERROR=ON -DSONVALE_TESTS=ON
    # Tests on the sound server take turns (they hold its lock) and mostly wait on real time;
    # the others run beside them.
    (cd build-test && ctest --output-on-failure --timeout 600 -j "$(nproc)")
    sanitizer_tests
    ;;
  deb)
    install_missing
    configure_and_build build -DSONVALE_TESTS=OFF
    (cd build && cpack -G DEB)
    ls build/sonvale_*.deb
    ;;
  *)
    echo "usage: $0 run | korvet | test | deb" >&2
    exit 2
    ;;
esac
