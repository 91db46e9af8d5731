#!/usr/bin/env bash
# A library that reports another version: one warning dialog, no main window, and after OK the
# program ends with exit code 0 having called only GetVersion and, at shutdown, Free.
BUILD_DIR=$1
source "$(dirname "$0")/lib.sh"

start_display
export VANTREL_CALL_LOG="$WORK/calls.log"
LD_LIBRARY_PATH="$BUILD_DIR/refused-library" start_app dummy
answer_the_one_warning
expect_exit 0
[[ "$(cat "$WORK/calls.log")" == $'GetVersion\nFree' ]] || fail "calls: $(cat "$WORK/calls.log")"
echo "refused library: passed"
