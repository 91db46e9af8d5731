# Shared steps of the end-to-end tests: a private X server with a window manager, the program
# started with SDL's disk audio driver, and clean-up on every exit. Source it from a test with
# BUILD_DIR set to the build tree.
set -euo pipefail

WORK=$(mktemp -d)
XVFB_PID=""
WM_PID=""
APP_PID=""
TITLE="Vantrel'n'Beeps #02"

cleanup() {
    [[ -n "$APP_PID" ]] && kill "$APP_PID" 2>/dev/null || true
    [[ -n "$WM_PID" ]] && kill "$WM_PID" 2>/dev/null || true
    [[ -n "$XVFB_PID" ]] && kill "$XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Starts Xvfb on a free display number (screen XVFB_SCREEN, default 1024x768x24) and, unless
# told --no-window-manager, openbox on it. openbox announces itself before it manages windows,
# and a window mapped in that gap may never be shown; so the wait is for a throw-away window to
# be managed.
start_display() {
    exec 3>"$WORK/display"
    Xvfb -displayfd 3 -noreset -screen 0 "${XVFB_SCREEN:-1024x768x24}" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    exec 3>&-
    for _ in $(seq 100); do
        [[ -s "$WORK/display" ]] && break
        sleep 0.05
    done
    [[ -s "$WORK/display" ]] || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$WORK/display")"
    [[ "${1:-}" == --no-window-manager ]] && return 0
    openbox >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
    "$BUILD_DIR/wait-for-window-manager" 20 || fail "openbox manages no windows"
}

# Starts the program with the given audio driver and the further arguments, capturing its
# sound into $WORK/audio.raw. It gets SIGINT at its default, as from a terminal: a script's
# background job would ignore it.
start_app() {
    local driver=${1:-disk}
    shift || true
    SDL_AUDIODRIVER=$driver SDL_DISKAUDIOFILE="$WORK/audio.raw" env --default-signal=INT \
        "${APP:-$BUILD_DIR/vantrel-n-beeps}" "$@" >"$WORK/app.out" 2>"$WORK/app.err" &
    APP_PID=$!
}

# Prints the id of the program's visible main window, waiting up to 10 s for it. xdotool's
# search stops with an X error when a window it looks at vanishes meanwhile (a dismissed
# dialog, or a renderer replacing its window), so a failed search is tried again.
main_window() {
    local wid
    for _ in 1 2 3; do
        wid=$(timeout 10 xdotool search --sync --onlyvisible --name "^${TITLE}\$" 2>/dev/null |
            head -n 1) && [[ -n "$wid" ]] && { echo "$wid"; return 0; }
        sleep 0.2
    done
    return 1
}

# Waits up to 10 s for the start-up warning, checks that it is the only dialog and that the
# main window is not shown beside it, then presses its OK.
answer_the_one_warning() {
    for _ in $(seq 100); do
        xwininfo -name Warning >/dev/null 2>&1 && break
        sleep 0.1
    done
    local count
    count=$(xwininfo -root -tree | grep -c '"Warning":' || true)
    [[ "$count" == 1 ]] || fail "$count warning dialogs"
    xdotool search --onlyvisible --name "^${TITLE}\$" >/dev/null 2>&1 &&
        fail "main window shown before OK"
    xdotool key --window "$(xwininfo -name Warning | awk '/Window id:/{print $4}')" Return
}

# Waits up to $2 seconds (default 10) for the program to end and checks its exit code is $1.
expect_exit() {
    local want=$1 limit=${2:-10} code=0
    for _ in $(seq $((limit * 10))); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$APP_PID" 2>/dev/null && fail "the program did not end within ${limit} s"
    wait "$APP_PID" || code=$?
    APP_PID=""
    [[ "$code" == "$want" ]] || fail "exit code $code, expected $want"
}

# Seconds of sound captured so far.
captured_seconds() {
    local bytes
    bytes=$(stat -c %s "$WORK/audio.raw" 2>/dev/null || echo 0)
    echo $((bytes / 176400))
}

# Waits until at least $1 seconds of sound are captured (up to $2 s).
wait_for_sound() {
    local want=$1 limit=${2:-10}
    for _ in $(seq $((limit * 10))); do
        (($(captured_seconds) >= want)) && return 0
        sleep 0.1
    done
    fail "only $(captured_seconds) s of sound captured"
}

CHECK="python3 $(dirname "${BASH_SOURCE[0]}")/screen_check.py"

# Writes the images that screenshots are compared with: the highlight line and the top banner,
# as raw RGB in $WORK/line.rgb and $WORK/banner.rgb.
prepare_screen_checks() {
    "$BUILD_DIR/vantrel-dump" assets "$WORK/assets" >/dev/null
    /usr/bin/convert "$WORK/assets/image5.png" "rgb:$WORK/line.rgb"
    /usr/bin/convert "$WORK/assets/image0.png" "rgb:$WORK/banner.rgb"
}

# How many pixels of the lower highlight row of menu line $1 in window $WID show the highlight.
highlight_on() {
    import -window "$WID" "$WORK/shot.png"
    /usr/bin/convert "$WORK/shot.png" "rgb:$WORK/shot.rgb"
    $CHECK highlight "$WORK/shot.rgb" 400 $((80 + 13 * $1 + 10)) "$WORK/line.rgb"
}

# The highlight is on line $1 and not on line $2. The scroller passes over the menu and may
# hide much of a row, so a shot that cannot tell is taken again a moment later.
expect_highlight() {
    local on off
    for _ in 1 2 3 4 5; do
        on=$(highlight_on "$1") off=$(highlight_on "$2")
        ((on > 120 && off < 100)) && return 0
        sleep 0.3
    done
    fail "highlight: line $1 has $on, line $2 has $off"
}

# The client area's geometry of window $1 as "X Y W H".
client_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
        /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}
