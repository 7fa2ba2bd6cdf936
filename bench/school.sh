#!/bin/sh
# SPDX-License-Identifier: MIT
# The school's record against the record files: a save's round trip in the keeper, and exec to
# the first question drawn with the keeper service on each, over interleaved rounds, printed
# as ratios with their goals (il registro's are bench/registro.sh's). Starts a PostgreSQL 15
# server of its own in a scratch folder, on a Unix socket, as an unprivileged user (nobody,
# when run as root), and stops it at the end.
# Usage: bench/school.sh BUILD-DIR   (the benchmarks built there; bench/run.sh calls it)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
runs=${RUNS:-11}
pg=/usr/lib/postgresql/15/bin
[ -x "$pg/initdb" ] || { echo "school's record: no PostgreSQL 15, not measured"; exit 0; }
dir=/tmp/quinzetta-bench-school
owner=$(id -un)
[ "$(id -u)" != 0 ] || owner=nobody
as_owner() { if [ "$(id -u)" = 0 ]; then runuser -u "$owner" -- "$@"; else "$@"; fi; }
stop() {
    kill $pids 2>/dev/null || true
    pkill -f -- "--listen $dir/" 2>/dev/null || true # the keepers, behind runuser
    [ ! -f "$dir/db/postmaster.pid" ] || as_owner "$pg/pg_ctl" -D "$dir/db" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$dir"
}
pids=""
trap stop EXIT
rm -rf "$dir"
mkdir -p "$dir/files" "$dir/school" "$dir/save"
chmod 0755 "$dir"
chown -R "$owner" "$dir"
as_owner "$pg/initdb" -D "$dir/db" -U "$owner" -A peer >"$dir/initdb.log" 2>&1
as_owner "$pg/pg_ctl" -D "$dir/db" -l "$dir/server.log" -w -o "-k $dir -c listen_addresses=''" start >/dev/null
as_owner "$pg/createdb" -h "$dir" quinzetta
as_owner psql -X -q -h "$dir" -d quinzetta -f "$top/data/school.sql" >/dev/null 2>&1
store="host=$dir dbname=quinzetta user=$owner"

. "$top/bench/stats.sh"

echo "school's record on PostgreSQL 15 (Unix socket, this machine) against the record files:"
# 1. A save, in the keeper: the files, then the school's server, a round each.
as_owner "$build/bench/bench_school_save" "$store" "$dir/save" "$((runs + 4))" >"$dir/saves.txt"
# The first rounds warm the connection and the disk's caches: the figures are the last ones.
tail -n "$runs" "$dir/saves.txt" | awk '{ printf "%.6f\n", $2 / $1 }' >"$dir/save-ratios.txt"
save_verdict=$(verdict 3 <"$dir/save-ratios.txt")
printf '  %-36s %s   goal <= 3: %s\n' "a save's round trip, school / files:" \
    "$(median <"$dir/save-ratios.txt")" "$save_verdict"
[ "$save_verdict" = met ] ||
    echo "    (missed: the save is kept in a flushed file of its own before the server's transaction)"
echo "    (ms: files $(tail -n "$runs" "$dir/saves.txt" | awk '{ print $1 }' | median), school $(tail -n "$runs" "$dir/saves.txt" | awk '{ print $2 }' | median))"

# 2. Exec to the first question drawn, the game's keeper service on the school's server
# against one on the record files.
for name in tavrec5.txt ntavrec5.txt tavrec5.journal tavrec5.history; do
    : >"$dir/files/$name"
done
chown -R "$owner" "$dir/files" "$dir/school"
as_owner "$build/quinzetta-keeper" --records "$dir/files" --listen "$dir/files/keeper.socket" \
    >"$dir/files.log" 2>&1 &
pids="$pids $!"
as_owner "$build/quinzetta-keeper" --store "$store" --records "$dir/school" --machine bench \
    --listen "$dir/school/keeper.socket" >"$dir/school.log" 2>&1 &
pids="$pids $!"
for _ in $(seq 50); do
    [ -S "$dir/files/keeper.socket" ] && [ -S "$dir/school/keeper.socket" ] && break
    sleep 0.1
done
exec 3>"$dir/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids="$pids $!"
for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -n1 "$dir/display")"
mkdir -m 0700 "$dir/runtime"
export DISPLAY XDG_RUNTIME_DIR="$dir/runtime"
openbox >/dev/null 2>&1 &
pids="$pids $!"
sleep 1
dbus-run-session -- /usr/bin/python3 "$top/bench/sequence.py" start "$runs" \
    "$build/bench/bench_game_school" "$build/bench/bench_game_files" >"$dir/sequence.txt"
ratio_of 1 3 <"$dir/sequence.txt" >"$dir/start-ratios.txt"
start_verdict=$(verdict 1.02 <"$dir/start-ratios.txt")
printf '  %-36s %s   goal <= 1.02: %s\n' "exec to first question, school / files:" \
    "$(median <"$dir/start-ratios.txt")" "$start_verdict"
[ "$start_verdict" = met ] ||
    echo "    (missed: the record is read from the server through the keeper's thread, one query more than the files' read; the spread of the rounds is wide)"
grep -q "games served" "$dir/school.log" || echo "  (the school's keeper served no game: $(cat "$dir/school.log"))"

# 3. A game's delivery: what the server is asked for 6 games of 10 answers at a child's pace,
# played at once, once they have ended, from a keeper that keeps them for the school (every
# statement its sessions send is in the server's log from here on).
config=/tmp/quinzetta-bench-keeper-config
mkdir -p "$config" "$dir/games/partite"
echo "keep = yes" >"$config/partite.conf"
for name in tavrec5.txt ntavrec5.txt tavrec5.journal tavrec5.history; do : >"$dir/games/$name"; done
chown -R "$owner" "$dir/games"
as_owner psql -X -q -h "$dir" -d quinzetta -c "ALTER ROLE \"$owner\" SET log_statement = 'all'" >/dev/null
as_owner "$build/bench/bench_keeper" --store "$store" --records "$dir/games" \
    --listen "$dir/games/keeper.socket" >"$dir/games.log" 2>&1 &
pids="$pids $!"
for _ in $(seq 50); do [ -S "$dir/games/keeper.socket" ] && break; sleep 0.1; done
sleep 1 # its start: the connection and the record's read
mark=$(stat -c %s "$dir/server.log")
feeders=""
for _ in 1 2 3 4 5 6; do
    as_owner python3 "$top/bench/feed.py" "$dir/games/keeper.socket" 1 10 0.45 &
    feeders="$feeders $!"
done
for feeder in $feeders; do wait "$feeder"; done
for _ in $(seq 200); do
    [ -s "$dir/games/partite/partite.log" ] || break
    sleep 0.1
done
tail -c +"$((mark + 1))" "$dir/server.log" | grep -E "LOG: +(statement|execute [^:]*):" >"$dir/asked.txt" || true
added=$(grep -c "quinzetta.add_game" "$dir/asked.txt" || true)
asked=$(wc -l <"$dir/asked.txt")
kept=$(as_owner psql -X -q -t -A -h "$dir" -d quinzetta -c "SELECT count(*) FROM quinzetta.games")
per_game=$(echo "$asked $added" | awk '{ printf "%.2f", ($2 > 0) ? $1 / $2 : 0 }')
printf '  %-36s %s   goal <= 1: %s\n' "statements per game delivered:" "$per_game" \
    "$([ "$kept" = 6 ] && [ "$added" = 6 ] && [ "$asked" = 6 ] && echo met || echo missed)"
echo "    ($asked statements for $kept games kept by the server, $added of them quinzetta.add_game)"
rm -f "$config/partite.conf"
