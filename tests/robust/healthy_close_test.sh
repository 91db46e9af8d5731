#!/usr/bin/env bash
# A healthy sound server whose streams are young closes them slowly (a PulseAudio stream played
# for a fraction of a second took up to two seconds to close): VANTREL_Free must wait for such
# a close and leave SDL's audio shut down, not take it for a stopped server and abandon the
# device. Eight rounds of Init, Load, Play, 100 to 400 ms of music, Free, against a private
# PulseAudio server that runs throughout.
BUILD_DIR=$1
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/sound_server.sh"

start_sound_server
SDL_AUDIODRIVER=pulseaudio timeout 60 "$BUILD_DIR/vantrel-device-close" healthy 8 ||
    fail "a device of a running sound server was left behind"
echo "healthy close: passed"
