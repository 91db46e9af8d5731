#!/usr/bin/env bash
# The track check given files that are not modules it can read: each is refused with a
# "file: what is wrong" line and exit code 1, quickly and without reading a large file whole.
set -euo pipefail
TRACKCHECK=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

mkdir "$WORK/folder"
truncate -s 3G "$WORK/huge.xm"  # sparse: takes no room on the disk

# path | the message's end
cases=(
    "$WORK/folder|is a directory"
    "$WORK/huge.xm|too large: a module holds at most 64 MiB"
    "/dev/zero|too large: a module holds at most 64 MiB"
    "$WORK/missing.xm|cannot open: No such file or directory"
)
failed=0
for case in "${cases[@]}"; do
    path=${case%%|*}
    want="$path: ${case#*|}"
    status=0
    # Under a 2 GiB limit on memory, so a check that reads a large file whole fails fast.
    (ulimit -v 2097152 && timeout 60 "$TRACKCHECK" "$path") >"$WORK/out" 2>"$WORK/err" ||
        status=$?
    if [[ $status != 1 || "$(cat "$WORK/err")" != "$want" ]]; then
        echo "FAIL $path: exit $status, said '$(cat "$WORK/err")', want exit 1 and '$want'"
        failed=1
    fi
done
[[ $failed == 0 ]] && echo "trackcheck files: passed"
exit $failed
