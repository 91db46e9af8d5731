#!/usr/bin/env bash
# Makes docs/screenshot.png, the picture in the README: frame 700 of the program (the scroller
# mid-greeting, the menu cursor on track 4) drawn headless by vantrel-dump, so no display is
# needed and the same build always gives the same picture.
# Usage: bash scripts/make-screenshot.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
frame=700
track=4

[[ -f "$build_dir/CMakeCache.txt" ]] || cmake -S . -B "$build_dir"
cmake --build "$build_dir" --target vantrel-dump -j "$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build_dir/vantrel-dump" frames "$work" --frames "$frame" --select "$track"
mkdir -p docs
cp "$work/frame_$frame.png" docs/screenshot.png
echo "docs/screenshot.png: frame $frame, cursor on track $track"
