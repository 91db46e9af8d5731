#!/usr/bin/env bash
# A sound server that stops answering while a track plays: VANTREL_Free abandons the device, and
# an Init beside its hanging close gives up at once instead of opening another device next to
# it. Once the server goes on, the close ends by itself, and Init, play and Free work again and
# leave SDL's audio shut down. Against a private PulseAudio server held by SIGSTOP.
BUILD_DIR=$1
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/sound_server.sh"

start_sound_server
trap 'kill -CONT "$PULSE_PID" 2>/dev/null; stop_sound_server; cleanup' EXIT
SDL_AUDIODRIVER=pulseaudio timeout 60 "$BUILD_DIR/vantrel-device-close" stuck "$PULSE_PID" ||
    fail "the abandoned close was run beside, or left SDL's audio behind"
echo "stuck close: passed"
