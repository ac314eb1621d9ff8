#!/usr/bin/env bash
# The include graph of the program's own files: every include runs down the
# layer order, and no two modules (a header with its source) include each
# other, directly or round a longer loop. Run from anywhere:
#   bash tests/check_layers.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# What each layer may include besides itself.
declare -A may=(
    [platform]=""
    [resources]=""
    [card_table]="platform"
    [about_window]="platform resources"
    [app]="card_table about_window platform resources"
    [testsupport]=""
    [bench]="app card_table about_window platform resources testsupport"
)

layer_of() {
    case "$1" in
        platform/*) echo platform ;;
        resources/*) echo resources ;;
        card_table/*) echo card_table ;;
        about_window/*) echo about_window ;;
        testsupport/*) echo testsupport ;;
        bench/*) echo bench ;;
        tests/*) echo tests ;;
        */*) echo other ;;
        *) echo app ;;
    esac
}

status=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
while IFS= read -r file; do
    layer=$(layer_of "$file")
    # the tests may include anything
    [ "$layer" != tests ] && [ "$layer" != other ] || continue
    while IFS= read -r included; do
        [ -f "$included" ] || continue
        to=$(layer_of "$included")
        if [ "$to" != "$layer" ] && [[ " ${may[$layer]} " != *" $to "* ]]; then
            echo "against the layer order: $file includes $included"
            status=1
        fi
        from_module=${file%.*}
        to_module=${included%.*}
        [ "$from_module" = "$to_module" ] || echo "$from_module $to_module" >> "$edges"
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files -- '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h')

if ! tsort "$edges" > /dev/null 2> "$edges.loop"; then
    echo "the includes go round in a loop:"
    cat "$edges.loop"
    status=1
fi
rm -f "$edges.loop"
[ $status -ne 0 ] || echo "includes follow the layers: platform, resources < card_table, about_window < the program"
exit $status
