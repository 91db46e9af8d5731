#!/usr/bin/env bash
# Measures what a refused full-screen switch costs the picture: without a window manager
# Alt+Return is refused. Prints the longest time between two presented frames over two runs of
# the real program, one with three Alt+Return presses two seconds apart and one with none (target: the refusals
# add at most a frame or two, about 33 ms at 60 Hz).
# Usage: bench/app/refused_full_screen_bench.sh BUILD_DIR
set -euo pipefail
BUILD_DIR=$(cd "$1" && pwd)
source "$(dirname "$0")/../../tests/e2e/lib.sh"
start_display --no-window-manager

# Runs the program for about seven seconds, pressing Alt+Return $1 times, and prints the longest
# time between two frames.
longest_gap() {
    PRESENT_PROBE_LOG="$WORK/presents" LD_PRELOAD="$BUILD_DIR/libpresent_probe.so" \
        start_app dummy
    local wid
    wid=$(main_window) || fail "no main window"
    # Without a window manager the keyboard follows the pointer.
    xdotool mousemove --window "$wid" 200 150
    sleep 1
    for _ in $(seq "$1"); do
        xdotool key alt+Return
        sleep 2
    done
    sleep $((6 - 2 * $1))
    xdotool key Escape
    expect_exit 0
    awk 'NR > 1 && $1 - last > gap {gap = $1 - last} {last = $1} END{printf "%.1f", gap * 1000}' \
        "$WORK/presents"
}

echo "longest time between two frames without a window manager:" \
    "$(longest_gap 3) ms with three refused Alt+Return, $(longest_gap 0) ms with none"
