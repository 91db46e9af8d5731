#!/usr/bin/env bash
# Measures the real program under Xvfb and openbox, its sound going to a private PulseAudio
# server's null sink, and prints one table. For each renderer path (SDL_RENDER_DRIVER opengl
# and software): the share of one core (all the program's threads), frames a second and the
# intervals between presents (p50, p99, max) while track 1 plays; the worst interval while
# Down+Enter switch ten tracks; the time from sending each Enter to the new track's first sound
# at the sink (median and range); and cold start to the first presented frame (median and
# range), with the start-up's steps as a timeline (the median of the cold starts, from the
# probe's wrappers). Then the path the program picks by itself, its dropouts with both cores kept busy,
# its share of a core and frames drawn while minimised, and the share of a core in full screen
# at 1920 x 1080 on the software path.
# Usage: bench/app/run_program_bench.sh BUILD_DIR [SECONDS]  (seconds of steady play, default 15)
set -euo pipefail
# On a private session bus, as on a desktop: the program opens it and serves its media controls.
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]] && command -v dbus-run-session >/dev/null; then
    exec dbus-run-session -- bash "$0" "$@"
fi
BUILD_DIR=$(cd "$1" && pwd)
STEADY=${2:-15}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../../tests/e2e/lib.sh"
PROBE="$BUILD_DIR/libpresent_probe.so"
MEASURE="$BUILD_DIR/vantrel-program-measure"
COLD_STARTS=9
SWITCHES=10
LOADED_SECONDS=20

SOUND_PID=""
PAREC_PID=""
RECORD_PID=""
BUSY_PIDS=()
bench_cleanup() {
    stop_recording
    stop_busy
    [[ -n "$SOUND_PID" ]] && kill "$SOUND_PID" 2>/dev/null || true
    cleanup
}
trap bench_cleanup EXIT

# A PulseAudio server of our own with one null sink at the program's format, so the sink's
# monitor holds exactly what the program played.
start_sound_server() {
    mkdir -p "$WORK/pulse"
    HOME="$WORK/pulse" XDG_RUNTIME_DIR="$WORK/pulse" pulseaudio -n --daemonize=no \
        --exit-idle-time=-1 --use-pid-file=no \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$WORK/pulse/native" \
        -L "module-null-sink sink_name=bench rate=44100 format=s16le channels=2" \
        >"$WORK/pulse.log" 2>&1 &
    SOUND_PID=$!
    export PULSE_SERVER="unix:$WORK/pulse/native"
    for _ in $(seq 100); do
        pactl info >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    fail "PulseAudio did not start"
}

# Records the sink's monitor into $WORK/capture.raw, with the arrival times in capture.clock.
start_recording() {
    rm -f "$WORK/capture.fifo"
    mkfifo "$WORK/capture.fifo"
    "$MEASURE" record "$WORK/capture.raw" "$WORK/capture.clock" <"$WORK/capture.fifo" &
    RECORD_PID=$!
    parec -d bench.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=5 \
        >"$WORK/capture.fifo" 2>/dev/null &
    PAREC_PID=$!
    sleep 0.5
}

stop_recording() {
    [[ -n "$PAREC_PID" ]] && kill "$PAREC_PID" 2>/dev/null || true
    [[ -n "$RECORD_PID" ]] && wait "$RECORD_PID" 2>/dev/null || true
    PAREC_PID=""
    RECORD_PID=""
}

# Keeps both cores busy, as other programs' work would.
start_busy() {
    for _ in 1 2; do
        (while :; do :; done) &
        BUSY_PIDS+=($!)
    done
}

stop_busy() {
    for pid in "${BUSY_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    BUSY_PIDS=()
}

# Starts the program with the probe, on renderer path $1 ("" lets the program choose).
start_probed() {
    rm -f "$WORK/presents" "$WORK/path" "$WORK/launched" "$WORK/timeline"
    cat >"$WORK/launch" <<EOF
#!/usr/bin/env bash
echo "\$EPOCHREALTIME" >"$WORK/launched"
: >"$WORK/timeline"  # this shell loaded the probe too: only the program's steps count
exec "$BUILD_DIR/vantrel-n-beeps" "\$@"
EOF
    chmod +x "$WORK/launch"
    if [[ -n "$1" ]]; then export SDL_RENDER_DRIVER="$1"; else unset SDL_RENDER_DRIVER; fi
    PRESENT_PROBE_LOG="$WORK/presents" PRESENT_PROBE_PATH="$WORK/path" \
        PRESENT_PROBE_TIMELINE="$WORK/timeline" LD_PRELOAD="$PROBE" APP="$WORK/launch" \
        start_app pulseaudio
    unset SDL_RENDER_DRIVER
    for _ in $(seq 200); do
        [[ -s "$WORK/presents" ]] && return 0
        sleep 0.05
    done
    fail "no frame presented within 10 s"
}

stop_program() {
    kill "$APP_PID"
    wait "$APP_PID" || true
    APP_PID=""
}

ticks() { awk '{print $14 + $15}' "/proc/$APP_PID/stat"; }
# Nanoseconds on a processor so far, summed over the program's threads (finer than the ticks).
cpu_ns() { cat "/proc/$APP_PID/task/"*/schedstat | awk '{ns += $1} END{printf "%d", ns}'; }
presents_between() { awk -v t0="$1" -v t1="$2" '$1 >= t0 && $1 <= t1' "$WORK/presents" | wc -l; }

# Prints the share of one core the program used over $1 seconds, the program's processor time
# per presented frame in microseconds (all threads: drawing, presenting, mixing, the kernel's
# work for it), then FPS P50 P99 MAX.
steady() {
    local c0 c1 n0 n1 t0 t1
    t0=$EPOCHREALTIME
    c0=$(ticks)
    n0=$(cpu_ns)
    sleep "$1"
    n1=$(cpu_ns)
    c1=$(ticks)
    t1=$EPOCHREALTIME
    sleep 0.6  # the probe writes its log every 30 presents: let the frames up to t1 reach it
    awk -v c=$((c1 - c0)) -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" -v ns=$((n1 - n0)) \
        -v frames="$(presents_between "$t0" "$t1")" \
        'BEGIN{printf "%.1f %.0f ", 100 * c / hz / (t1 - t0), frames ? ns / 1000 / frames : 0}'
    "$MEASURE" intervals "$WORK/presents" "$t0" "$t1"
}

module_of() {
    local found=("$BUILD_DIR/assets/tracks/$(printf '%02d' "$1")".*)
    [[ -f "${found[0]}" ]] || fail "track $1 has no module in the build"
    echo "${found[0]}"
}

median() { sort -n | awk '{v[NR]=$1} END{print v[int((NR+1)/2)]}'; }

# Appends the last start's steps to $1 as "STEP BEGIN END" in milliseconds after the exec.
keep_timeline() {
    awk -v a="$(cat "$WORK/launched")" '{printf "%s %.1f %.1f\n", $1, ($2 - a) * 1000,
        ($3 - a) * 1000}' "$WORK/timeline" >>"$1"
}

# One line of the steps in $1 in start-up order: each step's median begin and end (one time for
# a moment rather than a span).
print_timeline() {
    local line="" step begin end
    for step in loaded session-bus sdl-video window audio module shown drawn presented; do
        grep -q "^$step " "$1" || continue
        begin=$(awk -v s="$step" '$1 == s {print $2}' "$1" | median)
        end=$(awk -v s="$step" '$1 == s {print $3}' "$1" | median)
        if [[ "$begin" == "$end" ]]; then line+=" $step $begin;"; else line+=" $step $begin-$end;"; fi
    done
    echo "  start-up, ms after exec (medians):${line%;}"
}
range() { sort -n | awk 'NR==1{lo=$1} {hi=$1} END{printf "%s-%s", lo, hi}'; }

# One row of the table for renderer path $1.
measure_path() {
    local path=$1 starts=() latencies=() keys=() renderer
    rm -f "$WORK/timelines"
    for _ in $(seq "$COLD_STARTS"); do
        start_probed "$path"
        keep_timeline "$WORK/timelines"
        starts+=("$(awk -v a="$(cat "$WORK/launched")" -v b="$(head -n 1 "$WORK/presents")" \
            'BEGIN{printf "%.0f", (b - a) * 1000}')")
        stop_program
    done
    start_probed "$path"
    renderer=$(cat "$WORK/path")
    main_window >/dev/null || fail "no main window"
    sleep 2
    read -r cpu per_frame fps p50 p99 max < <(steady "$STEADY")

    start_recording
    local s0=$EPOCHREALTIME
    for n in $(seq 2 $((SWITCHES + 1))); do
        xdotool key Down
        sleep 0.1
        keys+=("$EPOCHREALTIME")  # before xdotool starts: its own start-up counts too
        xdotool key Return
        sleep 0.7
    done
    local s1=$EPOCHREALTIME
    stop_recording
    read -r _ _ _ worst < <("$MEASURE" intervals "$WORK/presents" "$s0" "$s1")
    for i in "${!keys[@]}"; do
        latencies+=("$("$MEASURE" onset "$WORK/capture.raw" "$WORK/capture.clock" "${keys[$i]}" \
            "$(module_of $((i + 2)))" || true)")
    done
    stop_program
    local heard
    heard=$(printf '%s\n' "${latencies[@]}" | grep -v none || true)
    printf '%-22s %6s %8s %6s %6s %6s %6s %8s %14s %16s\n' "$path: $renderer" "$cpu" \
        "$per_frame" "$fps" "$p50" "$p99" "$max" "$worst" \
        "$(median <<<"$heard") ($(range <<<"$heard"))" \
        "$(printf '%s\n' "${starts[@]}" | median) ($(printf '%s\n' "${starts[@]}" | range))"
    print_timeline "$WORK/timelines"
    [[ $(wc -l <<<"$heard") -eq $SWITCHES ]] ||
        echo "  (only $(wc -l <<<"$heard") of $SWITCHES switches were heard as the new track)"
}

start_display
start_sound_server
echo "Renderer paths, track 1 playing ${STEADY} s; switches: Down+Enter ${SWITCHES} times."
printf '%-22s %6s %8s %6s %6s %6s %6s %8s %14s %16s\n' "path" "core%" "us/frame" "fps" "p50" \
    "p99" "max" "switch" "key->sound ms" "cold start ms"
measure_path opengl
measure_path software

start_probed ""
echo "The program picks by itself: $(cat "$WORK/path")"
main_window >/dev/null || fail "no main window"
sleep 2
start_busy
start_recording
l0=$EPOCHREALTIME
read -r cpu _ fps _ p99 max < <(steady "$LOADED_SECONDS")
l1=$EPOCHREALTIME
stop_recording
stop_busy
stop_program
echo "Both cores busy, ${LOADED_SECONDS} s: $("$MEASURE" gaps "$WORK/capture.raw" \
    "$WORK/capture.clock" "$l0" "$l1") dropouts; ${fps} frames a second, p99 ${p99} ms," \
    "max ${max} ms"

start_probed ""
wid=$(main_window) || fail "no main window"
sleep 2
xdotool windowminimize "$wid"
sleep 1
m0=$EPOCHREALTIME
c0=$(ticks)
sleep "$STEADY"
c1=$(ticks)
m1=$EPOCHREALTIME
stop_program
awk -v c=$((c1 - c0)) -v hz="$(getconf CLK_TCK)" -v t0="$m0" -v t1="$m1" \
    -v frames="$(presents_between "$m0" "$m1")" \
    'BEGIN{printf "Minimised, track 1 playing: %.1f %% of one core, %d frames in %.0f s\n",
        100 * c / hz / (t1 - t0), frames, t1 - t0}'

kill "$WM_PID" "$XVFB_PID" 2>/dev/null || true
wait "$WM_PID" "$XVFB_PID" 2>/dev/null || true
XVFB_SCREEN=1920x1080x24 start_display
start_probed software
main_window >/dev/null || fail "no main window"
xdotool key alt+Return
sleep 2
read -r cpu per_frame fps _ p99 max < <(steady "$STEADY")
stop_program
echo "Full screen 1920 x 1080, software path: ${cpu} % of one core (${per_frame} us a frame)," \
    "${fps} frames a second," \
    "p99 ${p99} ms, max ${max} ms"
