#!/bin/sh
# SPDX-License-Identifier: MIT
# What a child who cannot see hears around the answers, with Orca: the review of the window
# reads the record line in the order it is written and never the button nobody sees; Tab
# back to the answer box says the old answer once, and leaving it says nothing of a
# selection; the review's say all reads the window; Exit with no record to save, which shows
# nothing, is heard as a goodbye with the score.
# Usage: lastwords.sh PROGRAM WORKDIR RECORDS
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_orca
begin "$@"
printf '2\r\n' >"$records/tavrec5.txt"
printf 'Sara\r\n' >"$records/ntavrec5.txt"

start_orca
heard "Lettore schermo attivo" 300
start_game "$program" Ugo
heard "Record: 2 punti, di Sara"

# Said since the mark, one utterance a line.
since_mark() {
    speech | tail -n +"$((seen + 1))"
}
# The last utterance that began with $1, its lines joined, its blanks squeezed.
utterance() {
    grep -a -A2 "SPEECH OUTPUT: '$1" "$said" | tail -n 3 | tr '\r\n' '  ' | tr -s ' '
}

mark
xdotool key KP_8
heard "5 X"
for _ in $(seq 11); do
    mark
    xdotool key KP_9
    heard "" 20
    sleep 0.3
    since_mark | grep -q "Il record" && break
done
heard "Il record  è di  Sara"
utterance "Il record  è di  Sara" | grep -q "Il record è di Sara con punti 2" ||
    fail "the record line is read out of order: $(utterance "Il record")"
speech | grep -q "Pulsante senza funzione" && fail "the review offered the button nobody sees"

mark
answer wrong
heard "Sbagliato!! $product."
mark
xdotool key Tab
heard "5 per $(control "Secondo fattore") testo"
sleep 1
[ "$(since_mark | grep -cE '^[0-9]+( selezionato\.?)?$')" -le 1 ] ||
    fail "the old answer was read twice: $(since_mark | tr '\n' '|')"
mark
xdotool key Tab
heard "Exit pulsante"
since_mark | grep -q "selezionato" && fail "leaving the answer box said: $(since_mark)"
since_mark | grep -q "Pulsante senza funzione" && fail "Tab stopped on the button nobody sees"

# Twice the keypad's plus: the review reads the whole window, from the top.
mark
xdotool key KP_Add KP_Add
heard "5 X"
heard "Il record  è di  Sara"

mark
xdotool key space
heard "Gara finita, ciao a presto. Punteggio finale: 0 punti. 0 esatte, 1 sbagliata, 1 in tutto."
wait_exit
record_is "$records" '2\r\n' 'Sara\r\n' || fail "a game with no record changed the record"
speech >"$work/said.txt"
echo "lastwords: ok"
