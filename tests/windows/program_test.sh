#!/usr/bin/env bash
# The Windows program as a user meets it, under Wine in a private X server with a window
# manager: the window is 400 x 300 with its caption; Down, Down, Enter plays track 3 (what the
# sound device receives is matched against a native render of the module) and the keyboard's
# Next key then plays track 4; Alt+Enter fills the screen and Alt+Enter brings the window back;
# Esc ends it with exit code 0. Started again with no sound device, it shows the audio warning
# once, opens its window after OK and runs on. On a desktop of 192 dpi its window opens twice as
# large.
#
#   program_test.sh PROGRAM_EXE NATIVE_BUILD_DIR TRACKS_DIR
set -euo pipefail
EXE=$1
BUILD_DIR=$2  # the native build: the window-manager wait and audio-match
TRACKS=$3
APP="$(dirname "$0")/wine_run.sh"
source "$(dirname "$0")/../e2e/lib.sh"

BYTES_PER_SECOND=176400 # 44100 Hz, 16-bit stereo

# Presses a key in the program's window through the X server, as a keyboard does.
press() {
    xdotool windowactivate --sync "$WID" >/dev/null 2>&1 || true
    xdotool key "$@"
}

# Waits up to 10 s for the client area of the main window to be "W H". Wine may give the
# window a new X window when its style changes (as for full screen); it is then found again.
expect_size() {
    local geometry=""
    for _ in $(seq 100); do
        if ! geometry=$(client_geometry "$WID" 2>/dev/null); then
            WID=$(main_window) || true
            sleep 0.1
            continue
        fi
        [[ "${geometry#* * }" == "$1 $2" ]] && return 0
        sleep 0.1
    done
    fail "the window's client area is $geometry, expected $1 x $2"
}

# The desktop's dots per inch, as Windows' display settings set them.
set_dpi() {
    "$APP" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
}

start_display
set_dpi 96
start_app disk "$EXE"
WID=$(main_window) || fail "no main window (stderr: $(cat "$WORK/app.err"))"
expect_size 400 300
wait_for_sound 1 20

# Track $1 plays from the moment the capture holds $2 bytes on; a busy machine may take the key
# a second or two late, so later starts are tried too.
expect_track() {
    local track=$1 at score delay t
    at=$(awk -v b="$2" -v r="$BYTES_PER_SECOND" 'BEGIN{printf "%.2f", b / r + 0.5}')
    wait_for_sound $(($(captured_seconds) + 3)) 20
    for delay in 0 1 2; do
        t=$(awk -v a="$at" -v d="$delay" 'BEGIN{printf "%.2f", a + d}')
        if score=$("$BUILD_DIR/audio-match" "$WORK/audio.raw" "$t" 1 "$TRACKS/$track.xm" \
            $((4 + delay))); then
            echo "track $track at $t s: match $score"
            return 0
        fi
    done
    fail "the sound is not track $track"
}

press Down
press Down
press Return
expect_track 03 "$(stat -c %s "$WORK/audio.raw")"
press XF86AudioNext
expect_track 04 "$(stat -c %s "$WORK/audio.raw")"

read -r _ _ screen_w screen_h < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2}
    END{print 0, 0, w, h}')
press alt+Return
expect_size "$screen_w" "$screen_h"
press alt+Return
expect_size 400 300

press Escape
expect_exit 0 15

# No sound device at all: SDL tries every driver it has (WASAPI, DirectSound, winmm) and Wine
# finds no sound card and no sound server behind any of them.
env -u SDL_AUDIODRIVER PULSE_SERVER="unix:$WORK/no-sound-server" "$APP" "$EXE" \
    >"$WORK/app.out" 2>"$WORK/app.err" &
APP_PID=$!
answer_the_one_warning
WID=$(main_window) || fail "no main window after the audio warning"
expect_size 400 300
kill -0 "$APP_PID" || fail "the program ended after the audio warning"
press Escape
expect_exit 0 15

set_dpi 192
start_app dummy "$EXE"
WID=$(main_window) || fail "no main window at 192 dpi"
expect_size 800 600
press Escape
expect_exit 0 15
set_dpi 96
echo "window, Enter and Next, full screen, exit, the silent start and the doubled scale as expected"
