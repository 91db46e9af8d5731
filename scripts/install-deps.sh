#!/usr/bin/env bash
# Installs the Debian packages the music disk needs to build and run it (`install-deps.sh
# build`) or also to test and benchmark it (`install-deps.sh all`, the default).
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

packages=("${build_packages[@]}")
case "${1:-all}" in
  build) ;;
  all) packages+=("${test_packages[@]}") ;;
  *) echo "usage: install-deps.sh [build|all]" >&2; exit 2 ;;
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
