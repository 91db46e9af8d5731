#!/usr/bin/env bash
# Cross-builds the libraries the Windows program links statically (SDL2, libopenmpt, libFLAC, and
# zlib with libpng for the dump tool's pictures) from
# Debian's own source packages, of the same versions as the Linux build's -dev packages, into
# PREFIX (default build-win/deps). Each library is built once and reused while its version
# stands: PREFIX/stamps/NAME holds the version it was built from.
#
# The sources come through a private apt configuration under the build folder with deb-src
# entries for the same archive the machine's own apt uses; the machine's sources stay as they
# are.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/../.."
prefix=$(realpath -m "${1:-build-win/deps}")
work=$(realpath -m "$prefix/../deps-work")
host=x86_64-w64-mingw32
mkdir -p "$prefix/stamps" "$work"

# The Debian source package and version behind an installed -dev package.
source_of() { dpkg-query -W -f='${source:Package}=${source:Version}' "$1"; }

# apt with a configuration of its own: only its deb-src entries, its own lists and cache.
private_apt() {
  local root=$work/apt
  apt-get -q -o Dir::Etc::SourceList="$root/sources.list" -o Dir::Etc::SourceParts="$root/parts" \
    -o Dir::State::Lists="$root/lists" -o Dir::Cache="$root/cache" \
    -o Dir::State::Status="$root/status" -o APT::Sandbox::User=root "$@"
}

setup_private_apt() {
  local root=$work/apt
  [[ -s $root/sources.list ]] && return
  mkdir -p "$root/parts" "$root/lists/partial" "$root/cache/archives/partial"
  : >"$root/status"
  # The archive URIs and suites of the machine's Debian entries, as deb-src lines.
  local out=$root/sources.list.new
  : >"$out"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    awk -v out="$out" '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && uris != "" && comps != "") {
          n = split(uris, u, " "); m = split(suites, s, " ")
          for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
            print "deb-src " (signed != "" ? "[signed-by=" signed "] " : "") u[i] " " s[j] " " comps >> out
        }
        types = uris = suites = comps = signed = ""
      }
      /^[ \t]*$/ { flush(); next }
      /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
      /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
      /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
      /^Components:/ { sub(/^Components:[ \t]*/, ""); comps = $0 }
      /^Signed-By:/ { sub(/^Signed-By:[ \t]*/, ""); signed = $0 }
      END { flush() }' "$f"
  done
  if [[ -f /etc/apt/sources.list ]]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >>"$out"
  fi
  if [[ ! -s $out ]]; then
    echo "build-deps: no Debian archive found in the machine's apt sources" >&2
    exit 1
  fi
  mv "$out" "$root/sources.list"
  private_apt update >&2
}

# Fetches and unpacks one source package, NAME=VERSION or NAME/SUITE, into a folder of its own
# under $work/src; prints the folder.
fetch_source() {
  local spec=$1
  local key=${spec//[:=\/]/-}
  local dir=$work/src/$key
  if [[ ! -d $dir ]]; then
    setup_private_apt
    local download=$work/download/$key
    rm -rf "$download"
    mkdir -p "$download" "$work/src"
    (cd "$download" && private_apt source --download-only "$spec" >&2)
    dpkg-source --no-check -x "$(ls "$download"/*.dsc)" "$dir.partial" >&2
    mv "$dir.partial" "$dir"
  fi
  echo "$dir"
}

up_to_date() { [[ -f $prefix/stamps/$1 && $(cat "$prefix/stamps/$1") == "$2" ]]; }

jobs=$(nproc)
release=$(. /etc/os-release && echo "$VERSION_CODENAME")

# build_once NAME DEV_PACKAGE BUILDER: runs BUILDER with the source package behind the
# installed DEV_PACKAGE (NAME=VERSION) unless the prefix holds NAME built from that version.
build_once() {
  local name=$1 dev=$2 builder=$3 spec
  spec=$(source_of "$dev")
  up_to_date "$name" "$spec" && return
  echo "build-deps: building $spec for $host" >&2
  "$builder" "$spec"
  echo "$spec" >"$prefix/stamps/$name"
}

# cmake_library NAME SOURCE OPTION...: fetches SOURCE, builds it with CMake for Windows and
# installs it into the prefix.
cmake_library() {
  local name=$1 src
  src=$(fetch_source "$2")
  shift 2
  rm -rf "$work/$name-build"
  cmake -S "$src" -B "$work/$name-build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >&2
  nice cmake --build "$work/$name-build" -j "$jobs" >&2
  cmake --install "$work/$name-build" >&2
}

build_sdl2() {
  cmake_library sdl2 "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
}

build_openmpt() {
  local src
  src=$(fetch_source "$1")
  rm -rf "$work/openmpt-build"
  mkdir -p "$work/openmpt-build"
  # The library alone: no player, no examples, and none of the optional codecs (the disk's
  # modules hold plain samples); optimised without debugging data, which would only be
  # stripped from the program and take a third longer to compile.
  (cd "$work/openmpt-build" && "$src/configure" --host=$host --prefix="$prefix" \
    --disable-shared --enable-static --disable-openmpt123 --disable-examples --disable-tests \
    --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis \
    --without-vorbisfile --without-pulseaudio --without-portaudio --without-portaudiocpp \
    --without-sndfile --without-flac \
    CC=$host-gcc-posix CXX=$host-g++-posix CFLAGS=-O2 CXXFLAGS=-O2 >&2)
  nice make -C "$work/openmpt-build" -j "$jobs" >&2
  make -C "$work/openmpt-build" install >&2
}

# zlib and libpng serve only the dump tool's pictures: the release's own sources do, where the
# machine's versions may have been superseded.
build_zlib() {
  local src
  src=$(fetch_source "${1%%=*}/$release")
  rm -rf "$work/zlib-build"
  cp -r "$src" "$work/zlib-build"
  # zlib's configure builds in its source tree; the static library alone.
  (cd "$work/zlib-build" && CC=$host-gcc-posix AR=$host-ar RANLIB=$host-ranlib CHOST=$host \
    ./configure --static --prefix="$prefix" >&2)
  nice make -C "$work/zlib-build" -j "$jobs" libz.a >&2
  mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
  cp "$work/zlib-build/zlib.h" "$work/zlib-build/zconf.h" "$prefix/include/"
  cp "$work/zlib-build/libz.a" "$prefix/lib/"
  cat >"$prefix/lib/pkgconfig/zlib.pc" <<PC
prefix=$prefix
Name: zlib
Description: zlib compression library
Version: ${1#*=}
Libs: -L\${prefix}/lib -lz
Cflags: -I\${prefix}/include
PC
}

build_png() {
  cmake_library png "${1%%=*}/$release" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF
}

# The C library alone, for the FLAC files --export writes: no Ogg container, no programs.
build_flac() {
  cmake_library flac "$1" -DBUILD_SHARED_LIBS=OFF -DWITH_OGG=OFF -DBUILD_CXXLIBS=OFF \
    -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF \
    -DINSTALL_MANPAGES=OFF
}

# The licences of what the program links in, for the zip: SDL2, libopenmpt, libFLAC, and
# mingw-w64's run-time with its thread library.
collect_licences() {
  local dir=$prefix/licences
  mkdir -p "$dir"
  cp "$(fetch_source "$(source_of libsdl2-dev)")/LICENSE.txt" "$dir/SDL2.txt"
  cp "$(fetch_source "$(source_of libopenmpt-dev)")/LICENSE" "$dir/libopenmpt.txt"
  cp "$(fetch_source "$(source_of libflac-dev)")/COPYING.Xiph" "$dir/libFLAC.txt"
  cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$dir/mingw-w64-runtime.txt"
}

build_once sdl2 libsdl2-dev build_sdl2
build_once openmpt libopenmpt-dev build_openmpt
build_once zlib zlib1g-dev build_zlib
build_once png libpng-dev build_png
build_once flac libflac-dev build_flac
collect_licences
