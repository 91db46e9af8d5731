#!/usr/bin/env bash
# Without a display the program says so and ends with exit code 1 instead of running unseen.
BUILD_DIR=$1
code=0
err=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy timeout 10 \
    "$BUILD_DIR/vantrel-n-beeps" 2>&1 >/dev/null) || code=$?
[[ "$code" == 1 ]] || { echo "FAIL: exit code $code" >&2; exit 1; }
grep -q "no display" <<<"$err" || { echo "FAIL: message '$err'" >&2; exit 1; }
echo "no display: passed"
