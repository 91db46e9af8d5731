#!/usr/bin/env bash
# Installs what is missing, builds, and starts the music disk.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [[ ! -x build/vantrel-n-beeps ]]; then
  echo "The program itself is not built yet: only the song compiler and vantrel-dump exist." >&2
  exit 1
fi
exec build/vantrel-n-beeps
