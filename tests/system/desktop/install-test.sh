#!/bin/sh
# Installs the build into a fresh prefix and uses it as a user and a developer would:
# the files in their places, the launcher and AppStream data valid, and the slider's
# example program built against that prefix alone and run.
#   install-test.sh <build dir> <source dir> <work dir>
set -eu
build=$1
source=$2
work=$3
prefix=$work/prefix
rm -rf "$work"
mkdir -p "$work"

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

for program in sonvale Korvet; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program missing"
done
[ "$(readlink "$prefix/lib/libtamlet.so.1")" = libtamlet.so.1.0.0 ] || fail "libtamlet soname link"
readelf -d "$prefix/lib/libtamlet.so.1.0.0" | grep -q 'SONAME.*\[libtamlet.so.1\]' ||
    fail "libtamlet has no soname"
# The installed programs look nowhere in the build tree.
runpath=$(readelf -d "$prefix/bin/sonvale" | sed -n 's/.*RUNPATH.*\[\(.*\)\]/\1/p')
[ "$runpath" = '$ORIGIN/../lib' ] || fail "sonvale's runpath is '$runpath'"
if grep -rlF "$build" "$prefix/lib/cmake" "$prefix/lib/pkgconfig" "$prefix/share"; then
    fail "installed files name the build tree"
fi
LD_LIBRARY_PATH='' ldd "$prefix/bin/sonvale" | grep -q "libtamlet.so.1 => $prefix/bin/../lib/" ||
    fail "sonvale does not find the installed libtamlet"
[ -f "$prefix/share/sonvale/sonvale-help.html" ] || fail "help document missing"
[ -f "$prefix/include/tamlet/mavSlider.h" ] || fail "tamlet headers missing"

desktop-file-validate "$prefix/share/applications/org.sonvale.Sonvale.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.sonvale.Sonvale.metainfo.xml"
[ -f "$prefix/share/icons/hicolor/scalable/apps/sonvale.svg" ] || fail "scalable icon missing"
for side in 16 22 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${side}x$side/apps/sonvale.png
    file "$icon" | grep -q "PNG image data, $side x $side" || fail "icon $side: $(file "$icon")"
done

# The example through the CMake package, with nothing but the prefix to find tamlet in.
cmake -S "$source/slider/example" -B "$work/example" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >/dev/null
grep -q "^tamlet_DIR:PATH=$prefix/lib/cmake/tamlet$" "$work/example/CMakeCache.txt" ||
    fail "find_package(tamlet) did not take the prefix's package"
cmake --build "$work/example" >/dev/null
QT_QPA_PLATFORM=offscreen "$work/example/tamlet_example" --check

# And through pkg-config.
PKG_CONFIG_PATH=$prefix/lib/pkgconfig
export PKG_CONFIG_PATH
[ "$(pkg-config --variable=libdir tamlet)" = "$prefix/lib/pkgconfig/../../lib" ] ||
    fail "pkg-config libdir $(pkg-config --variable=libdir tamlet)"
# shellcheck disable=SC2046
c++ -std=c++20 -fPIC -o "$work/example-pc" "$source/slider/example/main.cpp" \
    $(pkg-config --cflags --libs tamlet) -Wl,-rpath,"$prefix/lib"
QT_QPA_PLATFORM=offscreen "$work/example-pc" --check
echo "install test passed"
