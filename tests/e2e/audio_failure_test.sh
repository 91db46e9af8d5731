#!/usr/bin/env bash
# An audio driver that does not exist: exactly one warning dialog; after OK the window opens
# and animates without sound, and the close request ends the program with exit code 0.
BUILD_DIR=$1
source "$(dirname "$0")/lib.sh"

start_display
start_app no-such-driver
answer_the_one_warning
wid=$(main_window) || fail "no main window after OK"
[[ -n "$wid" ]] || fail "no main window after OK"
sleep 1
[[ -e "$WORK/audio.raw" ]] && fail "sound was written"
xwininfo -name Warning >/dev/null 2>&1 && fail "a second dialog"
wmctrl -c "$TITLE"
expect_exit 0
echo "audio failure: passed"
