#!/usr/bin/env bash
# No window manager: a full-screen request then changes nothing on the screen although SDL
# reports success. Alt+Return must leave the window as it was (400 x 300 at the same place,
# the whole frame still shown at its own size), with no message; the program runs on and ends
# with exit code 0 on Escape.
BUILD_DIR=$1
source "$(dirname "$0")/../e2e/lib.sh"

start_display --no-window-manager

start_app dummy
wid=$(main_window) || fail "no main window"
[[ -n "$wid" ]] || fail "no main window"
# Without a window manager the keyboard follows the pointer.
xdotool mousemove --window "$wid" 200 150
sleep 1

# The two banners are still images: the same pixels in every frame at the frame's own size.
banners() {
    import -window "$wid" "$WORK/shot.png"
    /usr/bin/convert "$WORK/shot.png" -crop 400x57+0+0 +repage "$WORK/$1-top.png"
    /usr/bin/convert "$WORK/shot.png" -crop 400x16+0+284 +repage "$WORK/$1-bottom.png"
}
same() {
    local diff
    diff=$(compare -metric AE "$WORK/before-$1.png" "$WORK/$2-$1.png" null: 2>&1) || true
    [[ "$diff" == 0 ]]
}

before=$(client_geometry "$wid")
banners before
for round in 1 2 3; do
    xdotool key alt+Return
    sleep 1.5
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended after Alt+Return $round"
    now=$(client_geometry "$wid")
    [[ "$now" == "$before" ]] || fail "window moved or resized: '$before' became '$now'"
    banners after
    same top after || fail "the frame is not shown at its own size after Alt+Return $round"
    same bottom after || fail "the frame is not shown at its own size after Alt+Return $round"
done
[[ "$before" == *" 400 300" ]] || fail "client area $before"
xwininfo -name Warning >/dev/null 2>&1 && fail "a dialog appeared"

xdotool key Escape
expect_exit 0
[[ -s "$WORK/app.err" ]] && fail "messages: $(cat "$WORK/app.err")"
echo "no window manager: passed"
