#!/bin/sh
# SPDX-License-Identifier: MIT
# A teacher who cannot see reads il registro with Orca, keyboard only: the period is heard
# with its value, and the new one when it changes; the day fields with their day; a cell of
# the grid with its child and its fact, as spoken ("5 per 7"); the export's result as it
# appears. What Orca says is read from its debug output, as the game's check reads it.
# Usage: registroreader.sh PROGRAM WORKDIR RECORDS REGISTRO
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_orca
begin "$@"
registro=$4

# Two children's games, kept as the keeper keeps them: Pia misses 5 × 7.
mkdir -p "$records/partite"
now=$(date +%s)
{
    printf 'G\tg1\t%s\t0\troot\tPia\n' "$((now - 600))"
    for at in 1000 2000 3000 4000; do printf 'A\tg1\t%s\t7\t0\t900\t36\n' "$at"; done
    printf 'A\tg1\t5000\t3\t1\t900\t15\n'
    printf 'E\tg1\t%s\tX\t1\t4\t1\n' "$((now - 590))"
    printf 'G\tg2\t%s\t0\troot\tUgo\n' "$((now - 300))"
    for at in 1000 2000 3000; do printf 'A\tg2\t%s\t7\t1\t900\t35\n' "$at"; done
    printf 'E\tg2\t%s\tX\t3\t0\t3\n' "$((now - 290))"
} >"$records/partite/partite.log"
chmod 0700 "$records/partite"
chmod 0600 "$records/partite/partite.log"

start_orca
heard "Lettore schermo attivo" 300 # Orca takes a while to start
mark
"$registro" >"$work/registro.log" 2>&1 &
wait_window "Il registro della quinzetta del 5" >/dev/null
# The period has the keyboard first, and is heard with its value.
heard "Periodo"
heard "Quest'anno scolastico"
# Into the grid (the day fields wait disabled, for a period of one's own): a cell with its
# child and its fact, and the next.
mark
xdotool key Tab
heard "5 per 0"
mark
xdotool key Right
heard "5 per 1"
# Back to the period, and another from the chooser's list (Alt+Down opens it): each period
# heard as the arrows reach it, the one chosen heard again once the list closes, and nothing
# read of the grid.
mark
xdotool key shift+Tab
heard "Periodo"
mark
xdotool key alt+Down
heard "4 voci"
mark
xdotool key Down
heard "Dal … al …"
mark
xdotool key Return
heard "Periodo"
heard "Dal … al …"
sleep 1
speech | tail -n +"$((seen + 1))" | grep -q "5 per" && fail "a change of period read the grid: $(speech | tail -n +"$((seen + 1))" | tr '\n' '|')"
# An arrow on the closed chooser: the period it reaches is heard, and the keyboard stays.
mark
xdotool key Up
heard "Quest'anno scolastico"
sleep 1
speech | tail -n +"$((seen + 1))" | grep -q "5 per" && fail "a change of period read the grid: $(speech | tail -n +"$((seen + 1))" | tr '\n' '|')"
ATSPI_APP=quinzetta-registro /usr/bin/python3 "$here/atspi.py" focused | grep -q "^combo box | Quest'anno scolastico" ||
    fail "the keyboard left the period: $(ATSPI_APP=quinzetta-registro /usr/bin/python3 "$here/atspi.py" focused)"
mark
xdotool key Down
heard "Dal … al …"
# The day fields, each with its day.
year=$(date +%Y)
[ "$(date +%m)" -ge 9 ] || year=$((year - 1))
mark
xdotool key Tab
heard "dal"
heard "1 settembre $year"
# An export: its result heard as it appears.
mark
xdotool key alt+c
wait_window "Esporta il registro in CSV" >/dev/null
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 20 "$work/export.csv"
xdotool key Return
heard "Scritto in $work/export.csv"
speech >"$work/said.txt"
echo "registro by ear: ok"
