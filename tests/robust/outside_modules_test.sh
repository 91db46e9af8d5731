#!/usr/bin/env bash
# Modules the project did not write: the music of three Debian game-data packages (MOD, IT,
# S3M and XM files) through the audio library, whole and cut short. The packages are installed
# here, for this test only, when they are missing and the test runs as root; otherwise the
# test is skipped (exit code 77) with a message.
set -euo pipefail
BUILD_DIR=$1

packages=(tecnoballz-data pingus-data powermanga-data)
folders=(/usr/share/games/tecnoballz /usr/share/games/pingus /usr/share/games/powermanga)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

skip() {
    echo "SKIPPED: $*"
    exit 77
}

if ((${#missing[@]} > 0)); then
    [[ $(id -u) -eq 0 ]] || skip "needs ${missing[*]}; only root may install them"
    command -v apt-get >/dev/null || skip "needs ${missing[*]}; no apt-get here"
    export DEBIAN_FRONTEND=noninteractive
    log=$(mktemp)
    trap 'rm -f "$log"' EXIT
    echo "installing ${missing[*]}"
    if ! timeout 300 apt-get install -y -q --no-install-recommends "${missing[@]}" >"$log" 2>&1; then
        timeout 120 apt-get update -q >>"$log" 2>&1 || true
        timeout 300 apt-get install -y -q --no-install-recommends "${missing[@]}" >>"$log" 2>&1 ||
            { tail -n 5 "$log"; skip "could not install ${missing[*]}"; }
    fi
fi

"$BUILD_DIR/vantrel-outside-modules" "${folders[@]}"
