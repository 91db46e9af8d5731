#!/usr/bin/env bash
# Measures the real program under Xvfb and openbox:
#  - cold start to the first presented frame (median of 9 starts; target under 100 ms);
#  - its CPU share and frame rate over 10 s with track 1 playing (target under 5 % of a core,
#    60 frames a second).
# Usage: bench/app/run_program_bench.sh BUILD_DIR
set -euo pipefail
BUILD_DIR=$(cd "$1" && pwd)
source "$(dirname "$0")/../../tests/e2e/lib.sh"
PROBE="$BUILD_DIR/libpresent_probe.so"
start_display

monotonic() { python3 -c 'import time; print(f"{time.clock_gettime(time.CLOCK_MONOTONIC):.9f}")'; }

starts=()
for i in $(seq 9); do
    rm -f "$WORK/first"
    t0=$(monotonic)
    PRESENT_PROBE_FIRST="$WORK/first" LD_PRELOAD="$PROBE" start_app dummy
    for _ in $(seq 200); do [[ -s "$WORK/first" ]] && break; sleep 0.01; done
    [[ -s "$WORK/first" ]] || fail "no frame presented"
    starts+=("$(awk -v a="$t0" '{printf "%.1f", ($1 - a) * 1000}' "$WORK/first")")
    kill "$APP_PID"; wait "$APP_PID" || true; APP_PID=""
done
median=$(printf '%s\n' "${starts[@]}" | sort -n | sed -n 5p)
echo "cold start to first presented frame: median ${median} ms (of ${starts[*]})"

PRESENT_PROBE_COUNT="$WORK/count" LD_PRELOAD="$PROBE" start_app disk
sleep 2
ticks() { awk '{print $14 + $15}' "/proc/$APP_PID/stat"; }
c0=$(ticks); f0=$(cat "$WORK/count"); sleep 10; c1=$(ticks); f1=$(cat "$WORK/count")
hz=$(getconf CLK_TCK)
awk -v c=$((c1 - c0)) -v hz="$hz" -v f=$((f1 - f0)) \
    'BEGIN{printf "running: %.1f %% of one core, %.1f frames a second\n", 100 * c / hz / 10, f / 10}'
