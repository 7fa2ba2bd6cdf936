#!/bin/sh
# SPDX-License-Identifier: MIT
# One record for a whole lab: a real PostgreSQL 15, started here by a user of its own in a
# scratch folder, on a Unix socket and on 127.0.0.1 with TLS from a scratch certificate
# authority; two keepers stand for two machines (folders and names of their own), one over
# the Unix socket with a password, one over TCP with verify-full TLS, and real games play on
# each. Twenty saves at once across both leave the best and a complete history; the server
# stopped during a game and killed during a save: true messages, and the kept save delivered
# once when it is back; a wrong password and a wrong authority: a clear message, and the game
# plays on. No password on a command line or in a log.
# Needs root. Usage: school.sh PROGRAM-A PROGRAM-B PROGRAM-C KEEPER PREFIX SCHEMA
set -eu
[ "$(id -u)" = 0 ] || { echo "needs root: skipped"; exit 77; }
pg=/usr/lib/postgresql/15/bin
[ -x "$pg/initdb" ] || { echo "no PostgreSQL 15: skipped"; exit 77; }
game_a=$1
game_b=$2
game_c=$3
keeper=$4
prefix=$5
schema=$6
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
dba=quinzetta-school-db
keeping=quinzetta-school-keeper
add_user "$dba"
add_user "$keeping"
forget() {
    status=$?
    [ ! -f "$prefix/db/data/postmaster.pid" ] ||
        runuser -u "$dba" -- "$pg/pg_ctl" -D "$prefix/db/data" -m immediate stop >/dev/null 2>&1 || true
    forget_users "$dba" "$keeping" || status=1
    [ "$status" = 0 ] && rm -rf "$prefix"
    exit "$status"
}
trap forget EXIT
rm -rf "$prefix"
mkdir -p "$prefix/db" "$prefix/tls" "$prefix/wrong" "$prefix/scripts"
cp "$here/lib.sh" "$here/atspi.py" "$here/keeperclient.py" "$here/schoolgame.sh" "$prefix/scripts/"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
secret_keeper=keeper-k3y-$$
secret_admin=admin-k3y-$$

# A certificate authority of the test's own, the server's certificate for localhost and
# 127.0.0.1, and a second authority that never signed it.
authority() { # FOLDER
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quinzetta test authority $(basename "$1")" \
        -keyout "$1/ca.key" -out "$1/ca.crt" 2>/dev/null
}
authority "$prefix/tls"
authority "$prefix/wrong"
openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout "$prefix/db/server.key" \
    -out "$prefix/tls/server.csr" 2>/dev/null
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >"$prefix/tls/names"
openssl x509 -req -in "$prefix/tls/server.csr" -CA "$prefix/tls/ca.crt" -CAkey "$prefix/tls/ca.key" \
    -CAcreateserial -days 2 -extfile "$prefix/tls/names" -out "$prefix/db/server.crt" 2>/dev/null
chmod -R a+rX "$prefix/tls" "$prefix/wrong" "$prefix/scripts"
chmod 0755 "$prefix"

# The server, as the README's set-up has it: the database, the roles, the schema.
chown -R "$dba" "$prefix/db"
chmod 0600 "$prefix/db/server.key"
as_dba() { runuser -u "$dba" -- "$@"; }
as_dba "$pg/initdb" -D "$prefix/db/data" -U "$dba" -A peer >"$prefix/db/initdb.log" 2>&1 ||
    fail "initdb: $(cat "$prefix/db/initdb.log")"
cat >"$prefix/db/data/pg_hba.conf" <<HBA
local   all        $dba               peer
local   quinzetta  quinzetta_keeper   scram-sha-256
local   quinzetta  quinzetta_admin    scram-sha-256
hostssl quinzetta  quinzetta_keeper   127.0.0.1/32  scram-sha-256
HBA
start_server() {
    as_dba "$pg/pg_ctl" -D "$prefix/db/data" -l "$prefix/db/server.log" -w -o \
        "-k $prefix/db -c listen_addresses=127.0.0.1 -p $port -c ssl=on -c ssl_cert_file=$prefix/db/server.crt -c ssl_key_file=$prefix/db/server.key" \
        start >/dev/null || fail "the server did not start: $(tail -n 5 "$prefix/db/server.log")"
}
stop_server() { # MODE
    as_dba "$pg/pg_ctl" -D "$prefix/db/data" -m "$1" -w stop >/dev/null
}
sql() { as_dba psql -X -q -t -A -h "$prefix/db" -p "$port" -d quinzetta -v ON_ERROR_STOP=1 -c "$1"; }
start_server
as_dba createdb -h "$prefix/db" -p "$port" quinzetta
as_dba psql -X -q -h "$prefix/db" -p "$port" -d quinzetta -f "$schema" >"$prefix/db/schema.log" 2>&1 ||
    fail "the schema: $(cat "$prefix/db/schema.log")"
as_dba psql -X -q -h "$prefix/db" -p "$port" -d quinzetta -f "$schema" >>"$prefix/db/schema.log" 2>&1 ||
    fail "the schema, applied again: $(cat "$prefix/db/schema.log")"
sql "ALTER ROLE quinzetta_keeper PASSWORD '$secret_keeper'; ALTER ROLE quinzetta_admin PASSWORD '$secret_admin'"

# Two machines: each keeper with its folder, its name and its socket, under a user of its own.
# Machine b is configured as the README sets a machine up: one line in keeper.conf, the
# password in keeper.pgpass beside it. The others are given their server on the command line,
# the password in a password file the connection string names.
machine() { # NAME
    mkdir -p "$prefix/$1/records" "$prefix/$1/run"
    printf '*:*:quinzetta:quinzetta_keeper:%s\n' "$secret_keeper" >"$prefix/$1/keeper.pgpass"
    chown -R "$keeping" "$prefix/$1"
    chmod 0700 "$prefix/$1/records"
    chmod 0600 "$prefix/$1/keeper.pgpass"
    chmod 0755 "$prefix/$1" "$prefix/$1/run"
}
start_keeper() { # NAME MACHINE [STORE]
    runuser -u "$keeping" -- env -i PATH="$PATH" PGPASSWORD=wrong PGHOST=/nonexistent \
        "$keeper" ${3:+--store "$3"} --records "$prefix/$1/records" --machine "$2" \
        --listen "$prefix/$1/run/keeper.socket" >>"$prefix/$1/keeper.log" 2>&1 &
    for _ in $(seq 50); do
        [ -S "$prefix/$1/run/keeper.socket" ] && return 0
        sleep 0.1
    done
    fail "keeper $1 did not listen: $(cat "$prefix/$1/keeper.log")"
}
stop_keeper() { # NAME
    pkill -f -u "$keeping" -- "--records $prefix/$1/records" || true
    for _ in $(seq 50); do
        pgrep -f -u "$keeping" -- "--records $prefix/$1/records" >/dev/null || break
        sleep 0.1
    done
    rm -f "$prefix/$1/run/keeper.socket"
}
over_socket="host=$prefix/db port=$port dbname=quinzetta user=quinzetta_keeper"
over_tls="host=localhost hostaddr=127.0.0.1 port=$port dbname=quinzetta user=quinzetta_keeper"
machine a
machine b
machine c
start_keeper a aula-1 "$over_socket passfile=$prefix/a/keeper.pgpass"
mkdir -p "$prefix/config"
echo "# the school's server" >"$prefix/config/keeper.conf"
echo "$over_tls sslrootcert=$prefix/tls/ca.crt" >>"$prefix/config/keeper.conf"
cp "$prefix/b/keeper.pgpass" "$prefix/config/keeper.pgpass"
chown "root:$keeping" "$prefix/config/keeper.conf"
chmod 0640 "$prefix/config/keeper.conf"
chown "$keeping:" "$prefix/config/keeper.pgpass"
chmod 0755 "$prefix/config"
start_keeper b aula-2

game() { # PROGRAM FOLDER NAME RIGHT TOLD
    sh "$prefix/scripts/schoolgame.sh" "$1" "$prefix/$2/game" "$3" "$4" "$5" >"$prefix/$2/said.txt" 2>&1 ||
        { cat "$prefix/$2/said.txt"; fail "the game on $2 failed"; }
}
said() { # FOLDER TEXT
    grep -qF "$2" "$prefix/$1/said.txt" || { cat "$prefix/$1/said.txt"; fail "machine $1 did not say: $2"; }
}
record() { sql "SELECT score || '|' || name FROM quinzetta.record"; }
client() { # FOLDER ARGUMENTS...
    where=$1
    shift
    python3 "$prefix/scripts/keeperclient.py" "$prefix/$where/run/keeper.socket" "$@"
}
# The save the machine kept while its server was away: delivered once the server is back, and
# read back by a later start.
delivered_once() { # FOLDER SCORE NAME
    ls "$prefix/$1/records/school" | grep -q '\.save$' || fail "machine $1 kept no save"
    start_server
    for _ in $(seq 150); do
        [ -z "$(ls "$prefix/$1/records/school" | grep '\.save$' || true)" ] && break
        sleep 0.1
    done
    [ -z "$(ls "$prefix/$1/records/school" | grep '\.save$' || true)" ] ||
        fail "machine $1 still keeps $(ls "$prefix/$1/records/school")"
    [ "$(record)" = "$2|$3" ] || fail "machine $1's kept save: $(record)"
    [ "$(sql "SELECT count(*) FROM quinzetta.history WHERE name = '$3'")" = 1 ] || fail "$3's save twice"
    client "$1" read | grep -q "problem 0 record $2|$3" || fail "a later start on $1 does not show the truth"
}

# Each machine's game saves into the one record, and sees the other's.
game "$game_a" a Pia 2 0
said a "Ok ho registrato il tuo record, C A M P I O N E"
[ "$(record)" = "2|Pia" ] || fail "the record after machine a's game: $(record)"
game "$game_b" b Ugo 3 0
said b "record: 2|Pia"
said b "Ok ho registrato il tuo record, C A M P I O N E"
[ "$(record)" = "3|Ugo" ] || fail "the record after machine b's game: $(record)"
[ "$(sql "SELECT machine FROM quinzetta.history ORDER BY number")" = "$(printf 'aula-1\naula-2')" ] ||
    fail "the history's machines: $(sql "SELECT machine FROM quinzetta.history")"

# The server stopped during a game: told at the start, the record known shown, the save kept
# and delivered once the server is back.
client a read | grep -q "problem 0 record 3|Ugo" || fail "machine a does not read the school's record"
stop_server fast
client a read | grep -q "problem 20 record 3|Ugo" || fail "machine a without its server: $(client a read)"
game "$game_a" a Bea 4 1
said a "Il record della scuola per ora non si raggiunge (il server della scuola"
said a "record: 3|Ugo"
said a "confrontato con il record della scuola appena il server risponderà"
delivered_once a 4 Bea

# The server killed during a save: a transaction holds the record, the game's save waits for
# it, the game is told its score is kept, the server dies mid-transaction and comes back.
sql "BEGIN; SELECT 1 FROM quinzetta.record FOR UPDATE; SELECT pg_sleep(60); COMMIT" >/dev/null 2>&1 &
sleep 1
game "$game_b" b Cora 5 0
said b "confrontato con il record della scuola appena il server risponderà"
stop_server immediate
delivered_once b 5 Cora

# Twenty games save at the same instant, ten on each machine: the best stands, with its name,
# and every save is in the history once.
scores=$(seq 6 25 | shuf)
i=0
for score in $scores; do
    where=a
    [ $((i % 2)) = 0 ] || where=b
    # Two users on each machine: no user holds more connections than a user may.
    as=root
    [ $((i % 4)) -lt 2 ] || as=$keeping
    runuser -u "$as" -- python3 "$prefix/scripts/keeperclient.py" "$prefix/$where/run/keeper.socket" \
        save "$score" "Gara$score" 10.5 >"$prefix/twenty-$score.txt" 2>&1 &
    i=$((i + 1))
done
for score in $scores; do
    for _ in $(seq 200); do
        [ -s "$prefix/twenty-$score.txt" ] && break
        sleep 0.1
    done
    grep -Eq "^outcome [01] problem 0$" "$prefix/twenty-$score.txt" ||
        fail "the save of $score: $(cat "$prefix/twenty-$score.txt")"
done
[ "$(record)" = "25|Gara25" ] || fail "twenty at once left $(record)"
[ "$(sql "SELECT count(DISTINCT save_id) FROM quinzetta.history WHERE name LIKE 'Gara%'")" = 20 ] ||
    fail "the history of the twenty: $(sql "SELECT name, outcome FROM quinzetta.history")"
[ "$(sql "SELECT count(*) FROM quinzetta.history WHERE name LIKE 'Gara%' GROUP BY machine")" = "$(printf '10\n10')" ] ||
    fail "the twenty's machines"
[ "$(sql "SELECT count(*) FROM quinzetta.history WHERE outcome = 'saved' AND score <= coalesce(before_score, 0)")" = 0 ] ||
    fail "a save replaced a record as good or better"

# The machines' role reads and saves, nothing else; the administrator's reads the history and
# undoes, with credentials of its own.
keeper_sql() {
    PGPASSWORD=$secret_keeper psql -X -q -t -A -h "$prefix/db" -p "$port" -d quinzetta -U quinzetta_keeper -c "$1" 2>&1
}
for forbidden in "DELETE FROM quinzetta.history" "UPDATE quinzetta.record SET score = 999" \
    "SELECT * FROM quinzetta.history" "SELECT * FROM quinzetta.undo(0)" "SELECT * FROM quinzetta.reset(0)"; do
    keeper_sql "$forbidden" | grep -q "permission denied" || fail "the machines' role may: $forbidden"
done
# Without the administrator's credentials, a school machine's commands refuse, and say why:
# its own record files are not the record.
for command in --history --undo --reset "--undo-user someone"; do
    code=0
    # shellcheck disable=SC2086 # the command and its argument
    "$keeper" $command >"$prefix/refused.txt" 2>&1 || code=$?
    [ "$code" = 1 ] && grep -q "admin.conf" "$prefix/refused.txt" ||
        fail "$command without admin.conf: exit $code, $(cat "$prefix/refused.txt")"
done
printf '*:*:quinzetta:quinzetta_admin:%s\n' "$secret_admin" >"$prefix/config/admin.pgpass"
chmod 0600 "$prefix/config/admin.pgpass"
(umask 077 && echo "host=$prefix/db port=$port dbname=quinzetta user=quinzetta_admin passfile=$prefix/config/admin.pgpass" \
    >"$prefix/config/admin.conf")
"$keeper" --history >"$prefix/history.txt" 2>&1 || fail "--history: $(cat "$prefix/history.txt")"
[ "$(wc -l <"$prefix/history.txt")" = 24 ] || fail "the history: $(cat "$prefix/history.txt")"
grep -q "salvato 25 punti, Gara25 .* computer aula-" "$prefix/history.txt" || fail "the history: $(cat "$prefix/history.txt")"
before=$(sql "SELECT before_score || '|' || before_name FROM quinzetta.history WHERE name = 'Gara25'")
"$keeper" --undo >"$prefix/undo.txt" 2>&1 || fail "--undo: $(cat "$prefix/undo.txt")"
grep -q "annullato il #" "$prefix/undo.txt" || fail "--undo said: $(cat "$prefix/undo.txt")"
[ "$(record)" = "$before" ] || fail "--undo left $(record), not $before"

# A machine's own record, from before the lab, moved into the school's.
printf '30\r\n' >"$prefix/a/records/tavrec5.txt"
printf 'Zoe\r\n' >"$prefix/a/records/ntavrec5.txt"
: >"$prefix/a/records/tavrec5.journal"
: >"$prefix/a/records/tavrec5.history"
"$keeper" --store "$over_socket passfile=$prefix/a/keeper.pgpass" --records "$prefix/a/records" \
    --machine aula-1 --import >"$prefix/import.txt" 2>&1 || fail "--import: $(cat "$prefix/import.txt")"
grep -q "Portato nel record della scuola: 30 punti, Zoe" "$prefix/import.txt" || fail "--import said: $(cat "$prefix/import.txt")"
[ "$(record)" = "30|Zoe" ] || fail "--import left $(record)"
[ "$(sql "SELECT kind || ' ' || machine FROM quinzetta.history WHERE name = 'Zoe'")" = "import aula-1" ] ||
    fail "the import is not in the history"
"$keeper" --history 1 | grep -q "importato dal computer, salvato 30 punti, Zoe" ||
    fail "the import is not shown as one: $("$keeper" --history 1)"
# Moved in again: not better, and said with both records, the school's first.
printf '12\r\n' >"$prefix/a/records/tavrec5.txt"
"$keeper" --store "$over_socket passfile=$prefix/a/keeper.pgpass" --records "$prefix/a/records" \
    --machine aula-1 --import >"$prefix/import.txt" 2>&1 || fail "--import: $(cat "$prefix/import.txt")"
grep -q "Non portato: il record della scuola, 30 punti, Zoe, è già uguale o più alto di quello di questo computer, 12 punti, Zoe" \
    "$prefix/import.txt" || fail "--import said: $(cat "$prefix/import.txt")"

# A machine with a wrong password, then one that trusts another authority: told clearly, and
# the game plays on.
printf '*:*:quinzetta:quinzetta_keeper:not-%s\n' "$secret_keeper" >"$prefix/c/keeper.pgpass"
start_keeper c aula-3 "$over_tls passfile=$prefix/c/keeper.pgpass sslrootcert=$prefix/tls/ca.crt"
game "$game_c" c Dario 0 1
said c "il server della scuola non accetta questo computer"
grep -q "password authentication failed" "$prefix/c/keeper.log" || fail "the keeper's log: $(cat "$prefix/c/keeper.log")"
stop_keeper c
printf '*:*:quinzetta:quinzetta_keeper:%s\n' "$secret_keeper" >"$prefix/c/keeper.pgpass"
start_keeper c aula-3 "$over_tls passfile=$prefix/c/keeper.pgpass sslrootcert=$prefix/wrong/ca.crt"
game "$game_c" c Dario 0 1
said c "il server della scuola non accetta questo computer"
grep -q "certificate verify failed" "$prefix/c/keeper.log" || fail "the keeper's log: $(cat "$prefix/c/keeper.log")"
stop_keeper c
# TCP without verify-full is not taken at all.
"$keeper" --store "$over_tls sslmode=require" --records "$prefix/c/records" --listen "$prefix/c/run/keeper.socket" \
    >"$prefix/c/plain.log" 2>&1 && fail "a keeper ran with sslmode=require"
grep -q "verify-full" "$prefix/c/plain.log" || fail "sslmode=require: $(cat "$prefix/c/plain.log")"

# No password anywhere it could be read: command lines, the keepers' logs, the games' logs.
for pid in $(pgrep -u "$keeping"); do
    tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q "k3y" && fail "a password on a command line"
done
grep -rl "k3y" "$prefix"/a "$prefix"/b "$prefix"/c --include='*.log' --include='*.txt' && fail "a password in a log"
# A save sent twice (its answer lost on the way, say) reaches the record once: the second is
# answered as the first was, and the history has it once.
twice="SELECT outcome || '|' || record_score FROM quinzetta.save('twice-1', 'aula-9', 'save', 700, 'Doppio', 1000, 305000)"
first=$(keeper_sql "$twice")
again=$(keeper_sql "$twice")
[ "$first" = "saved|700" ] && [ "$again" = "saved|700" ] || fail "a save sent twice: $first, then $again"
[ "$(sql "SELECT count(*) FROM quinzetta.history WHERE save_id = 'twice-1'")" = 1 ] ||
    fail "a save sent twice is in the history $(sql "SELECT count(*) FROM quinzetta.history WHERE save_id = 'twice-1'") times"
echo "school's record: ok"
