#!/usr/bin/env bash
# A listener's whole visit: track 1 plays at start; Down and Enter then play each of the other
# 13 tracks in turn, and what the sound device receives from half a second after each Enter is
# that track; Alt+Enter fills the screen and Alt+Enter brings the window back to its place
# while the last track plays on; Esc ends the program with exit code 0.
BUILD_DIR=$1
source "$(dirname "$0")/lib.sh"

BYTES_PER_SECOND=176400  # 44100 Hz, 16-bit stereo

# The compiled module of track $1 (01 to 14).
module_of() {
    local found=("$BUILD_DIR/assets/tracks/$1".*)
    [[ -f "${found[0]}" ]] || fail "track $1 has no module in the build"
    echo "${found[0]}"
}

# Seconds into the capture, with two decimals, of byte count $1 plus $2 seconds.
capture_time() {
    awk -v b="$1" -v s="$2" -v r="$BYTES_PER_SECOND" 'BEGIN{printf "%.2f", b / r + s}'
}

# Waits until the capture reaches $1 seconds (up to 10 s).
wait_for_capture() {
    local bytes
    bytes=$(awk -v t="$1" -v r="$BYTES_PER_SECOND" 'BEGIN{printf "%d", t * r}')
    for _ in $(seq 100); do
        (($(stat -c %s "$WORK/audio.raw") >= bytes)) && return 0
        sleep 0.1
    done
    fail "the capture stopped before $1 s"
}

# Prints the best match of the second of sound from $2 s into the capture with track $1 played
# from the start, within the module's first $3 seconds; fails (status 1) below the threshold.
match_track() {
    wait_for_capture "$(awk -v t="$2" 'BEGIN{print t + 1}')"
    "$BUILD_DIR/audio-match" "$WORK/audio.raw" "$2" 1 "$(module_of "$1")" "$3"
}

# Track $1 plays from $2 s into the capture on. A busy machine may handle the key late, so a
# second later and two seconds later are tried too, each still taken from the track's start.
expect_track() {
    local track=$1 at=$2 search=$3 score tries=""
    for delay in 0 1 2; do
        local t
        t=$(awk -v a="$at" -v d="$delay" 'BEGIN{printf "%.2f", a + d}')
        if score=$(match_track "$track" "$t" "$((search + delay))"); then
            echo "track $track at ${t} s: match $score"
            return 0
        fi
        tries+=" ${t} s: $score;"
    done
    fail "the sound is not track $track (best matches:$tries)"
}

start_display
start_app disk
WID=$(main_window) || fail "no main window"

wait_for_sound 2 5
expect_track 01 0.50 2

for n in $(seq 2 14); do
    track=$(printf '%02d' "$n")
    xdotool key Down
    sleep 0.2
    enter=$(stat -c %s "$WORK/audio.raw")
    xdotool key Return
    expect_track "$track" "$(capture_time "$enter" 0.6)" 2
done
last_enter=$enter

before=$(client_geometry "$WID")
xdotool key alt+Return
sleep 1.5
WID=$(main_window) || fail "no main window"
read -r _ _ w h <<<"$(client_geometry "$WID")"
[[ "$w" == 1024 && "$h" == 768 ]] || fail "full screen shows the window at ${w}x${h}"
xdotool key alt+Return
sleep 1.5
WID=$(main_window) || fail "no main window"
after=$(client_geometry "$WID")
[[ "$before" == "$after" ]] || fail "back from full screen at '$after', was '$before'"

# Track 14 played on through both switches: the latest second is still it, that far in.
now=$(stat -c %s "$WORK/audio.raw")
at=$(capture_time "$now" -1.2)
played=$(awk -v a="$at" -v e="$last_enter" -v r="$BYTES_PER_SECOND" 'BEGIN{print int(a - e / r) + 2}')
expect_track 14 "$at" "$played"

xdotool key Escape
expect_exit 0
echo "journey: passed"
