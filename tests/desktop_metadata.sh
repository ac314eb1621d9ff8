#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo, as installed: both valid, both
# named by the program's app id, the metainfo launching that entry, and the
# entry's icon installed beside them.
#   desktop_metadata.sh <build directory> <app id>
set -euo pipefail

build=$1
app_id=$2

for tool in desktop-file-validate:desktop-file-utils appstreamcli:appstream; do
    if ! command -v "${tool%%:*}" >/dev/null; then
        echo "desktop_metadata: skipped, ${tool%%:*} is not installed (package ${tool#*:})"
        exit 77
    fi
done

fail() {
    echo "desktop_metadata: $*" >&2
    exit 1
}

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

desktop=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
[ -f "$desktop" ] || fail "no desktop entry $app_id.desktop is installed"
[ -f "$metainfo" ] || fail "no metainfo $app_id.metainfo.xml is installed"

desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
appstreamcli validate --no-net "$metainfo" || fail "the metainfo is not valid"
appstreamcli validate-tree --no-net "$prefix" || fail "the installed tree is not valid"

id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
[ "$id" = "$app_id" ] || fail "the metainfo's id is '$id', not '$app_id'"
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ "$launchable" = "$app_id.desktop" ] || fail "the metainfo launches '$launchable', not '$app_id.desktop'"

icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] \
    || fail "the entry's icon '$icon' is not installed"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$prefix/bin/$exec_name" ] || fail "the entry starts '$exec_name', which is not installed"
echo "desktop_metadata: $app_id.desktop and $app_id.metainfo.xml are valid and agree"
