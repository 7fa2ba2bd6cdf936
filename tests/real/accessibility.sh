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

# With the accessibility bus on and no screen reader said to run, the keypad's Enter answers
# as Return does: only a screen reader keeps it for its Where Am I.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
    variant:boolean:true >/dev/null
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:ScreenReaderEnabled \
    variant:boolean:false >/dev/null
xdotool key KP_Enter
wait_control "Esito della risposta" ""
product=$((5 * $(control "Secondo fattore")))
sleep 0.45
xdotool type --delay 60 "$product"
xdotool key KP_Enter
wait_control "Esito della risposta" "Esatto! Ugo sei forte!"
echo "accessibility: ok"
