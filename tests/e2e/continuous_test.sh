#!/usr/bin/env bash
# Continuous play over the media controls, run inside a private session bus: LoopStatus
# Playlist is set and read back; with the window minimised, a move to 3 s before the end of
# track 1 lets track 2 follow by itself: its sound comes on where track 1 ends, and the bus
# announces its metadata without the window being shown. Then LoopStatus None lets track 2 end
# after a move near its end, and the status turns Stopped.
BUILD_DIR=$1
source "$(dirname "$0")/lib.sh"

source "$(dirname "$0")/media_bus.sh"
BYTES_PER_SECOND=176400  # 44100 Hz, 16-bit stereo

# Prints the player's property $1.
player_property() {
    property "$PLAYER" "$1"
}
set_loop() {
    call org.freedesktop.DBus.Properties.Set "string:$PLAYER" string:LoopStatus \
        "variant:string:$1" >/dev/null || fail "LoopStatus $1 was refused"
    player_property LoopStatus | grep -qF "string \"$1\"" ||
        fail "LoopStatus reads $(player_property LoopStatus)"
}
# Moves track $1 to $2 s before the end of its pass; prints the capture time of the end.
move_before_end() {
    local length_us
    length_us=$(player_property Metadata | grep -A1 'mpris:length' |
        sed -n 's/.*int64 \([0-9]*\).*/\1/p')
    [[ -n "$length_us" ]] || fail "no mpris:length in $(player_property Metadata)"
    local bytes
    bytes=$(stat -c %s "$WORK/audio.raw")
    call "$PLAYER.SetPosition" "objpath:/org/vantrel_n_beeps/track/$1" \
        "int64:$((length_us - $2 * 1000000))" >/dev/null || fail "SetPosition was refused"
    awk -v b="$bytes" -v s="$2" -v r="$BYTES_PER_SECOND" 'BEGIN{printf "%.2f", b / r + s}'
}

start_display
dbus-monitor --session "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',path='/org/mpris/MediaPlayer2'" \
    >"$WORK/monitor.log" 2>&1 &
MONITOR_PID=$!
trap 'kill $MONITOR_PID 2>/dev/null || true; cleanup' EXIT
start_app disk
WID=$(main_window) || fail "no main window"
wait_for_name "$BUS_NAME"
wait_for_sound 1 5

set_loop Playlist
grep -q 'string "LoopStatus"' "$WORK/monitor.log" || sleep 0.5
grep -q 'string "LoopStatus"' "$WORK/monitor.log" || fail "LoopStatus was not announced"

xdotool windowminimize "$WID"
for _ in $(seq 50); do
    xprop -id "$WID" WM_STATE | grep -q Iconic && break
    sleep 0.1
done
xprop -id "$WID" WM_STATE | grep -q Iconic || fail "the window did not minimise"
sleep 0.5
ends_at=$(move_before_end 1 3)

# Track 2's title reaches the bus within a second of the end, the window still minimised.
for _ in $(seq 60); do
    grep -qF "string \"$(title_of 2)\"" "$WORK/monitor.log" && break
    sleep 0.1
done
grep -qF "string \"$(title_of 2)\"" "$WORK/monitor.log" ||
    fail "no PropertiesChanged with track 2's title after the end of track 1"
xprop -id "$WID" WM_STATE | grep -q Iconic || fail "the window did not stay minimised"
player_property Metadata | grep -qF "string \"$(title_of 2)\"" || fail "Metadata is not track 2's"

# Shortly after the end the sound is track 2 within its first second: the end is counted
# from the mixer's place, which runs a buffer or so ahead of what the device has played.
match_from=$(awk -v t="$ends_at" 'BEGIN{printf "%.2f", t + 0.4}')
while (($(stat -c %s "$WORK/audio.raw") < $(awk -v t="$match_from" -v r="$BYTES_PER_SECOND" \
    'BEGIN{printf "%d", (t + 2) * r}'))); do
    sleep 0.1
done
"$BUILD_DIR/audio-match" "$WORK/audio.raw" "$match_from" 1.5 "$BUILD_DIR"/assets/tracks/02.* 1 ||
    fail "the sound after the end of track 1 is not track 2 from its start"

# Played once, track 2 ends and nothing follows.
set_loop None
move_before_end 2 1 >/dev/null
for _ in $(seq 50); do
    player_property PlaybackStatus | grep -qF 'string "Stopped"' && break
    sleep 0.1
done
player_property PlaybackStatus | grep -qF 'string "Stopped"' ||
    fail "PlaybackStatus is $(player_property PlaybackStatus) after the end in None"

call org.mpris.MediaPlayer2.Quit >/dev/null || fail "Quit was refused"
expect_exit 0
echo "continuous: passed"
