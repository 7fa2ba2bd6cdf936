#!/bin/sh
# SPDX-License-Identifier: MIT
# A child who cannot see plays with Debian's own screen reader, Orca, keyboard only: every
# question is heard when posed, every verdict with the counts, the time and the record on
# demand (Where Am I), and the focus comes back to the game after the menu and its question.
# What Orca says is read from its debug output, whose "SPEECH OUTPUT" lines it writes with or
# without a voice. Usage: screenreader.sh PROGRAM WORKDIR RECORDS
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_orca
begin "$@"

start_orca

# The factor now asked, and the answer box's text, as the accessibility bus has them.
factor() {
    control "Secondo fattore"
}

seen=0
heard "Lettore schermo attivo" 300 # Orca takes a while to start
mark
start_game "$program" Ugo
first=$(factor)
heard "5 per $first testo"
heard "Nessun record ancora"

sleep 2 # the time it then says has moved on
mark
xdotool key KP_Enter # Where Am I
heard "5 per $first testo"
heard "Tempo restante: 4 minuti e 5"
heard "0 esatte, 0 sbagliate, 0 in tutto"

# Flat review reads the whole window, line by line: the question, the clock, the counts, the
# buttons, the player's name and the record.
mark
xdotool key KP_8
heard "5 X $first = 5 per $first"
for line in "Tempo restante" "Cronometro" "00:0" "Risposte esatte Risposte errate Risposte totali" \
    "0 0 0" "Nuovo calcolo Exit" "Sfidante" "Ugo" "Il record  è di  con punti"; do
    mark
    xdotool key KP_9
    heard "$line"
done
/usr/bin/python3 "$here/atspi.py" entry | grep -qx '' || fail "flat review typed in the answer box"

mark
answer right
heard "Nuovo calcolo pulsante"
heard "Esatto! Ugo sei forte! 1 esatta, 0 sbagliate, 1 in tutto."
mark
xdotool key Return
wait_control "Esito della risposta" ""
heard "5 per $(factor) testo"
# Where Am I right after a new question: said, and never taken for an answer.
mark
xdotool key KP_Enter
heard "Tempo restante: "
heard "1 esatta, 0 sbagliate, 1 in tutto"
sleep 0.5
wait_control "Risposte totali" 1
speech | tail -n +"$((seen + 1))" | grep -q "Sbagliato" && fail "Where Am I was judged as an answer"

mark
answer wrong
heard "Sbagliato!! $product. 1 esatta, 1 sbagliata, 2 in tutto."
# Tab back to the answer box after the verdict, then Enter there: the next question is heard.
mark
xdotool key Tab
heard "5 per"
mark
xdotool key Return
wait_control "Esito della risposta" ""
now=$(factor)
heard "5 per $now testo"
mark
xdotool key KP_Enter
heard "1 esatta, 1 sbagliata, 2 in tutto"

# F10 opens the menu on its first entry; the arrows reach "nuovo"; after "No" the focus is
# back in the answer box, where the digits go.
mark
xdotool key F10
heard "La tabellina del 5 per giocare"
# One arrow at a time, each heard before the next, as a child presses them.
for entry in "Software libero" "Scrivici" "nuovo"; do
    mark
    xdotool key Right
    heard "$entry"
done
mark
xdotool key Return
heard "INIZIAMO UNA NUOVA GARA  ?"
heard "No pulsante"
mark
xdotool key Return
heard "5 per $now testo"

# F10 and Escape, then Alt alone, several times in a row: the menu bar gets the keyboard on
# its first title every time, the arrows walk it, and Escape gives the keyboard back to the
# answer box.
for round in 1 2 3 4 5; do
    mark
    xdotool key F10
    heard "La tabellina del 5 per giocare"
    mark
    xdotool key Escape
    heard "5 per $now testo"
    mark
    xdotool key alt
    heard "Quinzetta del 5"
    mark
    xdotool key Right
    heard "Software libero"
    mark
    xdotool key Escape
    heard "5 per $now testo"
done
xdotool type 12
/usr/bin/python3 "$here/atspi.py" entry | grep -qx 12 || fail "the digits did not reach the answer box"
speech >"$work/said.txt"
echo "screenreader: ok"
