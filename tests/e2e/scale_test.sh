#!/usr/bin/env bash
# The enlarged window: --scale 2 opens an 800 x 600 client area showing the frame by nearest
# pixel (every 2 x 2 block one colour, the banners exactly the images doubled); full screen and
# back keeps it; GDK_SCALE=2 without the option gives the same size.
BUILD_DIR=$1
source "$(dirname "$0")/lib.sh"

"$BUILD_DIR/vantrel-dump" assets "$WORK/assets" >/dev/null
start_display

# Differing pixels between two images of one size.
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

start_app disk --scale 2
WID=$(main_window) || fail "no main window"
read -r x y w h <<<"$(client_geometry "$WID")"
[[ "$w" == 800 && "$h" == 600 ]] || fail "--scale 2: client area ${w}x${h}"
before="$x $y $w $h"
sleep 1  # past the first frames
import -window "$WID" "$WORK/shot.png"
/usr/bin/convert "$WORK/shot.png" -sample 50% -sample 200% "$WORK/blocks.png"
[[ "$(differing "$WORK/shot.png" "$WORK/blocks.png")" == 0 ]] ||
    fail "the shot is not made of 2 x 2 blocks"
/usr/bin/convert "$WORK/assets/image0.png" -sample 200% "$WORK/top.png"
/usr/bin/convert "$WORK/shot.png" -crop 800x114+0+0 +repage "$WORK/shot-top.png"
[[ "$(differing "$WORK/top.png" "$WORK/shot-top.png")" == 0 ]] ||
    fail "the top banner is not image 0 doubled"
/usr/bin/convert "$WORK/assets/image6.png" -sample 200% "$WORK/bottom.png"
/usr/bin/convert "$WORK/shot.png" -crop 800x32+0+568 +repage "$WORK/shot-bottom.png"
[[ "$(differing "$WORK/bottom.png" "$WORK/shot-bottom.png")" == 0 ]] ||
    fail "the bottom banner is not image 6 doubled"

xdotool key alt+Return
sleep 1
read -r _ _ w h <<<"$(client_geometry "$WID")"
[[ "$w" == 1024 && "$h" == 768 ]] || fail "full screen: client area ${w}x${h}"
xdotool key alt+Return
sleep 1
[[ "$(client_geometry "$WID")" == "$before" ]] ||
    fail "back from full screen at $(client_geometry "$WID"), was $before"
wmctrl -c "$TITLE"
expect_exit 0

GDK_SCALE=2 start_app disk
WID=$(main_window) || fail "no main window with GDK_SCALE=2"
read -r _ _ w h <<<"$(client_geometry "$WID")"
[[ "$w" == 800 && "$h" == 600 ]] || fail "GDK_SCALE=2: client area ${w}x${h}"
wmctrl -c "$TITLE"
expect_exit 0
echo "scale: passed"
