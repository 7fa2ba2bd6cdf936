#!/bin/sh
# SPDX-License-Identifier: MIT
# Plays one game with the real program: a name, some right answers at a child's pace, then
# Exit, accepting the record message; or, with "killed", the game killed after its answers.
# Usage: play.sh PROGRAM WORKDIR NAME RIGHT-ANSWERS [killed]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_session "$0" "$@"
program=$1
start_display "$2"
start_game "$program" "$3"
grep '^Gid:' "/proc/$game_pid/status"
# The record keeper, the player's one, gave the group up too.
keeper=$(pgrep -u "$(id -u)" -x quinzetta-keep | head -n1)
[ -n "$keeper" ] && sed -n 's/^Gid:/Keeper Gid:/p' "/proc/$keeper/status"
right_answers "$4" "$3"
if [ "${5:-}" = killed ]; then
    kill -KILL "$game_pid"
    wait_exit
    echo "killed"
    exit 0
fi
xdotool key alt+x
wait_window "Quinzetta del 5" >/dev/null
controls >"$work/said.txt"
xdotool key Return
wait_exit
cat "$work/said.txt"
