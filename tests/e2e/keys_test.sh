#!/usr/bin/env bash
# The keys on the real window: Down moves the highlight, Enter plays the selected track, a
# held Down runs the cursor to 14 and no further, Up stops at 1, Alt+Enter fills the screen
# with the frame scaled by nearest pixel and back to the same window, Esc from full screen
# ends the program with exit code 0.
BUILD_DIR=$1
source "$(dirname "$0")/lib.sh"

prepare_screen_checks

start_display
start_app disk
WID=$(main_window) || fail "no main window"
[[ -n "$WID" ]] || fail "no main window"
sleep 0.5

xdotool key Down Down
sleep 0.3
expect_highlight 3 1

wait_for_sound 1 5
bytes=$(stat -c %s "$WORK/audio.raw")
xdotool key Return
# From 1 s after Enter on, the sound is track 3.
sleep 2.5
at=$(awk -v b="$bytes" 'BEGIN{printf "%.2f", b / 176400 + 1}')
"$BUILD_DIR/audio-match" "$WORK/audio.raw" "$at" 1 "$BUILD_DIR/assets/tracks/03.xm" 1.5 ||
    fail "the sound after Enter is not track 3"

xdotool keydown Down
sleep 1.5
xdotool keyup Down
sleep 0.3
expect_highlight 14 13
xdotool key Down
sleep 0.3
expect_highlight 14 13

for _ in $(seq 16); do xdotool key Up; done
sleep 0.3
expect_highlight 1 2

before=$(client_geometry "$WID")
xdotool key alt+Return
sleep 1.5
import -window root "$WORK/root.png"
/usr/bin/convert "$WORK/root.png" "rgb:$WORK/root.rgb"
share=$($CHECK scaled "$WORK/root.rgb" 1024 768 "$WORK/banner.rgb")
awk -v s="$share" 'BEGIN{exit !(s > 0.97)}' || fail "full screen shows the banner scaled at $share"

xdotool key alt+Return
sleep 1.5
WID=$(main_window)
after=$(client_geometry "$WID")
[[ "$before" == "$after" ]] || fail "window moved from '$before' to '$after'"

xdotool key alt+Return
sleep 1
xdotool key Escape
expect_exit 0
echo "keys: passed"
