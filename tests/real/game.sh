#!/bin/sh
# SPDX-License-Identifier: MIT
# A whole game with the real program, as a child plays it: name, three right answers and a
# wrong one, Exit; then a second start that shows the new record, a restart from the menu, and
# the close box.
# Usage: game.sh PROGRAM WORKDIR RECORDS
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin "$@"

# Children click everywhere: a click on the game's window while a dialog is open leaves the
# keyboard with the dialog.
click_beside_dialog() {
    set -- $(window_origin "$main")
    xdotool mousemove $(($1 + 60)) $(($2 + 400)) click 1
    sleep 0.3
}

start_game "$program" Ugo
for _ in 1 2 3; do
    answer right
    wait_control "Esito della risposta" "Esatto! Ugo sei forte!"
    xdotool key Return
    wait_control "Esito della risposta" ""
done
answer wrong
wait_control "Esito della risposta" "Sbagliato!! $product"
wait_control "Risposte esatte" 3
wait_control "Risposte errate" 1
wait_control "Risposte totali" 4
screenshot "$work/wrong.png"
set -- $(window_origin "$main")
[ "$(pixel "$work/wrong.png" $(($1 + 1000)) $(($2 + 600)))" = 000000 ] || fail "not black after a wrong answer"

xdotool key alt+x
wait_window "Quinzetta del 5" >/dev/null
controls >"$work/said.txt"
grep -q "label | Ok ho registrato il tuo record, C A M P I O N E |" "$work/said.txt" ||
    fail "no record message"
click_beside_dialog
xdotool key Return
wait_exit
[ "$(od -An -c "$records/tavrec5.txt" | tr -d ' \n')" = '3\r\n' ] || fail "score file: $(od -c "$records/tavrec5.txt")"
[ "$(od -An -c "$records/ntavrec5.txt" | tr -d ' \n')" = 'Ugo\r\n' ] || fail "name file: $(od -c "$records/ntavrec5.txt")"

# Next start-up shows the new record and its holder.
start_game "$program" Bea
[ "$(control "Punti del record" | tr -d '\r\n')" = 3 ] || fail "record not shown"
[ "$(control "Nome di chi ha il record" | tr -d '\r\n')" = Ugo ] || fail "holder not shown"
screenshot "$work/record.png"
answer right
wait_control "Risposte esatte" 1

# "nuovo" in the menu: Yes, an upper limit, and a brand-new game with a new name.
# (The press returns only when its handler does, after the dialogs: let it wait aside.)
/usr/bin/python3 "$here/atspi.py" press nuovo >/dev/null 2>&1 &
confirm=$(wait_window "INIZIARE NUOVA GARA")
controls | grep -qF "label | INIZIAMO UNA NUOVA GARA  ? |" || fail "no restart question"
click_beside_dialog
xdotool key shift+Tab key Return # from the default No to Yes
limit=$(wait_window "Quinzetta del 5")
type_line 7
ask=$(wait_window "Quinzetta del 5" "$limit")
type_line Ciro
wait_window "Quinzetta del 5" "$ask" >/dev/null
xdotool key Return
main=$(wait_window "Giochiamo con la quinzetta del 5")
wait_control "Nome del giocatore" Ciro
wait_control "Risposte esatte" 0
wait_control "Tempo restante" "00:05:00"
[ "$(control "Punti del record" | tr -d '\r\n')" = 3 ] || fail "record not shown after the restart"
[ "$(od -An -c "$records/tavrec5.txt" | tr -d ' \n')" = '3\r\n' ] || fail "the restart touched the record"

# The close box ends the game without touching the record.
xdotool windowactivate --sync "$main" key alt+F4
wait_exit
[ "$(od -An -c "$records/tavrec5.txt" | tr -d ' \n')" = '3\r\n' ] || fail "closing changed the record"
echo "real game: ok"
