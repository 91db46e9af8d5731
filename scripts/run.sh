#!/usr/bin/env bash
# Installs what is missing, builds, and starts the music disk.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build
bash scripts/build.sh -DVANTREL_BUILD_TESTS=OFF -DVANTREL_BUILD_BENCHMARKS=OFF
exec build/vantrel-n-beeps
