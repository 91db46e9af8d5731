#!/usr/bin/env bash
# The command line, run without a display: each row gives the arguments, the exit code, the
# stream that must carry the output and its first words; the other stream must stay empty.
# Arguments the program accepts for a run get as far as looking for a display, which is
# missing here, so they end with code 1 and "no display" on standard error.
set -euo pipefail
APP=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

cases=(
    "--help                 | 0 | out | usage: vantrel-n-beeps [--scale N]"
    "-h                     | 0 | out | usage: vantrel-n-beeps"
    "--version              | 0 | out | vantrel-n-beeps 2."
    "--help --bogus         | 0 | out | usage:"
    "--scale 2 --version    | 0 | out | vantrel-n-beeps 2."
    "--bogus                | 2 | err | vantrel-n-beeps: unknown option '--bogus'"
    "-x                     | 2 | err | vantrel-n-beeps: unknown option '-x'"
    "--bogus --help         | 2 | err | vantrel-n-beeps: unknown option"
    "track1                 | 2 | err | vantrel-n-beeps: unexpected argument 'track1'"
    "--scale                | 2 | err | vantrel-n-beeps: --scale needs a number"
    "--scale 0              | 2 | err | vantrel-n-beeps: --scale takes a whole number from 1 to 8, not '0'"
    "--scale 9              | 2 | err | vantrel-n-beeps: --scale takes a whole number"
    "--scale -1             | 2 | err | vantrel-n-beeps: --scale takes a whole number"
    "--scale +2             | 2 | err | vantrel-n-beeps: --scale takes a whole number"
    "--scale 2x             | 2 | err | vantrel-n-beeps: --scale takes a whole number"
    "--scale 99999999999    | 2 | err | vantrel-n-beeps: --scale takes a whole number"
    "--scale=               | 2 | err | vantrel-n-beeps: --scale takes a whole number"
    "--export               | 2 | err | vantrel-n-beeps: --export needs a folder"
    "--export=              | 2 | err | vantrel-n-beeps: --export needs a folder"
    "--export out --bogus   | 2 | err | vantrel-n-beeps: unknown option '--bogus'"
    "--scale 2              | 1 | err | vantrel-n-beeps: no display"
    "--scale=8              | 1 | err | vantrel-n-beeps: no display"
    "--scale 1 --scale 3    | 1 | err | vantrel-n-beeps: no display"
    "--continuous           | 1 | err | vantrel-n-beeps: no display"
    "--continuous=yes       | 2 | err | vantrel-n-beeps: unknown option '--continuous=yes'"
    "                       | 1 | err | vantrel-n-beeps: no display"
    "--                     | 1 | err | vantrel-n-beeps: no display"
    "--scale 2 --           | 1 | err | vantrel-n-beeps: no display"
    "-- --help              | 2 | err | vantrel-n-beeps: unexpected argument '--help'"
    "-- track1              | 2 | err | vantrel-n-beeps: unexpected argument 'track1'"
)

failures=0
for row in "${cases[@]}"; do
    IFS='|' read -r args want_code stream words <<<"$row"
    read -r -a argv <<<"$args"
    want_code=${want_code// /} stream=${stream// /} words=${words# }
    code=0
    env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy timeout 10 "$APP" "${argv[@]}" \
        >"$WORK/out" 2>"$WORK/err" || code=$?
    other=$([[ $stream == out ]] && echo err || echo out)
    problem=""
    [[ "$code" == "$want_code" ]] || problem+=" exit code $code, expected $want_code;"
    [[ "$(head -c ${#words} "$WORK/$stream")" == "$words" ]] ||
        problem+=" $stream begins '$(head -n 1 "$WORK/$stream")';"
    [[ ! -s "$WORK/$other" ]] || problem+=" $other has '$(head -n 1 "$WORK/$other")';"
    if [[ "$stream" == err && "$want_code" == 2 ]]; then
        # One line of error, then the usage line.
        [[ "$(wc -l <"$WORK/err")" == 2 && "$(sed -n 2p "$WORK/err")" == "usage: "* ]] ||
            problem+=" standard error is not one error line and the usage line;"
    fi
    if [[ -n "$problem" ]]; then
        echo "FAIL: '${argv[*]}':$problem" >&2
        failures=$((failures + 1))
    fi
done
((failures == 0)) || exit 1
echo "command line: passed"
