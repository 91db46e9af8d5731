#!/usr/bin/env bash
# A session bus that stops answering must not keep the window from showing. A private bus
# daemon, the program's session bus, is held by SIGSTOP before the program starts: within 10 s
# the window shows and draws (the media controls left out, with one line on standard error
# saying why), and Escape ends the program with exit code 0.
BUILD_DIR=$1
source "$(dirname "$0")/../e2e/lib.sh"

BUS_PID=""
stop_bus() {
    [[ -n "$BUS_PID" ]] && kill -KILL "$BUS_PID" 2>/dev/null || true
}
trap 'stop_bus; cleanup' EXIT

start_display
dbus-daemon --session --nofork --print-address=3 3>"$WORK/bus.address" 2>"$WORK/bus.log" &
BUS_PID=$!
for _ in $(seq 100); do
    [[ -s "$WORK/bus.address" ]] && break
    sleep 0.1
done
[[ -s "$WORK/bus.address" ]] || fail "dbus-daemon did not start: $(cat "$WORK/bus.log")"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$WORK/bus.address")

kill -STOP "$BUS_PID"
start_app disk
main_window >/dev/null || fail "no window within 10 s while the session bus is frozen: $(cat "$WORK/app.err")"
wait_for_sound 1
grep -q "^vantrel-n-beeps: no media controls: " "$WORK/app.err" ||
    fail "no word about the media controls: $(cat "$WORK/app.err")"
xdotool key Escape
expect_exit 0 10
echo "frozen session bus at start: window, exit 0"
