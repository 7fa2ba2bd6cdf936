#!/bin/sh
# SPDX-License-Identifier: MIT
# Enter held down at a fast key repeat (50 a second): each repeat poses the next question or
# answers it, empty, wrong. The record keeper keeps every answer the window counted.
# Usage: heldenter.sh PROGRAM WORKDIR RECORDS
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin "$@"
rm -rf "$records/partite"

xset r on
xset r rate 200 50
start_game "$program" Ugo
answer right
wait_control "Esito della risposta" "Esatto! Ugo sei forte!"
xdotool keydown Return
sleep 2
xdotool keyup Return
sleep 0.5
right=$(control "Risposte esatte")
wrong=$(control "Risposte errate")
# Each empty answer is wrong, but for 5 × 0, whose product is what nothing typed reads as.
[ "$right" -ge 1 ] && [ "$wrong" -ge 20 ] ||
    fail "Enter held for 2 s at 50 a second: $right right, $wrong wrong"
# Exit ends the game: its answers reach the games file.
xdotool key alt+x
wait_window "Quinzetta del 5" >/dev/null
xdotool key Return
wait_exit
games="$records/partite/partite.log"
kept_right=$(awk -F'\t' '$1 == "A" && $5 == 1' "$games" | wc -l)
kept_wrong=$(awk -F'\t' '$1 == "A" && $5 == 0' "$games" | wc -l)
[ "$kept_right" = "$right" ] && [ "$kept_wrong" = "$wrong" ] ||
    fail "the window counted $right right and $wrong wrong, the games file kept $kept_right and $kept_wrong: $(cat "$games")"
awk -F'\t' -v r="$right" -v w="$wrong" '$1 == "E" && $4 == "X" && $5 == r && $6 == w { found = 1 } END { exit !found }' "$games" || fail "the game's end: $(grep '^E' "$games")"
echo "held Enter: ok ($wrong wrong answers kept)"
