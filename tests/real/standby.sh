#!/bin/sh
# SPDX-License-Identifier: MIT
# A district's server pair: a PostgreSQL 15 primary and a hot standby that streams from it,
# both started here by a user of their own in a scratch folder of this run's own, on Unix
# sockets. A machine's login sends games to the primary as its keeper does
# (quinzetta.add_game); a teacher's registro, whose line names both servers with
# target_session_attrs=prefer-standby, reads the grid from the standby (and never connects to
# the primary); the administrator's registro, on the same kind of line, forgets a child on the
# primary through its second, read-write connection.
# Needs root. Usage: standby.sh REGISTRO SCHEMA
set -eu
[ "$(id -u)" = 0 ] || { echo "needs root: skipped"; exit 77; }
pg=/usr/lib/postgresql/15/bin
[ -x "$pg/initdb" ] || { echo "no PostgreSQL 15: skipped"; exit 77; }
registro=$1
schema=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
dba=$(test_user standby-db)
add_user "$dba"
prefix=$(mktemp -d /tmp/quinzetta-standby.XXXXXX)
finish() {
    status=$?
    for server in primary standby; do
        [ ! -f "$prefix/$server/postmaster.pid" ] ||
            runuser -u "$dba" -- "$pg/pg_ctl" -D "$prefix/$server" -m immediate stop >/dev/null 2>&1 || true
    done
    forget_users "$dba" || status=1
    [ "$status" = 0 ] && rm -rf "$prefix"
    exit "$status"
}
trap finish EXIT
mkdir -p "$prefix/sockets" "$prefix/scripts"
cp "$here/lib.sh" "$here/atspi.py" "$here/registroread.sh" "$prefix/scripts/"
cp "$schema" "$prefix/scripts/school.sql"
chmod -R a+rX "$prefix/scripts"
chmod 0755 "$prefix"
chown "$dba" "$prefix" "$prefix/sockets"
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
p1=$(free_port)
p2=$(free_port)
as_dba() { runuser -u "$dba" -- "$@"; }
sql() { # SERVER-PORT SQL
    as_dba psql -X -q -t -A -h "$prefix/sockets" -p "$1" -d quinzetta -v ON_ERROR_STOP=1 -c "$2"
}
start() { # FOLDER PORT
    as_dba "$pg/pg_ctl" -D "$prefix/$1" -l "$prefix/$1.log" -w -o \
        "-k $prefix/sockets -c listen_addresses= -p $2 -c log_connections=on" start >/dev/null ||
        fail "the $1 did not start: $(tail -n 5 "$prefix/$1.log")"
}

# The primary, its schema, a machine's login and a teacher's, as the README makes them.
mkdir "$prefix/primary"
chown "$dba" "$prefix/primary"
as_dba "$pg/initdb" -D "$prefix/primary" -U "$dba" -A peer >"$prefix/initdb.log" 2>&1 || fail "initdb: $(cat "$prefix/initdb.log")"
cat >"$prefix/primary/pg_hba.conf" <<HBA
local all $dba peer
local replication $dba peer
local quinzetta +quinzetta_machines scram-sha-256
local quinzetta +quinzetta_teachers scram-sha-256
local quinzetta quinzetta_admin scram-sha-256
HBA
start primary "$p1"
as_dba createdb -h "$prefix/sockets" -p "$p1" quinzetta
as_dba psql -X -q -h "$prefix/sockets" -p "$p1" -d quinzetta -v ON_ERROR_STOP=1 -f "$prefix/scripts/school.sql" \
    >"$prefix/schema.log" 2>&1 || fail "the schema: $(cat "$prefix/schema.log")"
sql "$p1" "CREATE ROLE \"aula-1\" LOGIN PASSWORD 'machine-k3y-$$' IN ROLE quinzetta_machines;
           CREATE ROLE maestra LOGIN PASSWORD 'teacher-k3y-$$' IN ROLE quinzetta_teachers;
           ALTER ROLE quinzetta_admin PASSWORD 'admin-k3y-$$'" >/dev/null
# The standby: a base backup of the primary that streams from it and takes reads.
as_dba "$pg/pg_basebackup" -h "$prefix/sockets" -p "$p1" -D "$prefix/standby" -R -X stream -c fast \
    >"$prefix/basebackup.log" 2>&1 || fail "pg_basebackup: $(cat "$prefix/basebackup.log")"
start standby "$p2"
[ "$(sql "$p2" "SELECT pg_is_in_recovery()")" = t ] || fail "the standby is not one"

# The machine's games on the primary, as its keeper sends them: two of Pia, one of Ugo.
play() { # ID NAME ANSWERS... (each N:R, the fact and 1 when right), a second apart
    id=$1 name=$2 lines="" at=0
    shift 2
    for answer in "$@"; do
        at=$((at + 1000))
        factor=${answer%:*}
        typed=$((5 * factor + 1 - ${answer#*:}))
        lines="$lines$at\\t$factor\\t${answer#*:}\\t900\\t$typed\\n"
    done
    now=$(date +%s)
    kept=$(PGPASSWORD=machine-k3y-$$ psql -X -q -t -A -h "$prefix/sockets" -p "$p1" -d quinzetta -U aula-1 \
        -c "SELECT quinzetta.add_game('$id', 1000, 'bimbo', '$name', lower('$name'), $now - 60, $now, 'exit', E'$lines')" 2>&1)
    [ "$kept" = kept ] || fail "the game of $name: $kept"
}
play pia-1 Pia 3:1 3:1 7:0
play pia-2 Pia 7:0 7:1
play ugo-1 Ugo 2:1
for _ in $(seq 150); do
    [ "$(sql "$p2" "SELECT count(*) FROM quinzetta.games")" = 3 ] && break
    sleep 0.1
done
[ "$(sql "$p2" "SELECT count(*) FROM quinzetta.games")" = 3 ] ||
    fail "the standby has $(sql "$p2" "SELECT count(*) FROM quinzetta.games") games of 3"
[ "$(sql "$p2" "SELECT quinzetta.summary_drift()")" = 0 ] || fail "the standby's summary is not the answers'"

# The teacher's registro, on a line that names both servers, the standby first, and prefers a
# standby.
registro_of() { # WHO PASSWORD ACTIONS
    mkdir -p "$prefix/$1/.config/quinzetta"
    echo "host=$prefix/sockets,$prefix/sockets port=$p2,$p1 dbname=quinzetta user=$1 target_session_attrs=prefer-standby" \
        >"$prefix/$1/.config/quinzetta/registro.conf"
    printf '*:*:quinzetta:%s:%s\n' "$1" "$2" >"$prefix/$1/.config/quinzetta/registro.pgpass"
    chmod 0600 "$prefix/$1/.config/quinzetta/registro.pgpass"
    env -i PATH="$PATH" HOME="$prefix/$1" sh "$prefix/scripts/registroread.sh" "$registro" "$prefix/$1/registro" "$3" \
        >"$prefix/$1.txt" 2>&1 || { cat "$prefix/$1.txt"; fail "$1's registro"; }
}
primary_logins() { grep -c "connection authorized: user=$1 " "$prefix/primary.log" || true; }
standby_logins() { grep -c "connection authorized: user=$1 " "$prefix/standby.log" || true; }
registro_of maestra "teacher-k3y-$$" ""
grep -q "^Pia" "$prefix/maestra.txt" && grep -q "^Ugo" "$prefix/maestra.txt" ||
    { cat "$prefix/maestra.txt"; fail "the grid read from the standby"; }
asked=$(grep "^Pia" "$prefix/maestra.txt" | grep -o "su [0-9]*" | awk '{ n += $2 } END { print n + 0 }')
[ "$asked" = 5 ] || { cat "$prefix/maestra.txt"; fail "Pia's row holds $asked answers, not 5"; }
[ "$(standby_logins maestra)" -ge 1 ] && [ "$(primary_logins maestra)" = 0 ] ||
    fail "the teacher's registro read the primary ($(primary_logins maestra) logins there, $(standby_logins maestra) on the standby)"

# The administrator's registro, on the same kind of line: it reads the standby and forgets
# on the primary; the standby then has it forgotten too.
registro_of quinzetta_admin "admin-k3y-$$" forget
sed -n '/^forgotten:/,$p' "$prefix/quinzetta_admin.txt" | grep -q "Dimenticat" ||
    { cat "$prefix/quinzetta_admin.txt"; fail "the administrator's registro did not forget"; }
[ "$(primary_logins quinzetta_admin)" -ge 1 ] && [ "$(standby_logins quinzetta_admin)" -ge 1 ] ||
    fail "the administrator's registro: $(primary_logins quinzetta_admin) logins on the primary, $(standby_logins quinzetta_admin) on the standby"
for _ in $(seq 100); do
    [ "$(sql "$p2" "SELECT count(*) FROM quinzetta.games")" = 1 ] && break
    sleep 0.1
done
[ "$(sql "$p1" "SELECT count(*) FROM quinzetta.games")" = 1 ] && [ "$(sql "$p2" "SELECT count(*) FROM quinzetta.games")" = 1 ] &&
    [ "$(sql "$p1" "SELECT quinzetta.summary_drift()")" = 0 ] ||
    fail "after the forgetting: $(sql "$p1" "SELECT name FROM quinzetta.games") on the primary"
echo "the standby's registro: ok"
