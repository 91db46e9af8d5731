#!/usr/bin/env bash
# The Windows build draws the same frames as the native build, byte for byte: the rotation's
# float arithmetic, the sine tables and every text must come out the same with mingw's maths
# library under Wine as with glibc's. Frames from the first ones to millions in, where the
# angle's float sum has lost its low bits, with the menu cursor on the first and the last line.
#
#   frames_test.sh NATIVE_DUMP WINDOWS_DUMP_EXE
set -euo pipefail
native=$1
windows=$2
run_windows="$(dirname "$0")/wine_run.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

frames=0,1,2,3,59,60,61,119,239,240,241,479,1000,1439,4095,4096,9999,65535,100003,262144,1000000
failed=0
for select in 1 14; do
    "$native" frames "$work/linux-$select" --frames "$frames" --select "$select" >/dev/null
    # Wine's drive Z: is the Unix root.
    "$run_windows" "$windows" frames "Z:${work//\//\\}\\windows-$select" --frames "$frames" \
        --select "$select" >/dev/null
    for frame in ${frames//,/ }; do
        name=frame_$frame.raw
        [[ -s "$work/windows-$select/$name" ]] || {
            echo "FAIL: the Windows build wrote no $name (cursor on $select)"
            failed=1
            continue
        }
        if ! cmp -s "$work/linux-$select/$name" "$work/windows-$select/$name"; then
            echo "FAIL: frame $frame (cursor on $select) differs in" \
                "$(cmp -l "$work/linux-$select/$name" "$work/windows-$select/$name" | wc -l) bytes"
            failed=1
        fi
    done
done
((failed == 0)) || exit 1
echo "frames ${frames//,/ } equal at cursor 1 and 14"
