#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts the real game as a child would: sees the name dialog, types a name, accepts the
# greeting and finds the game window mapped, maximized and captioned, and in its place when
# restored.
# Usage: startup.sh PROGRAM WORKDIR RECORDS
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin "$@"

"$program" >"$work/game.log" 2>&1 &
game_pid=$!

ask=$(wait_window "Quinzetta del 5")
xdotool windowactivate --sync "$ask" 2>/dev/null || true
type_line "Ugo"
greeting=$(wait_window "Quinzetta del 5" "$ask")
screenshot "$work/greeting.png"
xdotool windowactivate --sync "$greeting" 2>/dev/null || true
xdotool key Return

main=$(wait_window "Giochiamo con la quinzetta del 5")
for _ in $(seq 100); do
    xprop -id "$main" _NET_WM_STATE | grep -q MAXIMIZED_VERT && break
    sleep 0.05
done
xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT || fail "window not maximized"
xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ || fail "window not maximized"
sleep 1
# This screenshot is the one the software centre shows: data/screenshot.png.
screenshot "$work/window.png"

set -- $(window_origin "$main")
x0=$1
y0=$2
# The yellow answer box along the top edge, beneath the menu bar.
[ "$(pixel "$work/window.png" $((x0 + 650)) $((y0 + 65)))" = ffff80 ] || fail "no yellow answer box"
# The gradient has been painted: red equals green, a multiple of ten.
colour=$(pixel "$work/window.png" $((x0 + 700)) $((y0 + 330)))
red=$(printf '%d' "0x$(echo "$colour" | cut -c1-2)")
green=$(printf '%d' "0x$(echo "$colour" | cut -c3-4)")
[ "$red" = "$green" ] && [ $((red % 10)) = 0 ] && [ "$red" -le 140 ] || fail "no gradient: $colour"

# Restored, the window asks for its design place: the client area, below the menu bar, at
# 136, 88 (2040, 1320 twips); the answer box lies 544 pixels right of its left edge.
wmctrl -i -r "$main" -b remove,maximized_vert,maximized_horz
for _ in $(seq 100); do
    xprop -id "$main" _NET_WM_STATE | grep -q MAXIMIZED || break
    sleep 0.05
done
place=""
for _ in $(seq 50); do
    set -- $(/usr/bin/python3 "$here/atspi.py" place)
    place="$(($1 - 544)) $2"
    [ "$place" = "136 88" ] && break
    sleep 0.1
done
[ "$place" = "136 88" ] || fail "restored, the client area is at $place, not 136 88"

# The program stays up until the player ends it.
kill -0 "$game_pid" || fail "the game stopped by itself"
echo "real start-up: ok"
