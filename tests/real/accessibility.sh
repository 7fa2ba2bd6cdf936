#!/bin/sh
# SPDX-License-Identifier: MIT
# A screen reader can follow the game: through the accessibility bus it finds the question's
# factors, the answer box, the message after an answer and the three counts, and it hears the
# verdict when it is shown. Usage: accessibility.sh PROGRAM WORKDIR RECORDS
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin "$@"

start_game "$program" Ugo
controls >"$work/before.txt"
factor=$(control "Secondo fattore")
case "$factor" in [0-9]) ;; *) fail "second factor reads '$factor'" ;; esac
# The answer box is named by the question it waits for, as a child says it.
for row in "label | 5 | Primo fattore" "text | 5 per $factor | Tempo restante: " \
    "label | 0 | Risposte esatte" \
    "label | 0 | Risposte errate" "label | 0 | Risposte totali" "label | Ugo | Nome del giocatore" \
    "push button | Nuovo calcolo |" "push button | Exit |"; do
    grep -qF "$row" "$work/before.txt" || fail "not found: $row"
done

/usr/bin/python3 "$here/atspi.py" listen 4 >"$work/heard.txt" 2>&1 &
listener=$!
for _ in $(seq 50); do grep -q listening "$work/heard.txt" && break; sleep 0.1; done
answer wrong
wait "$listener"
grep -qF "object:property-change:accessible-name | Sbagliato!! $product | Esito della risposta" \
    "$work/heard.txt" || fail "the verdict was not announced: $(cat "$work/heard.txt")"
controls >"$work/after.txt"
for row in "label | Sbagliato!! $product | Esito della risposta" "label | 0 | Risposte esatte" \
    "label | 1 | Risposte errate" "label | 1 | Risposte totali" \
    "push button | Nuovo calcolo | Sbagliato!! $product"; do
    grep -qF "$row" "$work/after.txt" || fail "not found after the answer: $row"
done
echo "accessibility: ok"
