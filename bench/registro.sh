#!/bin/sh
# SPDX-License-Identifier: MIT
# Il registro of a school's year against a bare Qt table of the same grid read from a CSV (the
# CSV il registro itself writes of it), side by side in one run, on a PostgreSQL 15 server
# started here in a scratch folder (trust on its Unix socket), for one school's database and
# then for a district's: exec to the grid drawn, exec to the window mapped (against a bare
# window), a change of period; then quinzetta.add_game with the summary against without, and
# a district's bell (3 000 games ending within ten seconds).
# Usage: bench/registro.sh BUILD-DIR   (bench/run.sh calls it)
# SCHOOLS sets the district's schools (40, of a million answers each: 40 million answers).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
runs=${RUNS:-11}
schools=${SCHOOLS:-40}
pg=/usr/lib/postgresql/15/bin
[ -x "$pg/initdb" ] || { echo "il registro: no PostgreSQL 15, not measured"; exit 0; }
dir=$(mktemp -d /tmp/quinzetta-bench-registro.XXXXXX)
owner=$(id -un)
[ "$(id -u)" != 0 ] || owner=nobody
as_owner() { if [ "$(id -u)" = 0 ]; then runuser -u "$owner" -- "$@"; else "$@"; fi; }
servers=""
stop() {
    kill $servers 2>/dev/null || true
    [ ! -f "$dir/db/postmaster.pid" ] || as_owner "$pg/pg_ctl" -D "$dir/db" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$dir"
}
trap stop EXIT
chmod 0755 "$dir"
chown "$owner" "$dir"
as_owner "$pg/initdb" -D "$dir/db" -U "$owner" -A trust >"$dir/initdb.log" 2>&1
as_owner "$pg/pg_ctl" -D "$dir/db" -l "$dir/server.log" -w -o "-k $dir -c listen_addresses= -c shared_buffers=512MB -c max_connections=200" start >/dev/null
psql_() { as_owner psql -X -q -t -A -h "$dir" -v ON_ERROR_STOP=1 "$@"; }
. "$top/bench/stats.sh"
desktop "$dir"
mkdir -p "$dir/teacher/.config/quinzetta"
chown -R "$owner" "$dir/teacher"
as_program() { # the words of a program run as the owner, for sequence.py
    if [ "$(id -u)" = 0 ]; then echo "runuser -u $owner -- env HOME=$dir/teacher $*"; else echo "env HOME=$dir/teacher $*"; fi
}
title="Il registro della quinzetta del 5"

# One database: a school of 30 machines, 750 children, 50 000 games (a million answers), or a
# district of that many schools; the teacher's registro reads the first school.
measure() { # DATABASE LABEL
    echo "host=$dir dbname=$1 user=maestra" >"$dir/teacher/.config/quinzetta/registro.conf"
    # The yardstick's CSVs: il registro's own, of the school year and of the month.
    as_owner env HOME="$dir/teacher" "$build/quinzetta-registro" --csv "$dir/year.csv" >/dev/null 2>&1 ||
        { echo "  il registro wrote no CSV"; return; }
    as_owner awk 'NR == 1 || NR % 3 != 0' "$dir/year.csv" >"$dir/month.csv"
    as_owner touch "$dir/empty.csv" # a bare window of the same title
    dbus-run-session -- /usr/bin/python3 "$top/bench/sequence.py" window "$runs" "$title" \
        "$(as_program "$build/quinzetta-registro")" "$(as_program "$build/bench/bare_registro_table" "$dir/year.csv")" \
        >"$dir/drawn.txt"
    dbus-run-session -- /usr/bin/python3 "$top/bench/sequence.py" window "$runs" "$title" \
        "$(as_program "$build/quinzetta-registro")" "$(as_program "$build/bench/bare_registro_table" "$dir/empty.csv")" \
        >"$dir/mapped.txt"
    dbus-run-session -- /usr/bin/python3 "$top/bench/sequence.py" redraw "$runs" "$title" \
        "Alt_L+p|Down|$(as_program "$build/quinzetta-registro")" \
        "|Down|$(as_program "$build/bench/bare_registro_table" "$dir/year.csv" "$dir/month.csv")" \
        >"$dir/redraw.txt"
    echo "  $2 ($(wc -l <"$dir/year.csv") lines in the grid's CSV):"
    ratio_of 1 2 <"$dir/drawn.txt" | figure "exec to grid drawn, / bare table:" 1.2 ""
    echo "    (ms: registro $(column_of 0 2 <"$dir/drawn.txt" | awk '{ print $1 * 1000 }' | median), bare table $(column_of 1 2 <"$dir/drawn.txt" | awk '{ print $1 * 1000 }' | median))"
    ratio_of 1 3 <"$dir/mapped.txt" | figure "exec to window mapped, / bare window:" 1.05 ""
    ratio_of 1 2 <"$dir/redraw.txt" | figure "a change of period, / bare table:" 1.5 ""
    echo "    (ms: registro $(column_of 0 2 <"$dir/redraw.txt" | awk '{ print $1 * 1000 }' | median), bare table $(column_of 1 2 <"$dir/redraw.txt" | awk '{ print $1 * 1000 }' | median))"
}
figure() { # label, goal, then the ratios on standard input
    ratios_=$(cat)
    printf '    %-40s %s   goal <= %s: %s\n' "$1" "$(echo "$ratios_" | median)" "$2" "$(echo "$ratios_" | verdict "$2")"
}
setup() { # DATABASE SCHOOLS
    as_owner "$pg/createdb" -h "$dir" "$1"
    psql_ -d "$1" -f "$top/data/school.sql" >/dev/null 2>&1
    psql_ -d "$1" -c "DO \$\$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'maestra') THEN CREATE ROLE maestra LOGIN IN ROLE quinzetta_teachers; END IF; END \$\$" \
        -c "INSERT INTO quinzetta.teachers VALUES ('maestra', 'scuola-1') ON CONFLICT DO NOTHING" >/dev/null
    start=$(date +%s)
    psql_ -d "$1" -v schools="$2" -v machines=30 -v children=750 -v games=50000 -f "$top/bench/dataset.sql" >/dev/null
    echo "  ($2 school(s), $(psql_ -d "$1" -c "SELECT count(*) FROM quinzetta.answers") answers, made and summarized in $(($(date +%s) - start)) s; the summary $(psql_ -d "$1" -c "SELECT pg_size_pretty(pg_total_relation_size('quinzetta.fact_days') + pg_total_relation_size('quinzetta.child_days') + pg_total_relation_size('quinzetta.fact_times'))"), the answers $(psql_ -d "$1" -c "SELECT pg_size_pretty(pg_total_relation_size('quinzetta.answers'))"))"
}
echo "il registro on PostgreSQL 15 (Unix socket, this machine) against a bare table of its CSV:"
setup school 1
measure school "one school's database"
grid_ms() { # DATABASE: the server's time for the teacher's school year, in ms
    psql_ -d "$1" -U maestra -c "EXPLAIN (ANALYZE, TIMING OFF) SELECT * FROM quinzetta.grid(current_date - 130, current_date, NULL)" |
        sed -n 's/^Execution Time: \([0-9.]*\) ms/\1/p'
}
one=$(grid_ms school)
setup district "$schools"
measure district "a district's database, $schools schools"
many=$(grid_ms district)
echo "  the server's time for one school's year: $one ms alone, $many ms among $schools schools"

# add_game with the summary against without: rounds of 200 games of 20 answers, interleaved.
as_owner "$pg/createdb" -h "$dir" adding
psql_ -d adding -f "$top/data/school.sql" >/dev/null 2>&1
psql_ -d adding -c "CREATE ROLE \"aula-bench\" LOGIN IN ROLE quinzetta_machines" \
    -c "INSERT INTO quinzetta.machines (machine, seats) VALUES ('aula-bench', 1000)" >/dev/null 2>&1 || true
answers=$(python3 -c 'print("\\n".join("%d\\t%d\\t%d\\t1500\\t%s" % (2000 * (n + 1), n % 10, n % 4 != 0, str(5 * (n % 10)) if n % 4 else "1") for n in range(20)))')
round() { # ID-PREFIX: 200 games, in ms
    seq 200 | sed "s|.*|SELECT quinzetta.add_game('$1-&', 1000, 'pia', 'Pia', 'pia', extract(epoch FROM now())::bigint - 300, extract(epoch FROM now())::bigint, 'time-up', E'$answers');|" >"$dir/round.sql"
    start=$(date +%s%N)
    psql_ -d adding -U aula-bench -f "$dir/round.sql" >/dev/null
    echo $((($(date +%s%N) - start) / 1000000))
}
summarize=$(psql_ -d adding -c "SELECT prosrc FROM pg_proc WHERE proname = 'summarize_game'")
for i in $(seq "$runs"); do
    with=$(round "with-$i")
    psql_ -d adding -c "CREATE OR REPLACE FUNCTION quinzetta.summarize_game(p_machine text, p_game_id text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS \$\$ BEGIN END \$\$" >/dev/null
    without=$(round "without-$i")
    psql_ -d adding -c "CREATE OR REPLACE FUNCTION quinzetta.summarize_game(p_machine text, p_game_id text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS \$\$$summarize\$\$" >/dev/null
    echo "$with $without"
done >"$dir/adding.txt"
awk '{ printf "%.6f\n", $1 / $2 }' "$dir/adding.txt" | figure "add_game, with the summary / without:" 1.3
# The rounds without the summary left it short of their games: made whole before the bell.
psql_ -d adding -c "SELECT quinzetta.fill_summary()" >/dev/null
echo "    (ms for 200 games: with $(awk '{ print $1 }' "$dir/adding.txt" | median), without $(awk '{ print $2 }' "$dir/adding.txt" | median))"
# A district's bell: 3 000 games end within ten seconds, from 100 machines (a session each,
# 30 games each, as their keepers send them); every game kept once, the summary true, and the
# longest a machine waited for one game.
for m in $(seq 100); do
    psql_ -d adding -c "CREATE ROLE \"bell-$m\" LOGIN IN ROLE quinzetta_machines" >/dev/null
    seq 30 | sed "s|.*|SELECT clock_timestamp() AS t0 \\\\gset\nSELECT quinzetta.add_game('bell-&', 1000, 'pia$m', 'Pia $m', 'pia $m', extract(epoch FROM now())::bigint - 300, extract(epoch FROM now())::bigint, 'time-up', E'$answers');\nSELECT extract(epoch FROM clock_timestamp() - :'t0') * 1000;|" >"$dir/bell-$m.sql"
done
start=$(date +%s%N)
bells=""
for m in $(seq 100); do
    psql_ -d adding -U "bell-$m" -f "$dir/bell-$m.sql" >"$dir/bell-$m.out" 2>&1 &
    bells="$bells $!"
done
for bell in $bells; do wait "$bell" || true; done
took=$((($(date +%s%N) - start) / 1000000))
kept=$(psql_ -d adding -c "SELECT count(*) FROM quinzetta.games WHERE game_id LIKE 'bell-%'")
longest=$(cat "$dir"/bell-*.out | grep -E '^[0-9.]+$' | sort -g | tail -n 1)
echo "    a district's bell: 3000 games from 100 machines in $took ms, $kept kept, the summary's drift $(psql_ -d adding -c "SELECT quinzetta.summary_drift()"), the longest game's call $longest ms: $([ "$kept" = 3000 ] && [ "$took" -le 10000 ] && echo met || echo missed)"
