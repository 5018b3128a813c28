# The Debian package: `cpack -G DEB` in a configured and built tree (./build.sh deb).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sonvale)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "sonvale")
set(CPACK_PACKAGE_CONTACT "sonvale developers <sonvale@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "FREE Tirel Recorder: record sound to MP3, by hand or on a schedule")
set(CPACK_PACKAGE_DESCRIPTION
    "A small desktop sound recorder for PulseAudio and PipeWire: records a microphone, line in \
or what you hear to MP3 files, by hand or on a schedule, limited in length or split by length, \
size or silence, and plays recordings back. Includes Korvet, which resets the recorder's \
window position, and libtamlet, the slider control, for other Qt programs.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# The libraries the programs link come from dpkg-shlibdeps; a sound server to record from is
# what a desktop has anyway.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pipewire-pulse | pulseaudio, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pavucontrol")
include(CPack)
