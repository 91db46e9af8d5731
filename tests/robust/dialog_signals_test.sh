#!/usr/bin/env bash
# SIGTERM or SIGINT while a start-up dialog waits for OK ends the program at once, the way each
# dialog's OK would: the dialog goes, the main window never shows, and the exit code is the one
# that path ends with.
BUILD_DIR=$1
source "$(dirname "$0")/../e2e/lib.sh"

# Each case: the dialog's caption, the exit code, and how to bring the dialog up.
cases=(
    "Warning 0 audio_fails"
    "Warning 0 library_refused"
    "Error 1 window_fails"
)
audio_fails() { start_app no-such-driver; }
library_refused() { LD_LIBRARY_PATH="$BUILD_DIR/refused-library" start_app dummy; }
# A visual that does not exist makes the window's creation fail.
window_fails() { SDL_VIDEO_X11_WINDOW_VISUALID=0x7fffffff start_app dummy; }

start_display
for row in "${cases[@]}"; do
    read -r caption code bring_up <<<"$row"
    for signal in TERM INT; do
        "$bring_up"
        for _ in $(seq 100); do
            xwininfo -name "$caption" >/dev/null 2>&1 && break
            sleep 0.1
        done
        xwininfo -name "$caption" >/dev/null 2>&1 || fail "$bring_up: no $caption dialog"
        kill "-$signal" "$APP_PID"
        expect_exit "$code" 5
        xwininfo -name "$caption" >/dev/null 2>&1 && fail "$bring_up, SIG$signal: the dialog stays"
        xdotool search --onlyvisible --name "^${TITLE}\$" >/dev/null 2>&1 &&
            fail "$bring_up, SIG$signal: the main window showed"
        echo "$bring_up, SIG$signal: ended with exit code $code"
    done
done
echo "signals during dialogs: passed"
