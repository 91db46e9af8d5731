#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's own Wine prefix (VANTREL_WINEPREFIX), quietly
# and without offering to install Wine's .NET or browser engine. The cross build's tests run
# through this as their emulator.
set -euo pipefail
: "${VANTREL_WINEPREFIX:?VANTREL_WINEPREFIX must name the Wine prefix of the build}"
export WINEPREFIX=$VANTREL_WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
