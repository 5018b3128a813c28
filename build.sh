#!/usr/bin/env bash
# Installs what is missing, builds, and then runs the recorder or the tests.
#   ./build.sh run     build and start the recorder
#   ./build.sh korvet  build and start Korvet
#   ./build.sh test    build from scratch and run every test
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-svg-dev libgl-dev
  libpulse-dev libmp3lame-dev libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libgtest-dev
  pulseaudio pulseaudio-utils lame sox ffmpeg musepack-tools xvfb xauth xdotool dbus-daemon
  x11-utils
)

install_missing() {
  local missing=()
  for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}

case "${1:-}" in
  run)
    install_missing
    configure_and_build build
    exec ./build/recorder/sonvale
    ;;
  korvet)
    install_missing
    configure_and_build build
    exec ./build/posreset/Korvet
    ;;
  test)
    install_missing
    rm -rf build-test
    configure_and_build build-test -DSONVALE_WERROR=ON
    cd build-test
    ctest --output-on-failure --timeout 600
    ;;
  *)
    echo "usage: $0 run | korvet | test" >&2
    exit 2
    ;;
esac
