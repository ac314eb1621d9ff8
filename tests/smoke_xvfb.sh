#!/usr/bin/env bash
# One real start of the program on an X server of its own (Xvfb) with a window
# manager (openbox), since without one no window is maximized or activated:
# the splash "About ZELPA" shows first, then the main window maps maximized,
# a screenshot is taken of each, and a click on "ΕΞΟΔΟΣ" ends the process.
#   smoke_xvfb.sh <path of zelpa> <screenshot to write, .png>
# The splash's screenshot goes beside it, ending in -splash.png.
set -euo pipefail

zelpa=$(realpath "$1")
screenshot=$2
splash_screenshot=${screenshot%.png}-splash.png
main_title="Η Τράπουλα του Zuvex"
splash_title="About ZELPA"

export LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM WAYLAND_DISPLAY  # a real X11 window, not the headless platform

work=$(mktemp -d)
pids=()
cleanup() {
    local pid i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

fail() {
    echo "smoke_xvfb: $*" >&2
    exit 1
}

# Polls a command every 0.1 s for up to $1 seconds.
wait_for() {
    local seconds=$1
    shift
    local tries=$((seconds * 10))
    while ((tries-- > 0)); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}

# The server picks a free display itself and tells it through a file.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 10 wm_ready || fail "openbox did not start: $(cat "$work/openbox.log")"

convert -size 120x80 xc:'#d03030' "$work/card1.jpg"
printf '[FILES]\nCARD1=%s\n' "$work/card1.jpg" >"$work/ZELPA.ini"

(cd "$work" && exec "$zelpa") >"$work/zelpa.log" 2>&1 &
zelpa_pid=$!
pids+=("$zelpa_pid")

# The mapped window of the program with exactly this title, if any.
window_named() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$zelpa_pid" 2>/dev/null); do
        if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

splash_shown() { splash=$(window_named "$splash_title"); }
wait_for 15 splash_shown || fail "the splash never showed; log: $(cat "$work/zelpa.log")"
splash_seen=$(date +%s.%N)
window_named "$main_title" >/dev/null && fail "the main window showed while the splash was up"
splash_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$splash" ]; }
wait_for 2 splash_active || fail "the splash did not become the active window"
xprop -id "$splash" WM_TRANSIENT_FOR | grep -q 'window id' \
    || fail "the splash is not transient for the program, so it would get a task-bar button"
import -window root "$splash_screenshot"

main_shown() { main=$(window_named "$main_title"); }
wait_for 15 main_shown || fail "the main window never showed after the splash"
main_seen=$(date +%s.%N)
window_named "$splash_title" >/dev/null && fail "the splash is still up beside the main window"
up=$(awk -v a="$splash_seen" -v b="$main_seen" 'BEGIN { printf "%.1f", b - a }')
echo "splash to main window: $up s"
# Left alone and active, the splash waits for its timer (2.5 s from its
# creation); much less means something else closed it.
awk -v up="$up" 'BEGIN { exit !(up >= 1.0) }' || fail "the splash went after $up s, before its timer"

# Maximized: the window with its frame covers the work area.
maximized() {
    xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT || return 1
    xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ || return 1
    local area frame width height
    area=($(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g'))
    frame=($(xprop -id "$main" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g'))
    width=$(xwininfo -id "$main" | awk '/Width:/ { print $2 }')
    height=$(xwininfo -id "$main" | awk '/Height:/ { print $2 }')
    [ "${#frame[@]}" -eq 4 ] || return 1
    [ $((width + frame[0] + frame[1])) -eq "${area[2]}" ] \
        && [ $((height + frame[2] + frame[3])) -eq "${area[3]}" ]
}
wait_for 5 maximized || fail "the main window is not maximized to the work area" \
    "($(xwininfo -id "$main" | grep -E 'Width|Height' | tr -s ' \n' ' '))"

sleep 0.5  # let the first paint reach the screen
import -window root "$screenshot"

# "ΕΞΟΔΟΣ" is the button at the top left of the client area.
xdotool mousemove --window "$main" 40 20 click 1
ended() { ! kill -0 "$zelpa_pid" 2>/dev/null; }
wait_for 5 ended || fail "the program still runs after a click on ΕΞΟΔΟΣ"
status=0
wait "$zelpa_pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status; log: $(cat "$work/zelpa.log")"
echo "smoke_xvfb: passed; screenshots in $splash_screenshot and $screenshot"
