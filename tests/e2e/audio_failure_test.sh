#!/usr/bin/env bash
# An audio driver that does not exist: exactly one warning dialog; after OK the window opens
# and animates without sound, and the close request ends the program with exit code 0.
BUILD_DIR=$1
source "$(dirname "$0")/lib.sh"

start_display
start_app no-such-driver
for _ in $(seq 100); do
    xwininfo -name Warning >/dev/null 2>&1 && break
    sleep 0.1
done
count=$(xwininfo -root -tree | grep -c '"Warning":' || true)
[[ "$count" == 1 ]] || fail "$count warning dialogs"
xdotool search --onlyvisible --name "^${TITLE}\$" >/dev/null 2>&1 && fail "window before OK"
mb=$(xwininfo -name Warning | awk '/Window id:/{print $4}')
xdotool key --window "$mb" Return
wid=$(main_window) || fail "no main window after OK"
[[ -n "$wid" ]] || fail "no main window after OK"
sleep 1
[[ -e "$WORK/audio.raw" ]] && fail "sound was written"
xwininfo -name Warning >/dev/null 2>&1 && fail "a second dialog"
wmctrl -c "$TITLE"
expect_exit 0
echo "audio failure: passed"
