#!/usr/bin/env bash
# Installs the Debian packages the music disk needs to build and run it (`install-deps.sh
# build`), to build the Windows program too (`install-deps.sh windows`), or everything to build,
# test and benchmark both (`install-deps.sh all`, the default).
# This is the one list of them; the run and test commands both call this script.
set -euo pipefail

build_packages=(
  g++ cmake make pkg-config libsdl2-dev libopenmpt-dev libpng-dev
  # the window layer asks the X server for the window's real size to confirm full-screen
  libx11-dev
  # the desktop's media controls talk to the session bus through sd-bus
  libsystemd-dev
  # --export encodes the tracks with libFLAC
  libflac-dev
  # the Debian package: cpack finds its run-time libraries with dpkg-shlibdeps (dpkg-dev),
  # which needs file
  dpkg-dev file
)
test_packages=(
  # tests: unit tests, two independent module readers, sound checks
  libgtest-dev libgmock-dev libxmp-dev openmpt123 xmp sox
  # tests: the real window headless, real keys, screenshots
  xvfb xauth xfonts-base x11-utils x11-apps x11-xserver-utils xdotool wmctrl imagemagick openbox
  # the frozen-sound-server test stops a private PulseAudio server
  pulseaudio
  # the bounded open of the audio device runs under valgrind, which sees a lock released in
  # freed memory
  valgrind
  # tests: the media controls on a private session bus, called and watched from outside
  dbus-daemon dbus-bin
  # the package test checks the desktop entry with desktop-file-validate, the software
  # centres' listing with appstreamcli and the whole package with lintian
  desktop-file-utils appstream lintian
  # the export test reads the FLAC files' tags back with metaflac and checks them with flac
  flac
  # sanitizer builds and fuzzing (scripts/sanitizers.sh): clang with libFuzzer and its
  # sanitizer runtimes; g++ brings AddressSanitizer, UBSan and ThreadSanitizer itself
  clang libclang-rt-14-dev
  # benchmarks; the program bench plays into a PulseAudio server of its own
  libbenchmark-dev libpixman-1-dev pulseaudio pulseaudio-utils
  # the robustness test plays the module music of these games through the audio library
  tecnoballz-data pingus-data powermanga-data
)

windows_packages=(
  # the cross compilers (their -posix variants, which have std::thread), and the source
  # packages of SDL2 and libopenmpt unpacked by dpkg-source
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev xz-utils
  # the Windows tests: googletest's sources built for Windows, Wine to run them
  googletest wine wine64
)

packages=("${build_packages[@]}")
case "${1:-all}" in
  build) ;;
  windows) packages+=("${windows_packages[@]}") ;;
  all) packages+=("${test_packages[@]}" "${windows_packages[@]}") ;;
  *) echo "usage: install-deps.sh [build|windows|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
