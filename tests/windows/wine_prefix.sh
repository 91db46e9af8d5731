#!/usr/bin/env bash
# Makes the build's Wine prefix (VANTREL_WINEPREFIX) once, so that the tests that run programs
# under Wine do not race to make it; the first start of a new prefix takes some 15 s.
set -euo pipefail
: "${VANTREL_WINEPREFIX:?VANTREL_WINEPREFIX must name the Wine prefix of the build}"
export WINEPREFIX=$VANTREL_WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i
fi
