#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate with no error, warning or hint.
set -euo pipefail
entry=$1
report=$(desktop-file-validate "$entry" 2>&1) || { echo "FAIL: $report" >&2; exit 1; }
[[ -z "$report" ]] || { echo "FAIL: $report" >&2; exit 1; }
echo "desktop entry: passed"
