#!/usr/bin/env bash
# vantrel-dump assets writes the embedded data exactly as the program holds it: the 14 modules
# as the build compiled them, the menu lines as written, and the 3336-byte scroll text.
set -euo pipefail
BUILD_DIR=$1 SOURCE_DIR=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$BUILD_DIR/vantrel-dump" assets "$out"
cmp "$out/menu.txt" "$SOURCE_DIR/assets/menu.txt" || fail "menu.txt differs"
count=0
for module in "$BUILD_DIR"/assets/tracks/[0-9][0-9].*; do
    cmp "$module" "$out/tracks/$(basename "$module")" || fail "$(basename "$module") differs"
    count=$((count + 1))
done
[[ $count == 14 && $(ls "$out/tracks" | wc -l) == 14 ]] || fail "$count tracks"
[[ $(stat -c %s "$out/scrolltext.bin") == 3336 ]] || fail "scroll text size"
# The line break stands at positions 974 and 975 (counted from 1).
[[ $(od -An -tx1 -j 973 -N 2 "$out/scrolltext.bin" | tr -d ' ') == 0d0a ]] || fail "line break"
for image in 0 1 2 3 4 5 6; do
    [[ -s "$out/image$image.raw" && -s "$out/image$image.png" ]] || fail "image $image"
done
echo "dump assets: passed"
