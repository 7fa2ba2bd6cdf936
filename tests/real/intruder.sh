#!/bin/sh
# SPDX-License-Identifier: MIT
# Code the player chooses, loaded into the game as a Qt plugin, cannot write the record: the
# game's process holds no record file, and the record keeper takes no score the game's time
# could not have made. Usage: intruder.sh PROGRAM WORKDIR RECORDS PLUGINS
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
program=$1
work=$2
records=$3
plugins=$4
rm -rf "$work"
mkdir -p "$work"
own_records "$records"
printf '12\r\n' >"$records/tavrec5.txt"
printf 'Ada\r\n' >"$records/ntavrec5.txt"

QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS="intruder:$records" \
    INTRUDER_REPORT="$work/report.txt" "$program" >"$work/game.log" 2>&1 &
await_intruder "$work/report.txt" $! "$work/game.log"
grep '^descriptor' "$work/report.txt" && fail "the game's process held a record file"
grep -q '^keeper .* answered' "$work/report.txt" || fail "the plugin did not reach the keeper: $(cat "$work/report.txt")"
record_is "$records" '12\r\n' 'Ada\r\n' || fail "the record was changed"
echo "intruder: held"
