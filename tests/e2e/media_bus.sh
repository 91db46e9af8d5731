# The player's object on the session bus, for the end-to-end tests that drive the media
# controls; sourced after lib.sh. BUS_NAME may be set for one call, for a second copy's name.
BUS_NAME=org.mpris.MediaPlayer2.vantrel_n_beeps
PLAYER=org.mpris.MediaPlayer2.Player
MENU="$(dirname "$0")/../../assets/menu.txt"

[[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]] || fail "run this inside dbus-run-session"

# Calls method $1 (with arguments $2...) of the player's object; prints the reply.
call() {
    local method=$1
    shift
    timeout 5 dbus-send --session --print-reply --dest="$BUS_NAME" /org/mpris/MediaPlayer2 \
        "$method" "$@"
}
# Prints property $2 of interface $1.
property() {
    call org.freedesktop.DBus.Properties.Get "string:$1" "string:$2"
}
# Waits up to 10 s for bus name $1 to have an owner.
wait_for_name() {
    for _ in $(seq 100); do
        timeout 5 dbus-send --session --print-reply --dest=org.freedesktop.DBus \
            /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null |
            grep -q 'boolean true' && return 0
        sleep 0.1
    done
    fail "no one took the name $1"
}
# The title of track $1 as its menu line shows it: the text before the dot leader.
title_of() {
    sed -n "${1}p" "$MENU" | sed -E 's/\.+\([^()]*\)$//'
}
