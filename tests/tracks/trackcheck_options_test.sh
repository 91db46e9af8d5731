#!/usr/bin/env bash
# The track check's command line: its options work in any order, "--" ends them, and a
# command line it cannot understand is refused with exit code 2. The module is a short fixture
# song, so every run fails the disk's limits: "FAIL the disk plays" shows that --disk was
# heard, and the picture that --spectrogram was.
set -euo pipefail
TRACKCHECK=$1
SONGC=$2
SONG=$3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$SONGC" "$SONG" "$WORK/tiny.xm"
M=$WORK/tiny.xm
P=$WORK/pictures

# arguments | exit code | a line the error output holds | whether the picture is drawn
cases=(
    "--disk --spectrogram $P $M|1|FAIL the disk plays|yes"
    "--spectrogram $P --disk $M|1|FAIL the disk plays|yes"
    "$M --spectrogram $P --disk|1|FAIL the disk plays|yes"
    "--disk -- $M|1|FAIL the disk plays|no"
    "-- --disk|1|--disk: cannot open: No such file or directory|no"
    "--loud $M|2|vantrel-trackcheck: unknown option --loud|no"
    "$M --spectrogram|2|vantrel-trackcheck: --spectrogram needs a folder|no"
    "--disk|2|vantrel-trackcheck: no module named|no"
)
failed=0
for case in "${cases[@]}"; do
    IFS='|' read -r args want_status want_line want_picture <<<"$case"
    rm -rf "$P"
    status=0
    # shellcheck disable=SC2086  # the arguments are words without spaces
    timeout 60 "$TRACKCHECK" $args >"$WORK/out" 2>"$WORK/err" || status=$?
    picture=no
    [[ -s "$P/tiny.xm.png" ]] && picture=yes
    if [[ $status != "$want_status" ]] || ! grep -qF -- "$want_line" "$WORK/err" ||
        [[ $picture != "$want_picture" ]]; then
        echo "FAIL '$args': exit $status, picture $picture, said:"
        cat "$WORK/err"
        echo "want exit $want_status, picture $want_picture, and the line '$want_line'"
        failed=1
    fi
done
[[ $failed == 0 ]] && echo "trackcheck options: passed"
exit $failed
