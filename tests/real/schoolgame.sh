#!/bin/sh
# SPDX-License-Identifier: MIT
# Plays one game against a keeper that keeps the school's record: a name, the greeting, the
# dialog that says why the school's record cannot be reached (when TOLD is 1), some right
# answers, then Exit. Prints what that dialog said, the record line as the game shows it, and
# what the game said at the end (when the score is a record). With END "killed" the game is
# killed after its answers; "saving", killed half a second after Exit, while its save waits;
# "closed", its window closed.
# Usage: schoolgame.sh PROGRAM WORKDIR NAME RIGHT-ANSWERS TOLD [END]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_session "$0" "$@"
start_display "$2"
greet_player "$1" "$3"
if [ "$5" = 1 ]; then
    wait_window "Quinzetta del 5" "$greeting" >/dev/null
    echo "told:"
    controls
    xdotool key Return
fi
main=$(wait_window "Giochiamo con la quinzetta del 5")
wait_control "Esito della risposta" ""
echo "record: $(control "Punti del record" | tr -d '\r\n')|$(control "Nome di chi ha il record" | tr -d '\r\n')"
right_answers "$4" "$3"
case ${6:-exit} in
killed)
    kill -KILL "$game_pid"
    wait_exit
    exit 0
    ;;
closed)
    xdotool windowactivate --sync "$main" key alt+F4
    wait_exit
    exit 0
    ;;
esac
xdotool key alt+x
if [ "${6:-}" = saving ]; then
    sleep 0.5
    kill -KILL "$game_pid"
    wait_exit
    exit 0
fi
if [ "$4" -gt 0 ]; then
    wait_window "Quinzetta del 5" >/dev/null
    echo "said:"
    controls
    xdotool key Return
fi
wait_exit
