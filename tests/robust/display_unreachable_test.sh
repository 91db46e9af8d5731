#!/usr/bin/env bash
# DISPLAY names an X server that does not answer: the program must say that it cannot open the
# display, in one line, and end with exit code 1, instead of running on an invisible fallback.
# Then a server that takes the connection and never answers (the display's start waits without
# end): the program must say so in one line and end with exit code 1 within 10 s.
BUILD_DIR=$1
work=$(mktemp -d)
LISTENER_PID=""
trap '[[ -n "$LISTENER_PID" ]] && kill "$LISTENER_PID" 2>/dev/null; rm -rf "$work"' EXIT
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

# A listener on the display's socket (in the abstract namespace, where X clients look first)
# that never accepts: the connection is made and the server's greeting never comes.
python3 -c "
import socket, sys, time
listener = socket.socket(socket.AF_UNIX)
listener.bind('\0/tmp/.X11-unix/X' + sys.argv[1])
listener.listen(8)
print('ready', flush=True)
time.sleep(40)
" "$number" >"$work/listener.out" &
LISTENER_PID=$!
for _ in $(seq 50); do
    grep -q ready "$work/listener.out" && break
    sleep 0.1
done
grep -q ready "$work/listener.out" || fail "the silent display did not start"
code=0
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u DBUS_SESSION_BUS_ADDRESS DISPLAY=":$number" \
    XDG_RUNTIME_DIR="$work/run" SDL_AUDIODRIVER=dummy timeout -k 5 20 "$BUILD_DIR/vantrel-n-beeps" \
    >"$work/out" 2>"$work/err" || code=$?
[[ "$code" == 1 ]] || fail "silent display: exit code $code, expected 1"
[[ $(wc -l <"$work/err") == 1 ]] || fail "silent display: messages: $(cat "$work/err")"
grep -q "^vantrel-n-beeps: the display did not start within " "$work/err" ||
    fail "silent display: message: $(cat "$work/err")"
echo "display unreachable: passed"
