#!/usr/bin/env bash
# Modules the project did not write: the music of three Debian game-data packages (MOD, IT,
# S3M and XM files) through the audio library, whole and cut short. scripts/install-deps.sh
# installs the packages with the other test packages; a missing one fails the test by name.
set -euo pipefail
BUILD_DIR=$1

# Each folder with the package that brings it.
declare -A package_of=(
    [/usr/share/games/tecnoballz]=tecnoballz-data
    [/usr/share/games/pingus]=pingus-data
    [/usr/share/games/powermanga]=powermanga-data
)

for folder in "${!package_of[@]}"; do
    [[ -d "$folder" ]] ||
        { echo "FAIL: $folder is missing: install ${package_of[$folder]} (scripts/install-deps.sh)"; exit 1; }
done

"$BUILD_DIR/vantrel-outside-modules" "${!package_of[@]}"
