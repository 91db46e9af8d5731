#!/usr/bin/env bash
# --export from the Windows program under Wine writes what the native program writes: the same
# 28 file names, each module byte for byte the same, each FLAC file with the same tags and the
# same number of samples, and a FLAC stream that decodes (its MD5 checked).
#
#   export_test.sh PROGRAM_EXE NATIVE_BUILD_DIR
set -euo pipefail
EXE=$1
NATIVE=$2
run_windows="$(dirname "$0")/wine_run.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

env -u DISPLAY SDL_AUDIODRIVER=none timeout 120 "$NATIVE/vantrel-n-beeps" --export "$work/linux" \
    2>/dev/null || fail "the native export failed"
# Wine's drive Z: is the Unix root.
SDL_AUDIODRIVER=none timeout 180 "$run_windows" "$EXE" --export "Z:${work//\//\\}\\windows" \
    2>"$work/windows.err" || fail "the Windows export failed: $(cat "$work/windows.err")"
grep -c . "$work/windows.err" >/dev/null || fail "the Windows export printed no progress"

diff <(cd "$work/linux" && ls) <(cd "$work/windows" && ls) || fail "the files differ by name"
for file in "$work/linux"/*; do
    name=$(basename "$file")
    other=$work/windows/$name
    case "$name" in
    *.flac)
        flac --silent --test "$other" || fail "$name does not decode"
        for query in --export-tags-to=- --show-total-samples --show-sample-rate; do
            [[ $(metaflac "$query" "$file") == $(metaflac "$query" "$other") ]] ||
                fail "$name differs in $query"
        done
        ;;
    *) cmp -s "$file" "$other" || fail "$name differs from the native export" ;;
    esac
done
echo "$(ls "$work/windows" | wc -l) files as the native program writes them"
