#!/usr/bin/env bash
# Builds the Debian package kalmero_<version>_amd64.deb with CPack and checks
# it: the desktop entry and the AppStream metadata validated, lintian without
# an error, the package's file list as expected, and the program from the
# unpacked package started offscreen in a data folder given with --data,
# its main window painted and the program ended through "Ende".
#   tools/package.sh [output folder, default build-package]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kalmero_install dpkg-dev lintian desktop-file-utils appstream
build="$KALMERO_SOURCE/build-package"
out="${1:-$build}"
cmake -S "$KALMERO_SOURCE" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DKALMERO_BENCHMARKS=OFF -DKALMERO_TOOLS=OFF
# The program, what it installs, and the probe the start below is watched with.
cmake --build "$build" --parallel "$(nproc)" --target kalmero kalmero_changelog kalmeroprobe
(cd "$build" && cpack -G DEB -B "$build/cpack" >/dev/null)
version="$(sed -n 's/^project(Kalmero VERSION \([0-9.]*\).*/\1/p' "$KALMERO_SOURCE/CMakeLists.txt")"
deb="kalmero_${version}_$(dpkg --print-architecture).deb"
mkdir -p "$out"
cp "$build/cpack/$deb" "$out/$deb"
deb="$out/$deb"
echo "== $deb"
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Depends\|Recommends\|Installed-Size\):/  \1:/p'

status=0
check() { # check NAME COMMAND...: runs the check and says how it went
    local name="$1"
    shift
    if "$@"; then echo "ok    $name"; else echo "FAIL  $name"; status=1; fi
}

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked/root"
id=de.kalmero.Kalmero
validate_desktop() { # desktop-file-validate ends with 0 also after hints
    local said
    said="$(desktop-file-validate "$unpacked/root/usr/share/applications/$id.desktop" 2>&1)"
    [ -z "$said" ] || { echo "$said"; return 1; }
}
check "desktop-file-validate" validate_desktop
check "appstreamcli validate --no-net" \
    appstreamcli validate --no-net "$unpacked/root/usr/share/metainfo/$id.metainfo.xml"
lint() {
    lintian --fail-on error "$deb" >"$unpacked/lintian" 2>&1
    local rc=$?
    sed 's/^/      /' "$unpacked/lintian"
    return $rc
}
check "lintian, no error" lint

expected="./usr/
./usr/bin/
./usr/bin/kalmero
./usr/share/
./usr/share/applications/
./usr/share/applications/$id.desktop
./usr/share/doc/
./usr/share/doc/kalmero/
./usr/share/doc/kalmero/Einrichtung.md
./usr/share/doc/kalmero/changelog.gz
./usr/share/doc/kalmero/copyright
./usr/share/icons/
./usr/share/icons/hicolor/
./usr/share/icons/hicolor/scalable/
./usr/share/icons/hicolor/scalable/apps/
./usr/share/icons/hicolor/scalable/apps/$id.svg
./usr/share/man/
./usr/share/man/man1/
./usr/share/man/man1/kalmero.1.gz
./usr/share/metainfo/
./usr/share/metainfo/$id.metainfo.xml"
file_list() {
    local listed
    listed="$(dpkg-deb --contents "$deb" | awk '{print $6}' | sort)"
    [ "$listed" = "$(sort <<<"$expected")" ] || { diff <(sort <<<"$expected") <(echo "$listed"); return 1; }
}
check "file list" file_list
depends() { # the run-time pieces the binary does not name
    local d
    d="$(dpkg-deb --field "$deb" Depends)"
    for p in libqt6sql6-sqlite libqt6sql6-psql qt6-qpa-plugins fonts-dejavu-core qt6-translations-l10n libqt6widgets6 libqt6svg6; do
        grep -q "$p" <<<"$d" || { echo "      Depends lacks $p"; return 1; }
    done
}
check "dependencies" depends
recommends_nothing() { # a recommended package is installed by default and stays after removal
    local r
    r="$(dpkg-deb --field "$deb" Recommends)"
    [ -z "$r" ] || { echo "      Recommends: $r"; return 1; }
}
check "nothing recommended" recommends_nothing
admin_documentation() { # what an administrator looks for, in the manual page and the set-up
    local page
    page="$(zcat "$unpacked/root/usr/share/man/man1/kalmero.1.gz")"
    for s in "SH DATEIEN" "SH UMGEBUNG" "SH RÜCKGABEWERT" KALMERO_SERVER KALMERO_DATA XDG_DATA_HOME kalmero.conf \
        auftragsbuch.sqlite pgpass; do
        grep -q -- "$s" <<<"$page" || { echo "      the manual page lacks $s"; return 1; }
    done
    for s in KALMERO_SERVER kalmero.conf .pgpass auftragsbuch.sqlite pg_dump XDG_DATA_HOME; do
        grep -qF -- "$s" "$unpacked/root/usr/share/doc/kalmero/Einrichtung.md" ||
            { echo "      the set-up lacks $s"; return 1; }
    done
}
check "the manual page and the set-up name files, environment and exit status" admin_documentation

start_program() {
    local data="$unpacked/data" said
    said="$(cd "$unpacked" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$unpacked" XDG_RUNTIME_DIR="$unpacked" \
        QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$build/tests/probe" QT_QPA_GENERIC_PLUGINS=kalmeroprobe:ende \
        timeout 60 "$unpacked/root/usr/bin/kalmero" --data "$data" 2>&1)"
    local rc=$?
    sed 's/^/      /' <<<"$said"
    [ $rc -eq 0 ] && grep -qx "frame [0-9]* $data" <<<"$said" && grep -qx "window Eingang" <<<"$said" &&
        grep -qx "click ende" <<<"$said" && [ -d "$data" ]
}
check "the unpacked program starts in --data, shows its main window and ends through \"Ende\"" start_program
exit $status
