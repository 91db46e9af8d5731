#!/usr/bin/env bash
# 2,000 real key events on the real window: the program's keys with and without modifiers,
# Alt+Return among them, keys it has no command for, and held keys that auto-repeat. The
# program must run on, drawing and playing, end up windowed or full-screen as the number of
# Alt+Return presses says, and end with exit code 0 on Escape.
BUILD_DIR=$1
source "$(dirname "$0")/../e2e/lib.sh"

# Keys with a window-manager binding (Alt+Tab, Alt+Space, Alt+F4, Ctrl+Alt+arrows) are left
# out: they would act on the window rather than reach the program.
keys=(Down Down Down Down Down Up Up Up Up Return Return shift+Return ctrl+Return alt+Return
    alt+Down alt+Up shift+Down ctrl+Up ctrl+shift+Down KP_Enter Left Right Home End Page_Down
    Insert Tab BackSpace F1 F5 space a m z shift+q ctrl+a 1 0 minus period)
RANDOM=2028  # 49 Alt+Return presses: the storm ends full-screen
sequence=()
toggles=0
for _ in $(seq 2000); do
    key=${keys[RANDOM % ${#keys[@]}]}
    [[ "$key" == alt+Return ]] && toggles=$((toggles + 1))
    sequence+=("$key")
done

start_display
start_app disk
wid=$(main_window) || fail "no main window"
[[ -n "$wid" ]] || fail "no main window"
wait_for_sound 1

# Sends the keys in order: runs of other keys 4 ms apart, and each Alt+Return on its own with a
# pause after it. Toggling faster than the window manager settles can leave the window in
# another state than the program asked for last, whatever the program does.
pending=()
flush() {
    ((${#pending[@]} == 0)) || xdotool key --delay 4 "${pending[@]}"
    pending=()
}
for i in "${!sequence[@]}"; do
    if [[ "${sequence[i]}" == alt+Return ]]; then
        flush
        xdotool key alt+Return
        sleep 0.25
    else
        pending+=("${sequence[i]}")
    fi
    if ((i % 100 == 99)); then
        flush
        kill -0 "$APP_PID" 2>/dev/null || fail "the program ended during the storm (key $i)"
    fi
    if ((i == 999)); then
        # Held keys: one press and a run of auto-repeats each.
        xdotool keydown Down
        sleep 1
        xdotool keyup Down
        xdotool keydown Up
        sleep 1
        xdotool keyup Up
    fi
done
flush

# Windowed after an even number of Alt+Return presses, full-screen after an odd one; the
# program may still be working through the keys, so give it time.
want="400 300"
((toggles % 2 == 1)) && want="1024 768"
got=""
for _ in $(seq 300); do
    got=$(client_geometry "$(xdotool search --onlyvisible --name "^${TITLE}\$" | head -n 1)")
    [[ "${got#* * }" == "$want" ]] && break
    sleep 0.1
done
[[ "${got#* * }" == "$want" ]] || fail "after $toggles Alt+Return presses the window is $got"

# Still animating and still playing.
wid=$(xdotool search --onlyvisible --name "^${TITLE}\$" | head -n 1)
import -window "$wid" "$WORK/a.png"
sleep 0.5
import -window "$wid" "$WORK/b.png"
diff=$(compare -metric AE "$WORK/a.png" "$WORK/b.png" null: 2>&1) || true
[[ "$diff" != 0 ]] || fail "the frame stands still after the storm"
heard=$(stat -c %s "$WORK/audio.raw")
sleep 1
(($(stat -c %s "$WORK/audio.raw") > heard)) || fail "no sound after the storm"
xwininfo -name Warning >/dev/null 2>&1 && fail "a dialog appeared"

xdotool key Escape
expect_exit 0 30
others=$(grep -v -e '^CRITICAL: You are using the SDL disk i/o audio driver!$' \
    -e '^CRITICAL:  Writing to file \[.*\]\.$' "$WORK/app.err" || true)
[[ -z "$others" ]] || fail "messages: $others"
echo "key storm on the real window: passed (2000 keys, $toggles Alt+Return)"
