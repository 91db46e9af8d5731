# A private PulseAudio server with one null sink, in a runtime folder of its own under $WORK.
# Source it after tests/e2e/lib.sh (or with WORK and fail defined); it adds its own clean-up to
# the EXIT trap it finds.
PULSE_PID=""
stop_sound_server() {
    [[ -n "$PULSE_PID" ]] && kill -KILL "$PULSE_PID" 2>/dev/null || true
}
trap "stop_sound_server; $(trap -p EXIT | sed -E "s/^trap -- '(.*)' EXIT$/\1/")" EXIT

start_sound_server() {
    export XDG_RUNTIME_DIR="$WORK/run" HOME="$WORK/home"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$HOME"
    pulseaudio -n --daemonize=no --exit-idle-time=-1 -L "module-null-sink sink_name=null" \
        -L module-native-protocol-unix >"$WORK/pulse.log" 2>&1 &
    PULSE_PID=$!
    for _ in $(seq 100); do
        [[ -S "$XDG_RUNTIME_DIR/pulse/native" ]] && return 0
        sleep 0.1
    done
    fail "PulseAudio did not start: $(tail -n 3 "$WORK/pulse.log")"
}
