#!/bin/sh
# SPDX-License-Identifier: MIT
# One record for a whole lab: a real PostgreSQL 15, started here by a user of its own in a
# scratch folder, on a Unix socket and on 127.0.0.1 with TLS from a scratch certificate
# authority, and set up, with a login for each machine, by the README's own blocks; two
# keepers stand for two machines (folders and logins of their own), one over the Unix socket
# with a password, one over TCP with verify-full TLS, and real games play on each. Twenty
# saves at once across both leave the best; the server stopped during a game and killed
# during a save: true messages, and the kept save delivered once when it is back; a wrong
# password and a wrong authority: a clear message, and the game plays on. One machine's
# password cannot save as another, end its sessions or fill the history, and while it holds
# the record the other's save is kept until it is shut out. No password on a command line or
# in a log.
# The summary il registro reads is what a recount from the answers gives, after games, a
# forgetting and --forget-before; a district's teacher reads her school's machines only; a
# database of the previous version is brought up to this one, its summary filled once.
# Needs root. Usage: school.sh PROGRAM-A PROGRAM-B PROGRAM-C KEEPER PREFIX SCHEMA README
#                              REGISTRO PREVIOUS-SCHEMA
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
readme=$7
registro=$8
previous=$9
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
dba=$(test_user school-db)
keeping=$(test_user school-keeper)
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
mkdir -p "$prefix/db" "$prefix/tls" "$prefix/wrong" "$prefix/scripts" "$prefix/bin"
cp "$here/lib.sh" "$here/atspi.py" "$here/keeperclient.py" "$here/schoolgame.sh" "$here/registroread.sh" \
    "$prefix/scripts/"
# The schema, where the server's user reads it: the checkout may be in a home only its owner
# enters (root's, 0700).
cp "$schema" "$prefix/scripts/school.sql"
cp "$previous" "$prefix/scripts/previous.sql"
schema="$prefix/scripts/school.sql"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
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

# The server, set up with the README's own blocks, run as they are written there: the
# commands that reach the machine's own PostgreSQL (su postgres) reach the test's, the
# paths and names the README gives as examples are the test's.
chown -R "$dba" "$prefix/db"
chmod 0600 "$prefix/db/server.key"
as_dba() { runuser -u "$dba" -- "$@"; }
as_dba "$pg/initdb" -D "$prefix/db/data" -U "$dba" -A peer >"$prefix/db/initdb.log" 2>&1 ||
    fail "initdb: $(cat "$prefix/db/initdb.log")"
cat >"$prefix/db/data/pg_hba.conf" <<HBA
local   all        $dba                 peer
local   quinzetta  +quinzetta_machines  scram-sha-256
local   quinzetta  quinzetta_admin      scram-sha-256
hostssl quinzetta  +quinzetta_machines  127.0.0.1/32  scram-sha-256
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
cat >"$prefix/bin/su" <<SU
#!/bin/sh
[ "\$1" = postgres ] && [ "\$2" = -c ] || { echo "su \$*: not the README's" >&2; exit 2; }
exec runuser -u "$dba" -- env PGHOST="$prefix/db" PGPORT="$port" PGDATABASE=postgres sh -c "\$3"
SU
printf '#!/bin/sh\n' >"$prefix/bin/apt-get"
chmod 0755 "$prefix/bin/su" "$prefix/bin/apt-get"
# The block of the README that starts with the comment TITLE, with each of the README's
# examples (WORDS, a sed script) made the test's.
readme_block() { # TITLE WORDS
    awk -v title="# $1" '
        /^```/ { if (inside) exit; fence = 1; next }
        fence && $0 == title { inside = 1 }
        { fence = 0 }
        inside { print }' "$readme" | sed -e "s|/path/to/school.sql|$schema|g" \
        -e "s|/etc/quinzetta|$prefix/config|g" -e "s|:5432:|:*:|g" -e "s|port=5432|port=$port|g" \
        -e "s|records.school.lan|localhost|g" -e "s|_quinzetta|$keeping|g" -e "$2" >"$prefix/block.sh"
    [ -s "$prefix/block.sh" ] || fail "the README has no block \"$1\""
}
# Runs the README's block TITLE with WORDS, answering its questions from standard input as an
# administrator would type them (no terminal: psql and createuser then read them there).
run_block() { # TITLE WORDS
    readme_block "$1" "$2"
    PATH="$prefix/bin:$PATH" setsid -w sh -eu "$prefix/block.sh" >"$prefix/block.log" 2>&1 ||
        fail "the README's \"$1\": $(cat "$prefix/block.sh" "$prefix/block.log")"
}
start_server
printf '%s\n%s\n' "$secret_admin" "$secret_admin" |
    run_block "the server: PostgreSQL, the database, the schema and the administrator's password" ""
as_dba psql -X -q -h "$prefix/db" -p "$port" -d quinzetta -f "$schema" >>"$prefix/db/schema.log" 2>&1 ||
    fail "the schema, applied again: $(cat "$prefix/db/schema.log")"
secret() { echo "machine-$1-k3y-$$"; } # NAME
for name in aula-1 aula-2 aula-3; do
    printf '%s\n%s\n' "$(secret "$name")" "$(secret "$name")" |
        run_block "a machine's login, with a password" "s/^machine=aula-1\$/machine=$name/"
done
[ "$(sql "SELECT string_agg(rolname || ' ' || rolconnlimit, ',' ORDER BY rolname) FROM pg_roles WHERE pg_has_role(oid, 'quinzetta_machines', 'MEMBER') AND rolname LIKE 'aula-%'")" = "aula-1 3,aula-2 3,aula-3 3" ] ||
    fail "the machines' logins: $(sql "SELECT rolname, rolconnlimit FROM pg_roles")"

# Two machines: each keeper with its folder, its login and its socket, under a user of its
# own. Machine b is configured with the README's block: one line in keeper.d/school.conf, the
# password in keeper.pgpass beside it. The others are given their server on the command line,
# the password in a password file the connection string names.
machine() { # NAME LOGIN
    mkdir -p "$prefix/$1/records/partite" "$prefix/$1/run"
    printf '*:*:quinzetta:%s:%s\n' "$2" "$(secret "$2")" >"$prefix/$1/keeper.pgpass"
    chown -R "$keeping" "$prefix/$1"
    chmod 0700 "$prefix/$1/records" "$prefix/$1/records/partite"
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
over_socket="host=$prefix/db port=$port dbname=quinzetta"
over_tls="host=localhost hostaddr=127.0.0.1 port=$port dbname=quinzetta"
machine a aula-1
machine b aula-2
machine c aula-3
mkdir -p "$prefix/config"
# The school keeps the games played, once its administrator has said so.
printf '# the families have been told\nkeep = yes\n' >"$prefix/config/partite.conf"
chmod 0644 "$prefix/config/partite.conf"
start_keeper a aula-1 "$over_socket user=aula-1 passfile=$prefix/a/keeper.pgpass"
mkdir -p "$prefix/config/keeper.d"
echo "# the package's own, which says nothing" >"$prefix/config/keeper.conf"
cp "$prefix/tls/ca.crt" "$prefix/config/school-ca.crt"
chmod 0755 "$prefix/config" "$prefix/config/keeper.d"
run_block "a machine's server, login and password" "s/aula-1/aula-2/g; s/PASSWORD/$(secret aula-2)/"
chmod 0640 "$prefix/config/keeper.d/school.conf"
# One line in all the files: a second, in the package's file, is refused with its place.
echo "$over_socket user=aula-2" >>"$prefix/config/keeper.conf"
"$keeper" --records "$prefix/b/records" --listen "$prefix/b/run/keeper.socket" >"$prefix/b/two.log" 2>&1 &&
    fail "a keeper started with two servers"
grep -q "keeper.d/school.conf, line 1: a second connection string" "$prefix/b/two.log" ||
    fail "two servers: $(cat "$prefix/b/two.log")"
echo "# the package's own, which says nothing" >"$prefix/config/keeper.conf"
start_keeper b aula-2
grep -q "the record is the school's (host=localhost .*user=aula-2" "$prefix/b/keeper.log" ||
    fail "the start-up log: $(cat "$prefix/b/keeper.log")"

game() { # PROGRAM FOLDER NAME RIGHT TOLD [END]
    sh "$prefix/scripts/schoolgame.sh" "$1" "$prefix/$2/game" "$3" "$4" "$5" ${6:-} >"$prefix/$2/said.txt" 2>&1 ||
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
# Both games went to the school once they ended, each answer with its n and its time, and
# are no longer kept on the machines.
games_kept() { sql "SELECT string_agg(g.machine || ' ' || g.name || ' ' || g.how || ' ' || (SELECT count(*) FROM quinzetta.answers a WHERE a.machine = g.machine AND a.game_id = g.game_id AND a.is_right AND a.answer_ms > 0), ',' ORDER BY g.started) FROM quinzetta.games g"; }
for _ in $(seq 100); do
    [ "$(games_kept)" = "aula-1 Pia exit 2,aula-2 Ugo exit 3" ] && break
    sleep 0.1
done
[ "$(games_kept)" = "aula-1 Pia exit 2,aula-2 Ugo exit 3" ] || fail "the games kept: $(games_kept)"
for where in a b; do
    [ ! -s "$prefix/$where/records/partite/partite.log" ] ||
        fail "machine $where still keeps $(cat "$prefix/$where/records/partite/partite.log")"
done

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

# Every answer of a game is kept whatever becomes of the game: killed while its save waits
# for a held record (its save delivered later), killed mid-game, its window closed.
sql "BEGIN; SELECT 1 FROM quinzetta.record FOR UPDATE; SELECT pg_sleep(90); COMMIT" >/dev/null 2>&1 &
holder=$!
sleep 1
game "$game_a" a Lia 6 0 saving
for _ in $(seq 50); do
    grep -q "lock timeout" "$prefix/a/keeper.log" && break
    sleep 0.1
done
grep -q "lock timeout" "$prefix/a/keeper.log" || fail "Lia's save did not wait: $(cat "$prefix/a/keeper.log")"
game "$game_b" b Teo 2 0 killed
game "$game_b" b Eva 1 0 closed
sql "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE query LIKE '%pg_sleep(90)%' AND pid <> pg_backend_pid()" >/dev/null
wait "$holder" || true
answers_of() { # NAME: how it ended, then each answer as n:right:typed, with a time each
    sql "SELECT g.how || ' ' || g.right_answers || ' ' || string_agg(a.factor || ':' || a.is_right || ':' || a.typed, ' ' ORDER BY a.seq) || ' ' || bool_and(a.answer_ms > 0) FROM quinzetta.games g JOIN quinzetta.answers a USING (machine, game_id) WHERE g.name = '$1' GROUP BY g.how, g.right_answers"
}
kept_as() { # NAME HOW RIGHT
    for _ in $(seq 150); do
        answers_of "$1" | grep -Eq "^$2 $3( [0-9]:true:[0-9]+){$3} true$" && return 0
        sleep 0.1
    done
    fail "$1's game at the school: $(answers_of "$1")"
}
kept_as Lia exit 6
kept_as Teo gone 2
kept_as Eva closed 1
for _ in $(seq 150); do
    [ "$(record)" = "6|Lia" ] && break
    sleep 0.1
done
[ "$(record)" = "6|Lia" ] || fail "the save of the game killed while it waited: $(record)"

# Twenty games save at the same instant, ten on each machine (given seats for them, with the
# README's block): the best stands, with its name; the history has each save that beat the
# record once, and the rest are counted or went with their user's better one.
for name in aula-1 aula-2; do
    run_block "a machine's seats" "1i machine=$name"
done
[ "$(sql "SELECT string_agg(machine || ' ' || seats, ',' ORDER BY machine) FROM quinzetta.machines")" = "aula-1 30,aula-2 30" ] ||
    fail "the seats: $(sql "SELECT * FROM quinzetta.machines")"
counted() { sql "SELECT coalesce(sum(saves), 0) FROM quinzetta.counts"; }
counted_before=$(counted)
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
written=$(sql "SELECT count(DISTINCT save_id) FROM quinzetta.history WHERE name LIKE 'Gara%'")
# A user's save that waits while their better one is being sent goes with it (a machine keeps
# one save a user): each of the four users' best reaches the server, and none twice.
sent=$((written + $(counted) - counted_before))
[ "$sent" -ge 4 ] && [ "$sent" -le 20 ] ||
    fail "the twenty: $written in the history, $(($(counted) - counted_before)) counted"
[ "$(sql "SELECT count(*) FROM quinzetta.history WHERE outcome <> 'saved' OR login IS NULL")" = 0 ] ||
    fail "the history holds saves that changed nothing, or no login: $(sql "SELECT * FROM quinzetta.history")"
[ "$(sql "SELECT count(*) FROM quinzetta.history WHERE outcome = 'saved' AND score <= coalesce(before_score, 0)")" = 0 ] ||
    fail "a save replaced a record as good or better"

# A machine's login reads and saves, nothing else, and only as itself: a raw client with
# machine a's password cannot save as machine b (the save takes no machine), see what the
# history holds, or end machine b's sessions.
as_machine() { # LOGIN SQL
    PGPASSWORD=$(secret "$1") psql -X -q -t -A -h "$prefix/db" -p "$port" -d quinzetta -U "$1" -c "$2" 2>&1
}
for forbidden in "DELETE FROM quinzetta.history" "UPDATE quinzetta.record SET score = 999" \
    "SELECT * FROM quinzetta.history" "SELECT * FROM quinzetta.counts" \
    "SELECT * FROM quinzetta.games" "DELETE FROM quinzetta.answers" \
    "UPDATE quinzetta.machines SET seats = 1000" "SELECT * FROM quinzetta.undo(0)" \
    "SELECT * FROM quinzetta.reset(0)"; do
    as_machine aula-1 "$forbidden" | grep -q "permission denied" || fail "a machine's login may: $forbidden"
done
as_machine aula-1 "SELECT quinzetta.save('x', 'aula-2', 'save', 700, 'Mallory', 1002, 305000)" |
    grep -q "does not exist" || fail "a machine names the machine of its save"
as_machine aula-1 "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'aula-2'" |
    grep -q "must be a member of the role" || fail "machine a ends machine b's sessions"
client b read | grep -q "problem 0 record 25|Gara25" || fail "machine b after machine a's try: $(client b read)"
# A machine's password in a program of its own: a game's answers as no game sends them are
# refused and counted; the same game told honestly is kept.
now=$(date +%s)
add_game() { # ID ANSWER-LINE [STARTED ENDED]
    as_machine aula-1 "SELECT quinzetta.add_game('$1', 1000, 'pia', 'Pia', 'pia', ${3:-$now - 60}, ${4:-$now}, 'exit', E'$2')"
}
refusals=$(sql "SELECT coalesce(sum(saves), 0) FROM quinzetta.counts WHERE machine = 'aula-1' AND outcome = 'game refused'")
for invented in "1\\t3\\t1\\t800\\t16" "1\\t3\\t0\\t800\\t15" "1\\t0\\t0\\t800\\t" \
    "1\\t3\\t0\\t800\\t1a" "1\\t3\\t0\\t800\\t12345" "2000\\t3\\t1\\t2147483647\\t15"; do
    [ "$(add_game "invented-$refusals-$(echo "$invented" | md5sum | cut -c1-8)" "$invented")" = "game refused" ] ||
        fail "an invented answer kept: $invented"
done
# Nor a game no child could play: an answer 33 minutes in, a game longer than its clock, one
# begun in 1970 or a year ahead.
for invented in "2000000\\t3\\t1\\t800\\t15||" "2000\\t3\\t1\\t800\\t15|$((now - 400))|$now" \
    "2000\\t3\\t1\\t800\\t15|0|4102444800" "2000\\t3\\t1\\t800\\t15|$((now + 31536000))|$((now + 31536100))"; do
    line=${invented%%|*}
    times=${invented#*|}
    [ "$(add_game "impossible-$(echo "$invented" | md5sum | cut -c1-8)" "$line" ${times%%|*} ${times#*|})" = "game refused" ] ||
        fail "an impossible game kept: $invented"
done
[ "$(sql "SELECT sum(saves) FROM quinzetta.counts WHERE machine = 'aula-1' AND outcome = 'game refused'")" = $((refusals + 10)) ] ||
    fail "the invented answers and impossible games were not counted"
[ "$(add_game honest-$$ "2000\\t3\\t1\\t7000\\t0015\\n2040\\t0\\t1\\t30\\t")" = kept ] &&
    [ "$(sql "SELECT right_answers FROM quinzetta.games WHERE game_id = 'honest-$$'")" = 2 ] ||
    fail "an honest game refused: $(add_game honest-again-$$ "2000\\t3\\t1\\t7000\\t0015")"
sql "DELETE FROM quinzetta.games WHERE game_id = 'honest-$$'; SELECT quinzetta.fill_summary()" >/dev/null
# The summary il registro reads holds what the answers do.
true_summary() { # WHEN
    [ "$(sql "SELECT quinzetta.summary_drift()")" = 0 ] && [ "$(sql "SELECT count(*) FROM quinzetta.fact_days")" -gt 0 ] ||
        fail "the summary $1 is not the answers' recount: $(sql "SELECT quinzetta.summary_drift()")"
}
true_summary "after the games"

# Machine a's login holds the record in an open transaction: machine b's save waits a little,
# is kept, and goes in once the README's block has shut machine a out.
PGPASSWORD=$(secret aula-1) psql -X -q -h "$prefix/db" -p "$port" -d quinzetta -U aula-1 \
    -c "BEGIN" -c "SELECT quinzetta.save('hold-1', 'save', 1, 'Mallory', 1002, 'mallory', 305000, NULL)" \
    -c "SELECT pg_sleep(120)" >/dev/null 2>&1 &
for _ in $(seq 50); do
    [ "$(sql "SELECT count(*) FROM pg_locks l JOIN pg_stat_activity a USING (pid) WHERE a.usename = 'aula-1' AND l.relation = 'quinzetta.record'::regclass")" != 0 ] && break
    sleep 0.1
done
game "$game_b" b Ivo 26 0
said b "confrontato con il record della scuola appena il server risponderà"
ls "$prefix/b/records/school" | grep -q '\.save$' || fail "machine b kept no save while the record was held"
# The save gave up waiting for the record, and will be offered again: machine b's keeper is
# not stuck behind the holder.
for _ in $(seq 50); do
    grep -q "lock timeout" "$prefix/b/keeper.log" && break
    sleep 0.1
done
grep -q "lock timeout" "$prefix/b/keeper.log" || fail "machine b's save waits for the holder: $(cat "$prefix/b/keeper.log")"
run_block "a machine shut out" "1i machine=aula-1"
for _ in $(seq 150); do
    [ "$(record)" = "26|Ivo" ] && break
    sleep 0.1
done
[ "$(record)" = "26|Ivo" ] || fail "machine b's kept save after machine a was shut out: $(record)"
for _ in $(seq 100); do
    [ "$(sql "SELECT count(*) FROM quinzetta.games WHERE name = 'Ivo'")" = 1 ] && break
    sleep 0.1
done
[ "$(sql "SELECT how || ' ' || right_answers FROM quinzetta.games WHERE name = 'Ivo'")" = "exit 26" ] ||
    fail "Ivo's game: $(sql "SELECT * FROM quinzetta.games WHERE name = 'Ivo'")"
as_machine aula-1 "SELECT 1" | grep -q "not permitted to log in" || fail "machine a still logs in"
sql "ALTER ROLE \"aula-1\" LOGIN"

# Without the administrator's credentials, a school machine's commands refuse, and say why:
# its own record files are not the record.
for command in --history --undo --reset "--undo-user someone" --games "--forget Ivo" \
    "--forget Ivo --dry-run" "--forget-before 2100-01-01" "--forget-before 2100-01-01 --dry-run"; do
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
[ "$(grep -c '^#' "$prefix/history.txt")" = "$(sql "SELECT count(*) FROM quinzetta.history")" ] ||
    fail "the history: $(cat "$prefix/history.txt")"
grep -q "salvato 26 punti, Ivo  utente [0-9]* ([^)]*), .* computer aula-2" "$prefix/history.txt" ||
    fail "the history: $(cat "$prefix/history.txt")"
grep -q "computer aula-1: [0-9]* non migliori" "$prefix/history.txt" ||
    fail "the history's counts: $(cat "$prefix/history.txt")"
before=$(sql "SELECT before_score || '|' || before_name FROM quinzetta.history WHERE name = 'Ivo'")
"$keeper" --undo >"$prefix/undo.txt" 2>&1 || fail "--undo: $(cat "$prefix/undo.txt")"
grep -q "annullato il #.*computer aula-2" "$prefix/undo.txt" || fail "--undo said: $(cat "$prefix/undo.txt")"
[ "$(record)" = "$before" ] || fail "--undo left $(record), not $before"

# A machine's own record, from before the lab, moved into the school's.
printf '30\r\n' >"$prefix/a/records/tavrec5.txt"
printf 'Zoe\r\n' >"$prefix/a/records/ntavrec5.txt"
: >"$prefix/a/records/tavrec5.journal"
: >"$prefix/a/records/tavrec5.history"
import_a() {
    "$keeper" --store "$over_socket user=aula-1 passfile=$prefix/a/keeper.pgpass" --records "$prefix/a/records" \
        --machine aula-1 --import >"$prefix/import.txt" 2>&1 || fail "--import: $(cat "$prefix/import.txt")"
}
import_a
grep -q "Portato nel record della scuola: 30 punti, Zoe" "$prefix/import.txt" || fail "--import said: $(cat "$prefix/import.txt")"
[ "$(record)" = "30|Zoe" ] || fail "--import left $(record)"
[ "$(sql "SELECT kind || ' ' || machine FROM quinzetta.history WHERE name = 'Zoe'")" = "import aula-1" ] ||
    fail "the import is not in the history"
"$keeper" --history 1 | grep -q "importato dal computer, salvato 30 punti, Zoe" ||
    fail "the import is not shown as one: $("$keeper" --history 1)"
# Moved in again: not better, and said with both records, the school's first.
printf '12\r\n' >"$prefix/a/records/tavrec5.txt"
import_a
grep -q "Non portato: il record della scuola, 30 punti, Zoe, è già uguale o più alto di quello di questo computer, 12 punti, Zoe" \
    "$prefix/import.txt" || fail "--import said: $(cat "$prefix/import.txt")"

# A machine with a wrong password, then one that trusts another authority: told clearly, and
# the game plays on.
printf '*:*:quinzetta:aula-3:not-%s\n' "$(secret aula-3)" >"$prefix/c/keeper.pgpass"
start_keeper c aula-3 "$over_tls user=aula-3 passfile=$prefix/c/keeper.pgpass sslrootcert=$prefix/tls/ca.crt"
game "$game_c" c Dario 0 1
said c "il server della scuola non accetta questo computer"
grep -q "password authentication failed" "$prefix/c/keeper.log" || fail "the keeper's log: $(cat "$prefix/c/keeper.log")"
stop_keeper c
printf '*:*:quinzetta:aula-3:%s\n' "$(secret aula-3)" >"$prefix/c/keeper.pgpass"
start_keeper c aula-3 "$over_tls user=aula-3 passfile=$prefix/c/keeper.pgpass sslrootcert=$prefix/wrong/ca.crt"
game "$game_c" c Dario 0 1
said c "il server della scuola non accetta questo computer"
grep -q "certificate verify failed" "$prefix/c/keeper.log" || fail "the keeper's log: $(cat "$prefix/c/keeper.log")"
stop_keeper c
# TCP without verify-full is not taken at all.
"$keeper" --store "$over_tls user=aula-3 sslmode=require" --records "$prefix/c/records" --listen "$prefix/c/run/keeper.socket" \
    >"$prefix/c/plain.log" 2>&1 && fail "a keeper ran with sslmode=require"
grep -q "verify-full" "$prefix/c/plain.log" || fail "sslmode=require: $(cat "$prefix/c/plain.log")"

# No password anywhere it could be read: command lines, the keepers' logs, the games' logs.
for pid in $(pgrep -u "$keeping"); do
    tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q "k3y" && fail "a password on a command line"
done
grep -rl "k3y" "$prefix"/a "$prefix"/b "$prefix"/c --include='*.log' --include='*.txt' && fail "a password in a log"
# A save sent twice (its answer lost on the way, say) reaches the record once: the second is
# answered as the first was, and the history has it once, with its machine and when it was
# played, long before it was delivered.
twice="SELECT outcome || '|' || record_score FROM quinzetta.save('twice-1', 'save', 700, 'Doppio', 1000, 'mallory', 305000, 1700000000)"
first=$(as_machine aula-1 "$twice")
again=$(as_machine aula-1 "$twice")
[ "$first" = "saved|700" ] && [ "$again" = "saved|700" ] || fail "a save sent twice: $first, then $again"
[ "$(sql "SELECT count(*) || ' ' || min(machine) FROM quinzetta.history WHERE save_id = 'twice-1'")" = "1 aula-1" ] ||
    fail "a save sent twice is in the history: $(sql "SELECT * FROM quinzetta.history WHERE save_id = 'twice-1'")"
"$keeper" --history 1 | grep -q "salvato 700 punti, Doppio  utente 1000 (mallory), .*computer aula-1  giocata il 2023-11-1" ||
    fail "the late save: $("$keeper" --history 1)"
# One user's run undone on the school: refused for another user whose saves are older, taken
# back for theirs, on their machine.
code=0
"$keeper" --undo-user "$(sql "SELECT login FROM quinzetta.history WHERE name = 'Gara25'")" >"$prefix/undo.txt" 2>&1 || code=$?
[ "$code" = 1 ] && grep -q "altri hanno salvato" "$prefix/undo.txt" || fail "--undo-user of an older run: exit $code, $(cat "$prefix/undo.txt")"
"$keeper" --undo-user mallory@aula-2 | grep -q "Non c'è nessun salvataggio di mallory@aula-2" ||
    fail "--undo-user on another machine undid something"
"$keeper" --undo-user mallory@aula-1 >"$prefix/undo.txt" 2>&1 || fail "--undo-user: $(cat "$prefix/undo.txt")"
grep -q "annullato il #.*computer aula-1" "$prefix/undo.txt" || fail "--undo-user said: $(cat "$prefix/undo.txt")"
[ "$(record)" = "30|Zoe" ] || fail "--undo-user left $(record)"
# A flood of saves that change nothing, from one machine's login: counted, not one history
# line, and past the machine's seats refused.
lines=$(sql "SELECT count(*) FROM quinzetta.history")
counted_before=$(counted)
seq 100000 | sed "s/.*/SELECT (quinzetta.save('flood-&', 'save', 1, 'Mallory', 1002, 'mallory', 305000, NULL)).outcome;/" |
    PGPASSWORD=$(secret aula-1) psql -X -q -t -A -h "$prefix/db" -p "$port" -d quinzetta -U aula-1 \
        >"$prefix/flood.txt" 2>&1
[ "$(grep -c "too many" "$prefix/flood.txt")" -gt 99000 ] ||
    fail "a flood was not refused: $(sort "$prefix/flood.txt" | uniq -c)"
[ "$(sql "SELECT count(*) FROM quinzetta.history")" = "$lines" ] || fail "a flood added history lines"
[ "$(($(counted) - counted_before))" = 100000 ] || fail "a flood counted $(($(counted) - counted_before))"
"$keeper" --history | grep -q "computer aula-1: .*[0-9]* oltre il limite" ||
    fail "the history's counts: $("$keeper" --history | tail -n 3)"

# A teacher, with a login of their own from the README's block, reads the games and nothing
# else; the administrator forgets a child everywhere the school keeps them: their game, and
# their name in the history (their save, and the undo that took it back).
secret_teacher=teacher-k3y-$$
printf '%s\n%s\n' "$secret_teacher" "$secret_teacher" | run_block "a teacher's login" ""
printf 'local quinzetta +quinzetta_teachers scram-sha-256\n' >>"$prefix/db/data/pg_hba.conf"
as_dba "$pg/pg_ctl" -D "$prefix/db/data" reload >/dev/null
sleep 1
teacher_sql() {
    PGPASSWORD=$secret_teacher psql -X -q -t -A -h "$prefix/db" -p "$port" -d quinzetta -U maestra -c "$1" 2>&1
}
[ "$(teacher_sql "SELECT count(*) FROM quinzetta.readable_games WHERE name = 'Ivo'")" = 1 ] || fail "a teacher cannot read the games"
for forbidden in "SELECT * FROM quinzetta.history" "DELETE FROM quinzetta.games" "SELECT * FROM quinzetta.games" \
    "SELECT * FROM quinzetta.fact_days" "SELECT quinzetta.forget_child('ivo')" \
    "SELECT quinzetta.add_game('t', 1, 't', 'T', 't', 1, 2, 'exit', '')"; do
    teacher_sql "$forbidden" | grep -q "permission denied" || fail "a teacher may: $forbidden"
done
printf '*:*:quinzetta:maestra:%s\n' "$secret_teacher" >"$prefix/teacher.pgpass"
chmod 0600 "$prefix/teacher.pgpass"
"$keeper" --store "host=$prefix/db port=$port dbname=quinzetta user=maestra passfile=$prefix/teacher.pgpass" \
    --games --name ivo >"$prefix/games.csv" 2>&1 || fail "a teacher's --games: $(cat "$prefix/games.csv")"
[ "$(grep -c "^[^,]*,aula-2,.*,Esci,.*,Ivo,26,0,26,5 x [0-9],sì," "$prefix/games.csv")" = 26 ] ||
    fail "Ivo's game in CSV: $(cat "$prefix/games.csv")"
# The teacher's registro reads the school's server with the teacher's own credentials (a line
# and a password file in the teacher's folder): Ivo's row holds his 26 answers, and the page
# of the child first in the grid their game; the machines are there to choose from; the
# teacher cannot forget a child.
mkdir -p "$prefix/teacher/.config/quinzetta"
echo "host=$prefix/db port=$port dbname=quinzetta user=maestra" >"$prefix/teacher/.config/quinzetta/registro.conf"
cp "$prefix/teacher.pgpass" "$prefix/teacher/.config/quinzetta/registro.pgpass"
env -i PATH="$PATH" HOME="$prefix/teacher" sh "$prefix/scripts/registroread.sh" "$registro" \
    "$prefix/teacher/registro" "child forget" >"$prefix/teacher.txt" 2>&1 || { cat "$prefix/teacher.txt"; fail "the teacher's registro"; }
asked=$(sed '/^forgotten:/q' "$prefix/teacher.txt" | grep "^Ivo" | grep -o "su [0-9]*" | awk '{ n += $2 } END { print n + 0 }')
[ "$asked" = 26 ] || { cat "$prefix/teacher.txt"; fail "Ivo's row in the teacher's registro"; }
grep -q "^5 per 0 | 5 per 1 | .* | 5 per 9$" "$prefix/teacher.txt" && grep -q "^Tutta la classe: " "$prefix/teacher.txt" ||
    { cat "$prefix/teacher.txt"; fail "the teacher's grid"; }
# The first row is Bea's, who missed an answer: her page.
sed -n '/^child:/,/^forgotten:/p' "$prefix/teacher.txt" | grep -q "label | Bea (root): 1 partita nel periodo" ||
    { cat "$prefix/teacher.txt"; fail "Bea's page in the teacher's registro"; }
grep -q "label | Computer:" "$prefix/teacher.txt" && grep -q "combo box | Tutti" "$prefix/teacher.txt" || { cat "$prefix/teacher.txt"; fail "no machine to choose"; }
sed -n '/^forgotten:/,$p' "$prefix/teacher.txt" | grep -q "non sono state dimenticate" &&
    [ "$(sql "SELECT count(*) FROM quinzetta.games WHERE name = 'Ivo'")" = 1 ] ||
    { cat "$prefix/teacher.txt"; fail "a teacher forgot a child"; }
# A district: the administrator puts aula-1 and the teacher in one school, aula-2 in another;
# the teacher then reads aula-1's games only, and il registro offers only aula-1.
sql "INSERT INTO quinzetta.teachers VALUES ('maestra', 'Rodari'); UPDATE quinzetta.machines SET school = 'Rodari' WHERE machine = 'aula-1'; UPDATE quinzetta.machines SET school = 'Collodi' WHERE machine = 'aula-2'" >/dev/null
[ "$(teacher_sql "SELECT string_agg(DISTINCT machine, ',') FROM quinzetta.readable_games")" = aula-1 ] &&
    [ "$(teacher_sql "SELECT string_agg(m, ',') FROM quinzetta.game_machines() AS m")" = aula-1 ] &&
    [ "$(teacher_sql "SELECT count(*) FROM quinzetta.grid('2000-01-01', '2100-01-01', NULL) WHERE folded_name = 'ivo'")" = 0 ] &&
    [ "$(teacher_sql "SELECT count(*) FROM quinzetta.grid('2000-01-01', '2100-01-01', NULL) WHERE folded_name = 'pia'")" -gt 0 ] &&
    [ "$(teacher_sql "SELECT count(*) FROM quinzetta.child_games('ivo', '2000-01-01', '2100-01-01', 'aula-2')")" = 0 ] ||
    fail "a district's teacher reads another school: $(teacher_sql "SELECT machine, name FROM quinzetta.readable_games")"
sql "DELETE FROM quinzetta.teachers; UPDATE quinzetta.machines SET school = NULL" >/dev/null
# A dry run lists what it would forget, each game with its day, name, login, machine and
# answers, and changes nothing; every command says first, on standard error, what it acts on.
kept() {
    sql "SELECT (SELECT count(*) FROM quinzetta.games) || '/' || (SELECT count(*) FROM quinzetta.answers) || '/' ||
         (SELECT md5(coalesce(string_agg(number || ':' || coalesce(name, '') || ':' || coalesce(before_name, ''), ',' ORDER BY number), '')) FROM quinzetta.history)"
}
before=$(kept)
"$keeper" --forget ivo --dry-run >"$prefix/dry.txt" 2>"$prefix/dry.err" || fail "--forget --dry-run: $(cat "$prefix/dry.err")"
grep -q "^[0-9-]* [0-9:]*  Ivo  [^ ]*  aula-2  26 risposte$" "$prefix/dry.txt" &&
    grep -qx "Sarebbe dimenticata 1 partita della scuola, e il nome in 2 righe della sua storia." "$prefix/dry.txt" &&
    [ "$(wc -l <"$prefix/dry.txt")" = 2 ] ||
    fail "--forget --dry-run on the school: $(cat "$prefix/dry.txt")"
grep -q "^quinzetta-keeper: sul server della scuola: .*dbname=quinzetta user=quinzetta_admin" "$prefix/dry.err" ||
    fail "--forget --dry-run does not say where: $(cat "$prefix/dry.err")"
games=$(sql "SELECT count(*) FROM quinzetta.games")
"$keeper" --forget-before 2100-01-01 --dry-run >"$prefix/dry.txt" 2>/dev/null || fail "--forget-before --dry-run"
[ "$(grep -c "  aula-[12]  [0-9]* rispost[ae]$" "$prefix/dry.txt")" = "$games" ] &&
    grep -qx "Sarebbero dimenticate $games partite della scuola." "$prefix/dry.txt" ||
    fail "--forget-before --dry-run on the school: $(cat "$prefix/dry.txt")"
[ "$(kept)" = "$before" ] || fail "a dry run changed the school's games: $before, now $(kept)"
"$keeper" --forget-before 2020-01-01 >"$prefix/forget.txt" 2>/dev/null &&
    grep -qx "Dimenticate 0 partite della scuola." "$prefix/forget.txt" && [ "$(kept)" = "$before" ] ||
    fail "--forget-before of no game: $(cat "$prefix/forget.txt")"
"$keeper" --games 2>"$prefix/games.err" | head -n 1 | grep -q "^partita,computer," &&
    grep -q "^quinzetta-keeper: sul server della scuola: " "$prefix/games.err" ||
    fail "--games's output or its word of where: $(cat "$prefix/games.err")"
"$keeper" --forget IVO >"$prefix/forget.txt" || fail "--forget: $(cat "$prefix/forget.txt")"
grep -q "Dimenticata 1 partita della scuola" "$prefix/forget.txt" || fail "--forget said: $(cat "$prefix/forget.txt")"
true_summary "after a forgetting"
[ "$(sql "SELECT count(*) FROM quinzetta.child_days WHERE folded_name = 'ivo'")" = 0 ] ||
    fail "a forgotten child stays in the summary"
[ "$(sql "SELECT count(*) FROM quinzetta.games WHERE name = 'Ivo'")" = 0 ] &&
    [ "$(sql "SELECT count(*) FROM quinzetta.answers a WHERE NOT EXISTS (SELECT FROM quinzetta.games g WHERE g.machine = a.machine AND g.game_id = a.game_id)")" = 0 ] &&
    [ "$(sql "SELECT count(*) FROM quinzetta.history WHERE name = 'Ivo' OR before_name = 'Ivo'")" = 0 ] &&
    [ "$(sql "SELECT count(*) FROM quinzetta.games WHERE name = 'Pia'")" = 1 ] ||
    fail "--forget left: $(sql "SELECT name FROM quinzetta.games") / $(sql "SELECT name, before_name FROM quinzetta.history")"

# One user floods a lab machine's keeper with saves the server will not take this minute (the
# machine has one seat: twelve a minute): the machine keeps one save of that user, still
# reads the school's record, and another child's record-beating save reaches the server
# first once it takes saves again, within a minute.
sql "UPDATE quinzetta.machines SET seats = 1 WHERE machine = 'aula-2'" >/dev/null
beaten=$(($(sql "SELECT score FROM quinzetta.record") + 1))
runuser -u "$dba" -- sh -c 'end=$(($(date +%s) + 5)); while [ "$(date +%s)" -lt "$end" ]; do
    python3 "$1" "$2" save 0 Mallory 0 >/dev/null 2>&1; done' sh "$prefix/scripts/keeperclient.py" \
    "$prefix/b/run/keeper.socket"
kept_saves=$(find "$prefix/b/records/school" -name '*.save' | wc -l)
[ "$kept_saves" -le 1 ] || fail "the flood left $kept_saves saves kept on the machine"
client b read | grep -q "^problem 0 record " || fail "machine b's read during the server's refusals: $(client b read)"
client b save "$beaten" Zeta $((beaten * 2 / 5 + 1)) >"$prefix/zeta.txt" 2>&1 &
zeta=$!
for _ in $(seq 800); do
    [ "$(record)" = "$beaten|Zeta" ] && break
    sleep 0.1
done
wait "$zeta" || true
[ "$(record)" = "$beaten|Zeta" ] ||
    fail "the better save after the flood did not reach the server within a minute: $(record), $(cat "$prefix/zeta.txt")"

# --forget-before cuts at the day's start in the school's time zone, the summary's days with
# it: a game of three days ago goes, today's stay.
games=$(sql "SELECT count(*) FROM quinzetta.games")
[ "$(add_game old-$$ "2000\\t3\\t1\\t700\\t15" $((now - 3 * 86400)) $((now - 3 * 86400 + 60)))" = kept ] ||
    fail "a game of three days ago refused"
"$keeper" --forget-before "$(TZ=Europe/Rome date -d '2 days ago' +%F)" >"$prefix/forget.txt" 2>/dev/null &&
    grep -qx "Dimenticata 1 partita della scuola." "$prefix/forget.txt" &&
    [ "$(sql "SELECT count(*) FROM quinzetta.games")" = "$games" ] ||
    fail "--forget-before: $(cat "$prefix/forget.txt"), $(sql "SELECT count(*) FROM quinzetta.games") games for $games"
true_summary "after --forget-before"

# A database of the previous version, with games and no summary: brought up to this one by
# the schema, its summary filled once and true; applied again, nothing changes.
as_dba createdb -h "$prefix/db" -p "$port" earlier
earlier() { as_dba psql -X -q -t -A -h "$prefix/db" -p "$port" -d earlier -v ON_ERROR_STOP=1 "$@"; }
earlier -f "$prefix/scripts/previous.sql" >/dev/null 2>&1 || fail "the previous schema does not apply"
for i in 1 2 3; do
    earlier -c "SELECT quinzetta.add_game('before-$i', 1000, 'pia', 'Pia', 'pia', $now - $i * 600, $now - $i * 600 + 60, 'exit', E'2000\t3\t1\t1500\t15\n4000\t$i\t0\t3300\t7')" >/dev/null
done
earlier -f "$schema" >"$prefix/migration.log" 2>&1 || fail "the migration: $(cat "$prefix/migration.log")"
[ "$(earlier -c "SELECT quinzetta.summary_drift() || ' ' || sum(asked) FROM quinzetta.fact_days")" = "0 6" ] ||
    fail "the migrated summary: $(earlier -c "SELECT * FROM quinzetta.fact_days")"
summary_of() { earlier -c "SELECT md5(string_agg(f::text, ',' ORDER BY f::text)) FROM quinzetta.fact_days f"; }
filled=$(summary_of)
earlier -c "SELECT quinzetta.add_game('after', 1000, 'pia', 'Pia', 'pia', $now - 60, $now, 'exit', E'2000\t3\t1\t1500\t15')" >/dev/null
earlier -f "$schema" >>"$prefix/migration.log" 2>&1 || fail "the schema applied again: $(cat "$prefix/migration.log")"
[ "$(earlier -c "SELECT quinzetta.summary_drift() || ' ' || sum(asked) FROM quinzetta.fact_days")" = "0 7" ] &&
    [ "$filled" != "$(summary_of)" ] || fail "the summary after the migration: $(earlier -c "SELECT * FROM quinzetta.fact_days")"

echo "school's record: ok"
