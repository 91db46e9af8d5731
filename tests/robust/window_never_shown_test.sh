#!/usr/bin/env bash
# A window manager that never maps a window (it holds the redirect and ignores map requests):
# the program must not play on unseen, where no key can reach it. Track 1 starts before the
# window is shown; within seconds of the show request the program stops the music, says on
# standard error that the window system did not show its window, and ends with exit code 1.
BUILD_DIR=$1
source "$(dirname "$0")/../e2e/lib.sh"

start_display --no-window-manager
"$BUILD_DIR/deaf-window-manager" >"$WORK/deaf.out" 2>&1 &
WM_PID=$!
for _ in $(seq 50); do
    grep -q ready "$WORK/deaf.out" && break
    sleep 0.1
done
grep -q ready "$WORK/deaf.out" || fail "the window manager did not start: $(cat "$WORK/deaf.out")"

start_app disk
wait_for_sound 1
expect_exit 1 30
grep -q "^vantrel-n-beeps: the window system did not show the main window$" "$WORK/app.err" ||
    fail "messages: $(cat "$WORK/app.err")"
echo "window never shown: passed (music played $(captured_seconds) s before the end)"
