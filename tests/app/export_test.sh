#!/usr/bin/env bash
# --export as a user runs it, with neither a display nor a sound device. A full export writes
# the 14 modules and their FLAC renderings and nothing else, one progress line per track; read
# back, each module is byte for byte the embedded one (as vantrel-dump writes it), each FLAC file
# decodes with a matching MD5, carries its seven tags (read by metaflac), lasts one pass of its
# module within 50 ms (libopenmpt's length, as openmpt123 reports it) and sounds like that
# module. Then the refusals: files that exist (named, nothing written), an interruption, a
# folder that cannot be written and a full disk (the failed file named, nothing left); the
# last two mount a small tmpfs in a mount namespace of their own and are skipped, saying so,
# where that is not allowed.
# The export's time and the files' sizes are printed, not judged.
set -euo pipefail
BUILD_DIR=$(cd "$1" && pwd)
RELEASE_DATE=$2
APP=$BUILD_DIR/vantrel-n-beeps
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
TRACKS=14

fail() {
    echo "FAIL: $*" >&2
    [[ -s "$WORK/err" ]] && sed 's/^/  stderr: /' "$WORK/err" >&2
    exit 1
}

# The program with no display and a sound driver that does not exist: an export needs neither.
run_app() {
    env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=none timeout 120 "$APP" "$@"
}

# What the program carries: the embedded modules and the menu lines.
"$BUILD_DIR/vantrel-dump" assets "$WORK/embedded" >/dev/null
mapfile -t menu <"$WORK/embedded/menu.txt"
((${#menu[@]} == TRACKS)) || fail "the menu has ${#menu[@]} lines"
title() { sed -E 's/\.{4,}\([^)]*\)$//' <<<"${menu[$1 - 1]}"; }
composer() { sed -E 's/.*\(([^)]*)\)$/\1/' <<<"${menu[$1 - 1]}"; }
module_of() { ls "$WORK/embedded/tracks/$(printf %02d "$1")".*; }
stem() { printf '%02d %s' "$1" "$(title "$1")"; }

# The whole export, into a folder that does not exist yet.
OUT=$WORK/disk
start=$(date +%s.%N)
code=0
run_app --export "$OUT" >"$WORK/out" 2>"$WORK/err" || code=$?
seconds=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN{print e - s}')
((code == 0)) || fail "the export ended with code $code"
[[ ! -s "$WORK/out" ]] || fail "standard output has: $(head -n 1 "$WORK/out")"
progress=$(grep -cE "^vantrel-n-beeps: \[ ?[0-9]+/$TRACKS\] [0-9]{2} .+\.flac \([0-9]+:[0-9]{2}, [0-9.]+ MB\) and [0-9]{2} .+\.(xm|it)$" "$WORK/err" || true)
((progress == TRACKS)) || fail "$progress progress lines, not $TRACKS"

expected=()
for ((n = 1; n <= TRACKS; n++)); do
    module=$(module_of "$n")
    expected+=("$(stem "$n").flac" "$(stem "$n").${module##*.}")
done
got=$(ls -A "$OUT" | sort)
want=$(printf '%s\n' "${expected[@]}" | sort)
[[ "$got" == "$want" ]] || fail "the folder holds: $(paste -sd '|' <<<"$got")"

for ((n = 1; n <= TRACKS; n++)); do
    module=$(module_of "$n")
    flac_file="$OUT/$(stem "$n").flac"
    cmp -s "$module" "$OUT/$(stem "$n").${module##*.}" ||
        fail "track $n: the module file differs from the embedded module"
    flac --test --silent "$flac_file" 2>"$WORK/flac.err" ||
        fail "track $n: flac cannot decode it: $(cat "$WORK/flac.err")"
    tags=$(metaflac --export-tags-to=- "$flac_file")
    want_tags=$(printf '%s\n' "TITLE=$(title "$n")" "ARTIST=$(composer "$n")" \
        "ALBUM=Vantrel'n'Beeps #02" "TRACKNUMBER=$n" "TRACKTOTAL=$TRACKS" \
        "DATE=$RELEASE_DATE" \
        "LICENSE=CC BY 4.0")
    [[ "$tags" == "$want_tags" ]] || fail "track $n: the tags are: $(paste -sd '|' <<<"$tags")"
    format=$(metaflac --show-sample-rate --show-bps --show-channels "$flac_file" | paste -sd ' ')
    [[ "$format" == "44100 16 2" ]] || fail "track $n: rate, bits and channels are $format"
    samples=$(metaflac --show-total-samples "$flac_file")
    # openmpt123 gives the length of one pass as mm:ss.mmm.
    pass=$(openmpt123 --info "$module" 2>/dev/null | sed -n 's/^Duration\.*: *//p')
    off_ms=$(awk -v f="$samples" -v m="${pass%%:*}" -v s="${pass#*:}" \
        'BEGIN{x = (f / 44100 - (m * 60 + s)) * 1000; printf "%.1f", x < 0 ? -x : x}')
    awk -v x="$off_ms" 'BEGIN{exit !(x <= 50)}' ||
        fail "track $n: $samples frames, one pass is $pass (off by $off_ms ms)"
    # Its opening seconds are the module's.
    flac --decode --silent --force-raw-format --endian=little --sign=signed --until=0:06 \
        -o "$WORK/start.raw" -f "$flac_file"
    "$BUILD_DIR/audio-match" "$WORK/start.raw" 1 3 "$module" 4 >/dev/null ||
        fail "track $n: the rendering does not sound like its module"
done
flac_bytes=$(cat "$OUT"/*.flac | wc -c)
module_bytes=$(cat "$OUT"/*.xm "$OUT"/*.it | wc -c)
printf 'export: %.1f s on %s cores; FLAC files %d bytes (%.1f MB), modules %d bytes\n' \
    "$seconds" "$(nproc)" "$flac_bytes" "$(awk -v b="$flac_bytes" 'BEGIN{print b / 1000000}')" \
    "$module_bytes"

# Files that exist: all of them named, nothing written, theirs untouched.
EXISTING=$WORK/existing
mkdir "$EXISTING"
echo mine >"$EXISTING/$(stem 3).flac"
ln -s nowhere "$EXISTING/$(stem 14).$(basename "$(module_of 14)" | cut -d. -f2)"
code=0
run_app --export "$EXISTING" >"$WORK/out" 2>"$WORK/err" || code=$?
((code == 1)) || fail "over existing files: exit code $code"
grep -qF "$EXISTING/$(stem 3).flac" "$WORK/err" || fail "the existing FLAC file is not named"
grep -qF "$EXISTING/$(stem 14)." "$WORK/err" || fail "the dangling link is not named"
[[ "$(ls -A "$EXISTING" | wc -l)" == 2 && "$(cat "$EXISTING/$(stem 3).flac")" == mine ]] ||
    fail "the export wrote beside existing files or changed one: $(ls -A "$EXISTING" | paste -sd '|')"

# Interrupted (Ctrl+C) once the first track is done: it says so and takes back what it wrote,
# the folder it made included.
INTERRUPTED=$WORK/interrupted
# Started straight from here so that the signal reaches the program itself; the test's own
# timeout bounds it.
env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=none "$APP" --export "$INTERRUPTED" \
    >"$WORK/out" 2>"$WORK/err" &
pid=$!
for ((i = 0; i < 600; i++)); do
    grep -q '\[ 1/' "$WORK/err" && break
    sleep 0.1
done
kill -INT "$pid"
code=0
wait "$pid" || code=$?
((code == 1)) || fail "interrupted: exit code $code"
grep -qx "vantrel-n-beeps: export interrupted; nothing of it was kept" "$WORK/err" ||
    fail "interrupted: no word of it"
[[ ! -e "$INTERRUPTED" ]] || fail "interrupted: left $(ls -A "$INTERRUPTED" | paste -sd '|')"

# Runs an export into a tmpfs of $1 bytes (mount options $2) mounted on a new folder in a mount
# namespace of its own; leaves the exit code, stderr and what the folder holds afterwards in
# $WORK. Returns 1 when no tmpfs can be mounted here.
export_to_tmpfs() {
    local bytes=$1 options=$2 folder=$WORK/tmpfs
    mkdir -p "$folder"
    unshare --mount --propagation private bash -c '
        mount -t tmpfs -o "size=$1,$2" vantrel-export-test "$3" 2>/dev/null || exit 99
        code=0
        env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=none timeout 120 "$4" --export "$3" \
            >"$5/out" 2>"$5/err" || code=$?
        ls -A "$3" >"$5/left"
        echo "$code" >"$5/code"
    ' _ "$bytes" "$options" "$folder" "$APP" "$WORK" 2>/dev/null || return 1
}

# A folder that cannot be written: a read-only file system (root may write into any folder
# whose permissions forbid it).
if export_to_tmpfs 1048576 ro; then
    [[ "$(cat "$WORK/code")" == 1 ]] || fail "into a read-only folder: exit code $(cat "$WORK/code")"
    grep -qE "^vantrel-n-beeps: cannot write $WORK/tmpfs/[0-9]{2} [^/]+\.(xm|it|flac): .*; nothing of this export was kept$" "$WORK/err" ||
        fail "the read-only folder: the failed file is not named"
    [[ ! -s "$WORK/left" ]] || fail "the read-only folder holds: $(paste -sd '|' "$WORK/left")"
else
    echo "export: SKIPPED the unwritable folder: cannot mount a tmpfs here (needs root and mount namespaces)"
fi

# A full disk: room for every module and a little more, but not for the first FLAC file. The
# modules already written go again.
room=$((module_bytes + 2000000))
if export_to_tmpfs "$room" rw; then
    [[ "$(cat "$WORK/code")" == 1 ]] || fail "into a full disk: exit code $(cat "$WORK/code")"
    grep -qE "^vantrel-n-beeps: cannot write $WORK/tmpfs/[0-9]{2} [^/]+\.flac: No space left on device; nothing of this export was kept$" "$WORK/err" ||
        fail "the full disk: the failed FLAC file is not named"
    [[ ! -s "$WORK/left" ]] || fail "the full disk holds: $(paste -sd '|' "$WORK/left")"
else
    echo "export: SKIPPED the full disk: cannot mount a tmpfs here (needs root and mount namespaces)"
fi
echo "export: passed"
