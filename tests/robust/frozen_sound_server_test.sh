#!/usr/bin/env bash
# A sound server that stops answering must not freeze the program. A private PulseAudio server
# is held by SIGSTOP:
#  - before the program starts: the audio device's start is given up on, the warning for a
#    device that does not start appears, and after OK the window opens and Escape ends the
#    program with exit code 0;
#  - while a track plays: Escape, the close button, SIGTERM and SIGINT each end the program with
#    exit code 0 within a few seconds, the stuck device abandoned.
BUILD_DIR=$1
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/sound_server.sh"

# Seconds since the epoch, with milliseconds.
now() { date +%s.%3N; }

start_display
start_sound_server

# Frozen before the start.
kill -STOP "$PULSE_PID"
start_app pulseaudio
for _ in $(seq 150); do
    xwininfo -name Warning >/dev/null 2>&1 && break
    sleep 0.1
done
xwininfo -name Warning >/dev/null 2>&1 || fail "no warning while the sound server is frozen"
xdotool search --onlyvisible --name "^${TITLE}\$" >/dev/null 2>&1 && fail "window before OK"
mb=$(xwininfo -name Warning | awk '/Window id:/{print $4}')
xdotool key --window "$mb" Return
main_window >/dev/null || fail "no main window after OK"
xdotool key Escape
expect_exit 0 5
echo "frozen at start: warning, window, exit 0"
kill -CONT "$PULSE_PID"

# Frozen while a track plays, then the program is told to end in each of the ways it can be.
for way in Escape close TERM INT; do
    start_app pulseaudio
    main_window >/dev/null || fail "$way: no main window"
    xwininfo -name Warning >/dev/null 2>&1 && fail "$way: the sound server was not reached"
    sleep 1
    kill -STOP "$PULSE_PID"
    sleep 0.5
    asked=$(now)
    case $way in
        Escape) xdotool key Escape ;;
        close) wmctrl -c "$TITLE" ;;
        *) kill "-$way" "$APP_PID" ;;
    esac
    expect_exit 0 5
    echo "frozen while playing, $way: exit 0 after $(awk -v a="$asked" -v b="$(now)" \
        'BEGIN{printf "%.2f", b - a}') s"
    kill -CONT "$PULSE_PID"
done
echo "frozen sound server: passed"
