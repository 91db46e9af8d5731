#!/usr/bin/env bash
# DISPLAY names an X server that does not answer: the program must say that it cannot open the
# display, in one line, and end with exit code 1, instead of running on an invisible fallback.
BUILD_DIR=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

number=$((6000 + RANDOM % 3000))
# A display number no server answers on.
while xdpyinfo -display ":$number" >/dev/null 2>&1; do number=$((number + 1)); done
# A session's runtime folder, as a desktop has one, so that SDL's look for a Wayland
# compositor stays quiet.
mkdir -m 700 "$work/run"

code=0
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=":$number" XDG_RUNTIME_DIR="$work/run" \
    SDL_AUDIODRIVER=dummy timeout 20 "$BUILD_DIR/vantrel-n-beeps" >"$work/out" 2>"$work/err" ||
    code=$?
[[ "$code" == 1 ]] || fail "exit code $code, expected 1"
[[ ! -s "$work/out" ]] || fail "output: $(cat "$work/out")"
[[ $(wc -l <"$work/err") == 1 ]] || fail "messages: $(cat "$work/err")"
grep -q "^vantrel-n-beeps: cannot open the display" "$work/err" || fail "message: $(cat "$work/err")"
echo "display unreachable: passed"
