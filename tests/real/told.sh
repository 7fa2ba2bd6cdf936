#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts a game with the real program, names the player, accepts the greeting and prints what
# the next dialog says (why records cannot be kept, when they cannot).
# Usage: told.sh PROGRAM WORKDIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_session "$0" "$@"
start_display "$2"
"$1" >>"$work/game.log" 2>&1 &
game_pid=$!
ask=$(wait_window "Quinzetta del 5")
type_line Pia
greeting=$(wait_window "Quinzetta del 5" "$ask")
xdotool key Return
wait_window "Quinzetta del 5" "$greeting" >/dev/null
controls
