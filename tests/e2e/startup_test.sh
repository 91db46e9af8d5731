#!/usr/bin/env bash
# A normal start: the titled, centred 400 x 300 window with the program's icon opens, track 1
# plays within 2 s, and the window manager's close request ends the program with exit code 0.
BUILD_DIR=$1
source "$(dirname "$0")/lib.sh"

start_display
start_app disk
wid=$(main_window) || fail "no main window"
[[ -n "$wid" ]] || fail "no main window"

read -r x y w h <<<"$(client_geometry "$wid")"
[[ "$w" == 400 && "$h" == 300 ]] || fail "client area ${w}x${h}"
# Centred: the client area's centre lies on the screen's centre, give or take the frame.
cx=$((x + w / 2)) cy=$((y + h / 2))
((cx >= 500 && cx <= 524 && cy >= 372 && cy <= 406)) || fail "window not centred: $x,$y"
[[ "$(xdotool getwindowname "$wid")" == "$TITLE" ]] || fail "caption"
# The window carries the program's icon for task lists and window switchers: 64 x 64, opaque.
read -r _ icon_width icon_height first_pixel < <(xprop -id "$wid" -f _NET_WM_ICON 32c \
    ' $0 $1 $2\n' _NET_WM_ICON)
[[ "$icon_width $icon_height" == "64 64" ]] && ((first_pixel >= 0xFF000000)) ||
    fail "window icon: $icon_width x $icon_height, first pixel $first_pixel"

wait_for_sound 2 4
"$BUILD_DIR/audio-match" "$WORK/audio.raw" 0.5 1 "$BUILD_DIR/assets/tracks/01.xm" 2 ||
    fail "the sound is not track 1"

wmctrl -c "$TITLE"
expect_exit 0
echo "startup: passed"
