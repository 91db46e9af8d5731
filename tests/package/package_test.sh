#!/usr/bin/env bash
# The Debian package as a user gets it: cpack builds it from the build tree; it declares the
# libraries its files load and no others; it stays under 8 MB (the songs' samples are the bulk
# of it); it holds the program, its audio library, the desktop entry, the software centres'
# listing, the icons, the manual page, the changelog and the copyright and nothing else, and
# lintian finds no fault in it. appstreamcli finds no error or warning in the listing, whose id
# and launchable are the desktop entry's and whose release is the package's version and the
# changelog's date.
# Unpacked into a scratch root, the program there loads the unpacked audio library (not the
# build tree's, not one in the current directory), opens its window, plays track 1 and ends
# with exit code 0 on the window manager's close request.
BUILD_DIR=$(cd "$1" && pwd)
DESKTOP_ID=$2  # the desktop entry's file name without .desktop
source "$(dirname "$0")/../e2e/lib.sh"

cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$WORK/cpack" >"$WORK/cpack.log" 2>&1 ||
    { cat "$WORK/cpack.log" >&2; fail "cpack did not build the package"; }
debs=("$WORK"/cpack/*.deb)
((${#debs[@]} == 1)) && [[ -f "${debs[0]}" ]] || fail "cpack made ${debs[*]}"
deb=${debs[0]}
deb_bytes=$(stat -c %s "$deb")
((deb_bytes < 8000000)) || fail "the package has $deb_bytes bytes, more than 8 MB"

field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == vantrel-n-beeps ]] || fail "Package: $(field Package)"
[[ "$(field Architecture)" == "$(dpkg --print-architecture)" ]] ||
    fail "Architecture: $(field Architecture)"
[[ -n "$(field Version)" && -n "$(field Maintainer)" && -n "$(field Description)" ]] ||
    fail "a required field is empty"

# The private library lies in the architecture's own library folder.
PRIVATE_LIB=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/vantrel-n-beeps/libvantrel.so
files=$(dpkg -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort | paste -sd ' ')
want="./usr/bin/vantrel-n-beeps ./$PRIVATE_LIB"
want+=" ./usr/share/applications/$DESKTOP_ID.desktop"
want+=" ./usr/share/doc/vantrel-n-beeps/changelog.gz ./usr/share/doc/vantrel-n-beeps/copyright"
for size in 128 16 24 256 32 48 64; do
    want+=" ./usr/share/icons/hicolor/${size}x${size}/apps/vantrel-n-beeps.png"
done
want+=" ./usr/share/man/man6/vantrel-n-beeps.6.gz"
want+=" ./usr/share/metainfo/$DESKTOP_ID.metainfo.xml"
[[ "$files" == "$want" ]] || fail "the package holds: $files"

# lintian finds nothing at error or warning level, and among its infos no missing hardening
# (fortified calls, stack protector, PIE, RELRO, BIND_NOW).
lintian_report=$(lintian --tag-display-limit 0 --display-info "$deb" 2>&1 |
    grep -E '^[EW]: |hardening-' || true)
[[ -z "$lintian_report" ]] || fail "lintian: $lintian_report"
# The changelog's latest entry is this version.
latest=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/vantrel-n-beeps/changelog.gz |
    gzip -dc | sed -n '1s/^vantrel-n-beeps (\(.*\)).*/\1/p')
[[ "$latest" == "$(field Version)" ]] || fail "the changelog's latest version is '$latest'"
# No maintainer scripts: a private library needs no linker cache update.
for script in postinst postrm preinst prerm; do
    ! dpkg-deb -I "$deb" "$script" >/dev/null 2>&1 || fail "the package runs a $script"
done

ROOT="$WORK/root"
dpkg -x "$deb" "$ROOT"

# The Debian package that holds library file $1 (merged /usr: either spelling may be listed).
owner() {
    local path
    for path in "$1" "/usr$1" "${1#/usr}" "$(realpath "$1")"; do
        dpkg -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1 && return 0
    done
    fail "no package holds $1"
}
# The packages holding the libraries that the package's own files load directly.
needed_packages() {
    local file so
    find "$ROOT" -type f | while read -r file; do
        readelf -h "$file" >/dev/null 2>&1 || continue
        for so in $(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
            # The audio library is the package's own; the dynamic loader is the C library's.
            [[ "$so" == libvantrel.so || "$so" == ld-linux* ]] && continue
            owner "$(ldd "$file" | awk -v so="$so" '$1 == so {print $3}')"
        done
    done | sort -u | paste -sd ' '
}
# Depends names exactly those: SDL2, libopenmpt (for the audio library), the C and C++
# run-time and whatever else the program links; not the PNG library, which only vantrel-dump
# uses and which is not in the package.
depends=$(field Depends | tr ',' '\n' | sed 's/(.*)//; s/ //g' | sort | paste -sd ' ')
needed=$(needed_packages)
[[ "$depends" == "$needed" ]] || fail "Depends: $(field Depends); the files load: $needed"
for want in libsdl2-2.0-0 libopenmpt0 libsystemd0; do
    [[ " $depends " == *" $want "* ]] || fail "Depends lacks $want"
done
[[ "$depends" != *libpng* ]] || fail "Depends names the PNG library"

for size in 16 24 32 48 64 128 256; do
    got=$(identify -format '%wx%h' "$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/vantrel-n-beeps.png")
    [[ "$got" == "${size}x${size}" ]] || fail "the ${size} px icon is $got"
done
entry="$ROOT/usr/share/applications/$DESKTOP_ID.desktop"
desktop-file-validate "$entry" || fail "the installed desktop entry does not validate"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
icon_name=$(sed -n 's/^Icon=//p' "$entry")
[[ -x "$ROOT/usr/bin/$exec_line" ]] || fail "Exec=$exec_line is not the installed program"
[[ -f "$ROOT/usr/share/icons/hicolor/48x48/apps/$icon_name.png" ]] ||
    fail "Icon=$icon_name names no installed icon"

metainfo="$ROOT/usr/share/metainfo/$DESKTOP_ID.metainfo.xml"
appstream_report=$(appstreamcli validate --no-net "$metainfo" 2>&1) ||
    fail "appstreamcli: $appstream_report"
! grep -qE '^[EW]: ' <<<"$appstream_report" || fail "appstreamcli: $appstream_report"
xml() { sed -n "s|.*$1.*|\1|p" "$metainfo" | head -n 1; }
[[ "$(xml '<id>\(.*\)</id>')" == "$DESKTOP_ID" ]] || fail "the listing's id is not $DESKTOP_ID"
[[ "$(xml '<launchable type="desktop-id">\(.*\)</launchable>')" == "$DESKTOP_ID.desktop" ]] ||
    fail "the listing does not launch $DESKTOP_ID.desktop"
[[ "$(xml '<release version="\([^"]*\)"')" == "$(field Version)" ]] ||
    fail "the listing's release is not version $(field Version)"
changelog_day=$(dpkg-deb --fsys-tarfile "$deb" |
    tar -xO ./usr/share/doc/vantrel-n-beeps/changelog.gz | gzip -dc |
    sed -n 's/^ -- .*>  \(.*\)$/\1/p' | head -n 1)
[[ "$(xml '<release [^>]*date="\([^"]*\)"')" == "$(date -u -d "$changelog_day" +%F)" ]] ||
    fail "the listing's release date is not the changelog's $changelog_day"
(($(grep -c '<li>' "$metainfo") == 14)) || fail "the listing does not name the 14 tracks"

APP="$ROOT/usr/bin/vantrel-n-beeps"
private_dir=${PRIVATE_LIB#usr/}
readelf -d "$APP" | grep -qF "Library runpath: [\$ORIGIN/../${private_dir%/*}]" ||
    fail "run path: $(readelf -d "$APP" | grep -E 'RPATH|RUNPATH')"
unset LD_LIBRARY_PATH
resolved=$(ldd "$APP" | awk '$1 == "libvantrel.so" {print $3}')
[[ "$(realpath "$resolved")" == "$(realpath "$ROOT/$PRIVATE_LIB")" ]] ||
    fail "libvantrel.so resolves to '$resolved'"

# Started from a directory holding a libvantrel.so that refuses to work, so picking up the
# current directory's copy would show at once.
start_display
cd "$BUILD_DIR/refused-library"
start_app disk
cd - >/dev/null
main_window >/dev/null || fail "no main window"
loaded=$(awk '/libvantrel\.so/ {print $6}' "/proc/$APP_PID/maps" | sort -u)
[[ "$loaded" == "$(realpath "$ROOT/$PRIVATE_LIB")" ]] ||
    fail "the program loaded '$loaded'"

wait_for_sound 2 5
"$BUILD_DIR/audio-match" "$WORK/audio.raw" 0.5 1 "$BUILD_DIR/assets/tracks/01.xm" 2 ||
    fail "the installed program does not play track 1"

wmctrl -c "$TITLE"
expect_exit 0
echo "package: passed"
