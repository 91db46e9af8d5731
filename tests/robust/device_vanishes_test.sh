#!/usr/bin/env bash
# The audio device goes away while a track plays. SDL's disk driver stands for the device: its
# output file may grow only so far (ulimit -f, with SIGXFSZ ignored so a write fails instead of
# killing the program), and a failed write is a removed device. The audio library then opens
# the default device again, which starts a new file, and the music goes on; the program shows
# and says nothing, runs on, and ends with exit code 0 on Escape. Then the device goes for good:
# its folder is removed, so the next removal cannot be followed by a reopen; the program still
# runs on in silence and ends as before.
BUILD_DIR=$1
source "$(dirname "$0")/../e2e/lib.sh"

limit_kib=512  # about three seconds of 44100 Hz 16-bit stereo
mkdir "$WORK/device"
start_display
(
    trap '' XFSZ
    ulimit -f "$limit_kib"
    exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/device/audio.raw" "$BUILD_DIR/vantrel-n-beeps"
) >"$WORK/app.out" 2>"$WORK/app.err" &
APP_PID=$!
wid=$(main_window) || fail "no main window"
[[ -n "$wid" ]] || fail "no main window"

size() { stat -c %s "$WORK/device/audio.raw" 2>/dev/null || echo 0; }

# Up to the limit, then the device is gone: the file must start again from nothing and grow.
removals=0
highest=0
last=0
for _ in $(seq 200); do
    now=$(size)
    ((now > highest)) && highest=$now
    if ((now < last)); then
        removals=$((removals + 1))
        ((removals == 2)) && break
    fi
    last=$now
    sleep 0.05
done
((highest > limit_kib * 1024 * 3 / 4)) || fail "the device never reached its limit ($highest bytes)"
((removals >= 2)) || fail "the device was not opened again after its removal ($removals)"

# The new device plays music, not silence: a second of it, after its fade-in.
for _ in $(seq 60); do
    (($(size) >= 2 * 176400)) && break
    sleep 0.1
done
head -c $((2 * 176400)) "$WORK/device/audio.raw" | tail -c 176400 >"$WORK/second.raw"
peak=$(sox -t raw -r 44100 -e signed-integer -b 16 -c 2 -L "$WORK/second.raw" -n stat 2>&1 |
    awk '/Maximum amplitude/{print $3}')
awk -v p="$peak" 'BEGIN{exit !(p > 0.01)}' || fail "silence after the device came back (peak $peak)"

kill -0 "$APP_PID" 2>/dev/null || fail "the program ended"
xwininfo -name Warning >/dev/null 2>&1 && fail "a dialog appeared"

# Gone for good: once the open file reaches its limit the device closes and stays closed.
rm -rf "$WORK/device"
playing() { ls -l "/proc/$APP_PID/fd" 2>/dev/null | grep -q 'audio.raw'; }
for _ in $(seq 100); do
    playing || break
    sleep 0.1
done
playing && fail "the removed device was never closed"
sleep 2
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended without its device"
xwininfo -name Warning >/dev/null 2>&1 && fail "a dialog appeared"
xdotool key Escape
expect_exit 0
# The disk driver announces itself on every open; that is the stand-in device, not the program.
others=$(grep -v -e '^CRITICAL: You are using the SDL disk i/o audio driver!$' \
    -e '^CRITICAL:  Writing to file \[.*\]\.$' "$WORK/app.err" || true)
[[ -z "$others" ]] || fail "messages: $others"
echo "device vanishes: passed ($removals removals)"
