#!/usr/bin/env bash
# The desktop's media controls, run inside a private session bus (dbus-run-session): the
# player's name appears with its identity and track 1's title; Next plays track 2 and moves the
# highlight to line 2; a switch made with the keys is announced with PropertiesChanged;
# PlayPause silences the sound and a second one brings it back; Volume 0 silences it and 0.5
# brings it back, each read back as set; the keyboard's Play/Pause key does what PlayPause
# does; a second copy of the program takes a name of its own; Quit ends the program
# with exit code 0.
BUILD_DIR=$1
source "$(dirname "$0")/lib.sh"

source "$(dirname "$0")/media_bus.sh"
BYTES_PER_SECOND=176400  # 44100 Hz, 16-bit stereo

player() {
    call "org.mpris.MediaPlayer2.Player.$1" >/dev/null || fail "the player refused $1"
}
status() {
    property org.mpris.MediaPlayer2.Player PlaybackStatus | sed -n 's/.*string "\(.*\)"/\1/p'
}
# Seconds into the capture, with two decimals, of now plus $1 seconds.
capture_time() {
    awk -v b="$(stat -c %s "$WORK/audio.raw")" -v s="$1" -v r="$BYTES_PER_SECOND" \
        'BEGIN{printf "%.2f", b / r + s}'
}
# The largest sample in the $2 seconds of capture from $1 s on.
peak() {
    sox -t raw -r 44100 -e signed-integer -b 16 -c 2 -L "$WORK/audio.raw" -n trim "$1" "$2" \
        stat 2>&1 | awk '/^Maximum amplitude/{print $3}'
}
# Waits until status is $1 (up to 5 s).
expect_status() {
    local now
    for _ in $(seq 50); do
        now=$(status)
        [[ "$now" == "$1" ]] && return 0
        sleep 0.1
    done
    fail "PlaybackStatus is '$now', expected '$1'"
}

prepare_screen_checks
start_display
dbus-monitor --session "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',path='/org/mpris/MediaPlayer2'" \
    >"$WORK/monitor.log" 2>&1 &
MONITOR_PID=$!
SECOND_PID=""
trap 'kill $MONITOR_PID $SECOND_PID 2>/dev/null || true; cleanup' EXIT
start_app disk
WID=$(main_window) || fail "no main window"
wait_for_name "$BUS_NAME"

property org.mpris.MediaPlayer2 Identity | grep -qF "string \"$TITLE\"" ||
    fail "Identity: $(property org.mpris.MediaPlayer2 Identity)"
metadata=$(property org.mpris.MediaPlayer2.Player Metadata)
grep -qF "string \"$(title_of 1)\"" <<<"$metadata" || fail "Metadata is not track 1's: $metadata"
expect_status Playing
wait_for_sound 1 5

# Next: track 2 plays from about a second after the call, and its menu line is highlighted.
at=$(capture_time 1)
player Next
sleep 2.5
"$BUILD_DIR/audio-match" "$WORK/audio.raw" "$at" 1 "$BUILD_DIR"/assets/tracks/02.* 1.5 ||
    fail "the sound after Next is not track 2"
expect_highlight 2 1

# Down and Enter switch to track 3: the bus hears of it.
xdotool key Down Return
for _ in $(seq 50); do
    grep -qF "string \"$(title_of 3)\"" "$WORK/monitor.log" && break
    sleep 0.1
done
grep -qF "string \"$(title_of 3)\"" "$WORK/monitor.log" ||
    fail "no PropertiesChanged with track 3's title after the keys: $(cat "$WORK/monitor.log")"

# PlayPause silences the sound; the second brings it back.
player PlayPause
expect_status Paused
sleep 0.3
silent_from=$(capture_time 0)
sleep 1.2
[[ "$(peak "$silent_from" 1)" == 0.000000 ]] || fail "sound while paused: peak $(peak "$silent_from" 1)"
player PlayPause
expect_status Playing
sleep 0.3
sounding_from=$(capture_time 0)
sleep 1.2
[[ "$(peak "$sounding_from" 1)" != 0.000000 ]] || fail "silence after the second PlayPause"

# Volume 0 silences the sound, 0.5 brings it back; each reads back as set.
set_volume() {
    call org.freedesktop.DBus.Properties.Set string:org.mpris.MediaPlayer2.Player \
        string:Volume "variant:double:$1" >/dev/null || fail "Volume $1 was refused"
    property org.mpris.MediaPlayer2.Player Volume | grep -qE "double $1\$" ||
        fail "Volume reads back $(property org.mpris.MediaPlayer2.Player Volume)"
}
set_volume 0
sleep 0.3
silent_from=$(capture_time 0)
sleep 1.2
[[ "$(peak "$silent_from" 1)" == 0.000000 ]] || fail "sound at volume 0: peak $(peak "$silent_from" 1)"
set_volume 0.5
sleep 0.3
sounding_from=$(capture_time 0)
sleep 1.2
[[ "$(peak "$sounding_from" 1)" != 0.000000 ]] || fail "silence at volume 0.5"

# The keyboard's Play/Pause key does what PlayPause does.
xdotool key XF86AudioPlay
expect_status Paused
xdotool key XF86AudioPlay
expect_status Playing

# A second copy finds the name taken and takes its own.
SDL_AUDIODRIVER=dummy "$BUILD_DIR/vantrel-n-beeps" >"$WORK/second.out" 2>"$WORK/second.err" &
SECOND_PID=$!
wait_for_name "$BUS_NAME.instance$SECOND_PID"
BUS_NAME="$BUS_NAME.instance$SECOND_PID" call org.mpris.MediaPlayer2.Quit >/dev/null
for _ in $(seq 100); do
    kill -0 "$SECOND_PID" 2>/dev/null || break
    sleep 0.1
done
wait "$SECOND_PID" || fail "the second copy ended with exit code $?"

call org.mpris.MediaPlayer2.Quit >/dev/null || fail "Quit was refused"
expect_exit 0
echo "media controls: passed"
