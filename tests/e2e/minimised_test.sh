#!/usr/bin/env bash
# Minimised, the program rests: its main thread, which draws the frames, uses next to no
# processor time, while track 1 plays on. Shown again, it draws again: the picture moves.
BUILD_DIR=$1
source "$(dirname "$0")/lib.sh"

start_display
start_app disk
WID=$(main_window) || fail "no main window"
wait_for_sound 1 5

# Processor time (clock ticks) of the main thread, which runs the message loop.
main_ticks() { awk '{print $14 + $15}' "/proc/$APP_PID/task/$APP_PID/stat"; }
seconds=5
hz=$(getconf CLK_TCK)

t0=$(main_ticks)
sleep "$seconds"
drawing=$(($(main_ticks) - t0))

xdotool windowminimize "$WID"
sleep 1
xprop -id "$WID" WM_STATE | grep -q Iconic || fail "the window did not minimise"
start=$(captured_seconds)
t0=$(main_ticks)
sleep "$seconds"
resting=$(($(main_ticks) - t0))
echo "main thread: $drawing ticks drawing, $resting ticks minimised, in $seconds s at $hz Hz"
# Drawing 60 frames a second costs far more than this; resting costs nothing but the odd event.
((resting * 100 <= seconds * hz)) || fail "minimised, the main thread used $resting ticks"
((drawing > resting)) || fail "drawing used $drawing ticks, resting $resting"

# The music went on: the capture grew in real time and holds track 1 at its place.
(($(captured_seconds) >= start + seconds - 1)) || fail "the sound stopped while minimised"
"$BUILD_DIR/audio-match" "$WORK/audio.raw" "$((start + 1))" 2 \
    "$BUILD_DIR/assets/tracks/01.xm" "$((start + seconds))" ||
    fail "minimised, the sound is not track 1 playing on"

xdotool windowactivate --sync "$WID"
sleep 0.5
import -window "$WID" "$WORK/a.png"
sleep 0.3
import -window "$WID" "$WORK/b.png"
changed=$(compare -metric AE "$WORK/a.png" "$WORK/b.png" null: 2>&1 || true)
((changed > 1000)) || fail "shown again, the frame does not move ($changed pixels differ)"

wmctrl -c "$TITLE"
expect_exit 0
echo "minimised: passed"
