#!/bin/sh
# SPDX-License-Identifier: MIT
# Opens il registro as the user this runs as and prints what a screen reader finds in it: the
# grid (its column headers, then each row's header and cells), then every control; leaves a
# screenshot in WORKDIR/registro.png. Then, for each of ACTIONS in turn: "child" opens the page
# of the child of the grid's first row and prints its controls (child.png), then closes it;
# "forget" forgets that child, as a person would (the button, then Sì), and prints the grid
# and controls again (forgotten.png); "period" chooses the next period from the keyboard and
# prints what has the keyboard then; "export" gives the keyboard to the CSV button, presses
# Enter, writes WORKDIR/export.csv and prints what has the keyboard then.
# Usage: registroread.sh PROGRAM WORKDIR ["ACTIONS"]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_session "$0" "$@"
start_display "$2"
"$1" >"$work/registro.log" 2>&1 &
game_pid=$!
wait_window "Il registro della quinzetta del 5" >/dev/null
export ATSPI_APP=quinzetta-registro
for _ in $(seq 50); do
    /usr/bin/python3 "$here/atspi.py" windows 2>/dev/null | grep -q . && break
    sleep 0.1
done
sleep 0.5
# The window shows at once and fills when the grid is read: wait for the line that says so.
wait_read() {
    for _ in $(seq 150); do
        controls 2>/dev/null | grep -q "Leggo il registro" || return 0
        sleep 0.1
    done
}
wait_read
show() {
    echo "table:"
    /usr/bin/python3 "$here/atspi.py" table 2>&1 || true
    echo "controls:"
    controls
}
show
screenshot "$work/registro.png"
for action in ${3:-}; do
    case $action in
    child)
        /usr/bin/python3 "$here/atspi.py" press "Apri la pagina del bambino scelto…"
        wait_window "La pagina di .*" >/dev/null
        sleep 0.5
        echo "child:"
        controls
        screenshot "$work/child.png"
        /usr/bin/python3 "$here/atspi.py" press "Chiudi"
        sleep 0.5
        ;;
    period)
        xdotool key alt+p Down
        sleep 0.5
        echo "period:"
        /usr/bin/python3 "$here/atspi.py" focused
        ;;
    export)
        /usr/bin/python3 "$here/atspi.py" focus "Esporta in CSV…"
        sleep 0.3
        xdotool key Return
        wait_window "Esporta il registro in CSV" >/dev/null
        sleep 0.5
        xdotool key ctrl+a
        xdotool type --delay 20 "$work/export.csv"
        xdotool key Return
        for _ in $(seq 50); do
            [ -s "$work/export.csv" ] && break
            sleep 0.1
        done
        sleep 0.5
        echo "exported:"
        /usr/bin/python3 "$here/atspi.py" focused
        ;;
    forget)
        /usr/bin/python3 "$here/atspi.py" press "Dimentica le partite del bambino scelto…"
        for _ in $(seq 50); do
            /usr/bin/python3 "$here/atspi.py" press "Sì" 2>/dev/null && break
            sleep 0.1
        done
        sleep 0.5
        wait_read
        echo "forgotten:"
        show
        screenshot "$work/forgotten.png"
        ;;
    esac
done
