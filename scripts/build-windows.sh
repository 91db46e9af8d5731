#!/usr/bin/env bash
# Builds the Windows program on this Debian machine: build-win/program/vantrel-n-beeps.exe
# (x86-64, a GUI program, everything but Windows' own DLLs linked in) and
# build-win/vantrel-n-beeps-VERSION-win64.zip with it, the licence and a readme.
#
#   build-windows.sh            the program and the zip
#   build-windows.sh --tests    also the tests, run under Wine by `ctest --test-dir
#                               build-win/program`; they judge the program by a native build
#                               with tests (HOST_TOOLS, default build/, made first if missing)
#
# SDL2 and libopenmpt are cross-built once from Debian's source packages into build-win/deps
# and reused while their versions stand. The build tools (song compiler, embedder, icon
# drawer) run here, from a native build: HOST_TOOLS, or build-win/host-tools made here.
set -euo pipefail
cd "$(dirname "$0")/.."
root=${WIN_BUILD_DIR:-build-win}
tests=OFF
case "${1:-}" in
  --tests) tests=ON ;;
  "") ;;
  *) echo "usage: build-windows.sh [--tests]" >&2; exit 2 ;;
esac
jobs=$(nproc)

bash scripts/install-deps.sh windows
bash scripts/windows/build-deps.sh "$root/deps"

if [[ $tests == ON ]]; then
  host=${HOST_TOOLS:-build}
  [[ -x $host/audio-match ]] || {
    echo "build-windows.sh: $host is not a native build with tests; run scripts/test.sh first" >&2
    exit 1
  }
else
  host=${HOST_TOOLS:-$root/host-tools}
  if [[ -z ${HOST_TOOLS:-} ]]; then
    cmake -S . -B "$host" -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_TESTS=OFF \
      -DVANTREL_BUILD_BENCHMARKS=OFF >/dev/null
    cmake --build "$host" -j "$jobs" --target embed vantrel-songc vantrel-dump
  fi
fi

# Optimised as the native build is (-O2): GCC 12 at -O3 warns falsely of overlapping copies in
# std::string, which stops a build that treats warnings as errors.
cmake -S . -B "$root/program" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DVANTREL_HOST_TOOLS="$(realpath "$host")" \
  -DVANTREL_WINDOWS_DEPS="$(realpath "$root/deps")" -DVANTREL_BUILD_TESTS=$tests \
  -DVANTREL_BUILD_BENCHMARKS=OFF
cmake --build "$root/program" -j "$jobs"
(cd "$root/program" && cpack -B "$(realpath ..)" >/dev/null)
rm -rf "$root/_CPack_Packages"

zip=$(ls "$root"/vantrel-n-beeps-*-win64.zip)
echo "Built $zip ($(stat -c %s "$zip") bytes)"
