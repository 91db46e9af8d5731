#!/usr/bin/env bash
# Installs what is missing, builds, runs every test, then the Windows program's tests under Wine,
# then the sanitizer builds and fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh all
bash scripts/build.sh -DVANTREL_BUILD_TESTS=ON -DVANTREL_BUILD_BENCHMARKS=ON
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600
# The Windows program, cross-built, and its tests under Wine, judged against the native build.
bash scripts/build-windows.sh --tests
ctest --test-dir build-win/program --output-on-failure -j "$(nproc)" --timeout 600
# The unit and library tests again under sanitizers, and a short run of each fuzz target.
bash scripts/sanitizers.sh
