#!/bin/sh
# SPDX-License-Identifier: MIT
# A game left to run its five minutes: the goodbye with the seconds budget and today's date,
# then the record message with its closing quote, and the record saved.
# Usage: timeup.sh PROGRAM WORKDIR RECORDS
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin "$@"

# A fresh Debian's locale: the date still reads in Italian.
export LC_ALL=C
start_game "$program" Ugo
answer right
wait_control "Esito della risposta" "Esatto! Ugo sei forte!"
# The clock runs on by itself; nobody touches the game until it says goodbye.
for _ in $(seq 340); do
    xdotool search --onlyvisible --name "^Data " >/dev/null 2>&1 && break
    sleep 1
done
goodbye=$(xdotool search --onlyvisible --name "^Data " | tail -n1) || fail "no goodbye after five minutes"
caption=$(xdotool getwindowname "$goodbye")
[ "$caption" = "Data $(date +%d/%m/%y)" ] || fail "caption: $caption"
controls >"$work/goodbye.txt"
grep -q "label | Ciao a presto. Ore 600 |" "$work/goodbye.txt" || fail "goodbye: $(cat "$work/goodbye.txt")"
grep -q "| Data .* | Punteggio finale: 1 punto. 1 esatta, 0 sbagliate, 1 in tutto.$" "$work/goodbye.txt" ||
    fail "the goodbye does not say the score: $(cat "$work/goodbye.txt")"
grep -q "label | 00:00:00 | Tempo restante" "$work/goodbye.txt" || fail "the clock did not reach 00:00:00"
xdotool key Return
record=$(wait_window "Quinzetta del 5")
controls >"$work/record.txt"
grep -q 'label | Ok ho registrato il tuo record, C A M P I O N E" |' "$work/record.txt" ||
    fail "record message: $(cat "$work/record.txt")"
xdotool key Return
wait_exit
[ "$(od -An -c "$records/tavrec5.txt" | tr -d ' \n')" = '1\r\n' ] || fail "score not saved"
echo "real time-up: ok"
