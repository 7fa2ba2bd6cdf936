#!/bin/sh
# SPDX-License-Identifier: MIT
# The record keeper as a system service, under a user of its own that alone owns the record
# files, started by root with the README's command (no init system here): an unprivileged
# player's game saves the record through it while another user holds a thousand idle
# connections; the player can neither stop, kill, limit nor trace it, nor read the files; a
# plugin in the game cannot forge a record through it, a client of its own sends no name the
# game never makes, and a forged record is traced to its user and undone by the administrator.
# Needs root. Usage: service.sh PROGRAM KEEPER PREFIX INTRUDER-PLUGIN
set -eu
[ "$(id -u)" = 0 ] || { echo "needs root: skipped"; exit 77; }
program=$1
keeper=$2
prefix=$3
intruder=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
player=$(test_user service-player)
hog=$(test_user service-hog)
owner=$(test_user keeper)

service_users "$prefix" "$player" "$hog" "$owner"

# The records as the package lays them out: the folder root's, the files the service user's.
rm -rf "$prefix"
service_records "$prefix" "$program" "$keeper" "$owner" "$player"
mkdir -p "$prefix/plugins/generic"
cp "$intruder" "$prefix/plugins/generic/"
chmod -R a+rX "$prefix/plugins"

# The README's command, as root: the keeper makes its socket's folder, listens, and becomes
# its own user.
socket="$prefix/run/keeper.socket"
start_service "$prefix/bin/quinzetta-keeper" "$prefix/service.log" "$owner"
[ "$(stat -c '%U %a' "$prefix/run")" = "root 755" ] || fail "the socket's folder: $(stat -c '%U %a' "$prefix/run")"
# A second --listen leaves the one that answers alone.
code=0
"$prefix/bin/quinzetta-keeper" --listen >"$prefix/second.log" 2>&1 || code=$?
[ "$code" != 0 ] && grep -Eq "another keeper|already answers" "$prefix/second.log" ||
    fail "a second --listen: exit $code, $(cat "$prefix/second.log")"
[ "$(python3 "$here/keeperclient.py" "$socket" read)" = "problem 0 record |" ] ||
    fail "the first keeper no longer answers after a second --listen"
"$prefix/bin/quinzetta-keeper" --help | grep -q "^Uso: quinzetta-keeper" || fail "--help"
version=$("$prefix/bin/quinzetta-keeper" --version) || fail "--version: exit $?"
echo "$version" | grep -Eqx 'quinzetta-keeper [0-9][^ ]*' || fail "--version: $version"

as_player() { runuser -u "$player" -- "$@"; }
# Out of the player's reach: no signal, no limit, no trace, no read of the files.
for signal in STOP KILL; do
    as_player kill -s "$signal" "$service_pid" 2>/dev/null && fail "the player sent SIG$signal to the keeper"
done
as_player prlimit --pid "$service_pid" --nofile=1 2>/dev/null && fail "the player limited the keeper"
as_player cat "/proc/$service_pid/mem" >/dev/null 2>&1 && fail "the player read the keeper's memory"
as_player cat "$prefix/records/tavrec5.txt" >/dev/null 2>&1 && fail "the player read the record"
kill -0 "$service_pid" || fail "the keeper is gone"

# A plugin in the player's game sends a forged record at once: refused.
as_player env -i PATH="$PATH" HOME="$prefix/work" QT_QPA_PLATFORM=offscreen \
    QT_PLUGIN_PATH="$prefix/plugins" QT_QPA_GENERIC_PLUGINS="intruder:$prefix/records" \
    INTRUDER_REPORT="$prefix/work/intruder.txt" "$prefix/bin/quinzetta" >"$prefix/intruder.log" 2>&1 &
await_intruder "$prefix/work/intruder.txt" $! "$prefix/intruder.log"
grep -q '^keeper .* answered' "$prefix/work/intruder.txt" || fail "the plugin did not reach the service"
[ ! -s "$prefix/records/tavrec5.txt" ] || fail "the plugin set a record"

# One user holds a thousand idle connections, and keeps them.
runuser -u "$hog" -- sh -c "ulimit -n 4096 2>/dev/null; exec python3 '$prefix/scripts/keeperclient.py' '$socket' hold 1000" \
    >"$prefix/hog.txt" 2>&1 &
for _ in $(seq 100); do
    grep -q '^holding' "$prefix/hog.txt" && break
    sleep 0.1
done
grep -q '^holding 1000' "$prefix/hog.txt" || fail "the hog: $(cat "$prefix/hog.txt")"

# Meanwhile the player's game reads the record and saves its own through the service.
as_player env -i PATH="$PATH" HOME="$prefix/work" sh "$prefix/scripts/play.sh" \
    "$prefix/bin/quinzetta" "$prefix/work/game" Pia 2 >"$prefix/said.txt" 2>&1 ||
    { cat "$prefix/said.txt"; fail "the player's game failed"; }
grep -q "Ok ho registrato il tuo record, C A M P I O N E" "$prefix/said.txt" ||
    { cat "$prefix/said.txt"; fail "no record message"; }
record_is "$prefix/records" '2\r\n' 'Pia\r\n' || fail "the record was not saved"
[ "$(stat -c '%U %a' "$prefix/records/tavrec5.txt")" = "$owner 600" ] || fail "the record file changed hands"
grep -q "^Keeper Gid:" "$prefix/said.txt" && fail "the game ran a keeper of its own beside the service"
# The game is kept, by the service alone: whose it was, each answer, and how it ended.
games="$prefix/records/partite/partite.log"
[ "$(stat -c '%U %a' "$games")" = "$owner 600" ] || fail "the games file: $(stat -c '%U %a' "$games")"
grep -Eq "^G	[^	]*	[0-9]+	$(id -u "$player")	$player	Pia$" "$games" || fail "the game kept: $(cat "$games")"
[ "$(grep -Ec "^A	[^	]*	[0-9]+	[0-9]	1	[0-9]+	[0-9]+$" "$games")" = 2 ] || fail "its answers: $(cat "$games")"
# Written a second after it came at most.
for _ in $(seq 30); do
    grep -Eq "^E	" "$games" && break
    sleep 0.1
done
grep -Eq "^E	[^	]*	[0-9]+	X	2	0	2$" "$games" || fail "how it ended: $(cat "$games")"
# A game killed mid-game is kept up to its last answer, and ends there.
as_player env -i PATH="$PATH" HOME="$prefix/work" sh "$prefix/scripts/play.sh" \
    "$prefix/bin/quinzetta" "$prefix/work/game" Bea 3 killed >"$prefix/killed.txt" 2>&1 ||
    { cat "$prefix/killed.txt"; fail "the killed game failed"; }
for _ in $(seq 30); do
    [ "$(grep -c "^A	" "$games")" = 5 ] && break
    sleep 0.1
done
killed=$(sed -n 's/^G	\([^	]*\)	.*	Bea$/\1/p' "$games")
# The keeper saw it go: it ends there as gone, never taken for a game still being played.
for _ in $(seq 30); do
    grep -q "^E	$killed	" "$games" && break
    sleep 0.1
done
[ -n "$killed" ] && [ "$(grep -c "^A	$killed	" "$games")" = 3 ] && grep -q "^E	$killed	[0-9]*	G	3	0	3$" "$games" ||
    fail "the killed game: $(cat "$games")"
# The administrator reads them as CSV, a line an answer, and forgets a child's.
keeper_cmd() { "$prefix/bin/quinzetta-keeper" --records "$prefix/records" "$@"; }
keeper_cmd --games >"$prefix/games.csv" || fail "--games: $(cat "$prefix/games.csv")"
head -n1 "$prefix/games.csv" | grep -q "^partita,computer,inizio,fine,come è finita," || fail "--games: $(cat "$prefix/games.csv")"
[ "$(grep -c ",Esci,$(id -u "$player"),$player,Pia,2,0,2,5 x [0-9],sì," "$prefix/games.csv")" = 2 ] ||
    fail "Pia's game in CSV: $(cat "$prefix/games.csv")"
[ "$(keeper_cmd --games --name ' BEA ' | grep -c ",interrotta,.*,Bea,3,0,3,")" = 3 ] ||
    fail "Bea's game in CSV: $(keeper_cmd --games)"
# A dry run lists each game it would forget (day, name, login, machine, answers), says first
# on standard error what it acts on, and forgets nothing.
keeper_cmd --forget bea --dry-run >"$prefix/dry.txt" 2>"$prefix/dry.err" || fail "--forget --dry-run"
grep -q "^[0-9-]* [0-9:]*  Bea  $player  $(hostname)  3 risposte$" "$prefix/dry.txt" &&
    [ "$(tail -n 1 "$prefix/dry.txt")" = "Sarebbe dimenticata 1 partita." ] &&
    grep -qx "quinzetta-keeper: sui file di questo computer, in $prefix/records" "$prefix/dry.err" ||
    fail "--forget --dry-run: $(cat "$prefix/dry.txt" "$prefix/dry.err")"
[ "$(keeper_cmd --games | grep -c ",Bea,")" = 3 ] || fail "--dry-run forgot"
keeper_cmd --forget Bea >"$prefix/forget.txt" || fail "--forget: $(cat "$prefix/forget.txt")"
grep -q "^Dimenticata 1 partita" "$prefix/forget.txt" && ! grep -q Bea "$prefix/forget.txt" ||
    fail "--forget said: $(cat "$prefix/forget.txt")"
! grep -q "Bea" "$games" && grep -q "Pia" "$games" || fail "--forget left: $(cat "$games")"
[ "$(stat -c '%U %a' "$games")" = "$owner 600" ] || fail "--forget changed the games file's owner"
# Bounded whatever the hog does: one process, a few descriptors.
[ "$(pgrep -c -u "$owner")" = 1 ] || fail "the service runs $(pgrep -c -u "$owner") processes"
descriptors=$(ls "/proc/$service_pid/fd" | wc -l)
[ "$descriptors" -le 30 ] || fail "the service holds $descriptors descriptors"
grep -q "user $(id -u "$hog"): .*turned away (it has as many games connected as a user may)" \
    "$prefix/service.log" || fail "nobody was turned away: $(cat "$prefix/service.log")"
pkill -u "$hog" || true

# Names the game never makes are refused, and the record stays. The log counts them, a line a
# second at most.
refused() {
    grep -o "[0-9]* requests refused (a score or a name the game never makes)" "$prefix/service.log" |
        awk '{ n += $1 } END { print n + 0 }'
}
refusals=$(refused)
for name in 'Ugo\u2028Bea' 'Ugo\u202eaeB' 'U\u200bgo' '\ufeffUgo' 'Ugo\nBea' "$(printf '%0256d' 0)" \
    '\u3164\u3164' '\u2800'; do
    as_player python3 "$prefix/scripts/keeperclient.py" "$socket" save 1 "$name" 0 >/dev/null ||
        fail "the client could not ask for $name"
done
for _ in $(seq 30); do
    [ "$(refused)" = $((refusals + 8)) ] && break
    sleep 0.1
done
[ "$(refused)" = $((refusals + 8)) ] || fail "strange names: $(cat "$prefix/service.log")"
record_is "$prefix/records" '2\r\n' 'Pia\r\n' || fail "a strange name changed the record"

# Answers no game sends, from a client of the hog's own: refused and counted, the game kept
# with its one honest answer.
refused_answers() {
    grep -o "[0-9]* requests refused ($1)" "$prefix/service.log" | awk '{ n += $1 } END { print n + 0 }'
}
never=$(refused_answers "an answer the game never sends")
early=$(refused_answers "an answer timed from before its game")
runuser -u "$hog" -- python3 "$prefix/scripts/keeperclient.py" "$socket" invent Inventa >/dev/null ||
    fail "the inventing client"
for _ in $(seq 30); do
    [ "$(refused_answers "an answer the game never sends")" = $((never + 2)) ] &&
        [ "$(refused_answers "an answer timed from before its game")" = $((early + 1)) ] && break
    sleep 0.1
done
[ "$(refused_answers "an answer the game never sends")" = $((never + 2)) ] &&
    [ "$(refused_answers "an answer timed from before its game")" = $((early + 1)) ] ||
    fail "invented answers were not refused and counted: $(tail -n 5 "$prefix/service.log")"
invented=$(sed -n 's/^G	\([^	]*\)	.*	Inventa$/\1/p' "$games")
for _ in $(seq 30); do
    grep -q "^E	$invented	" "$games" && break
    sleep 0.1
done
[ -n "$invented" ] && [ "$(grep -c "^A	$invented	" "$games")" = 1 ] &&
    grep -q "^E	$invented	[0-9]*	X	1	0	1$" "$games" ||
    fail "the inventing client's game: $(grep "$invented" "$games")"

# A record forged by a client of the hog's own, the fastest a child could be: traced and undone.
runuser -u "$hog" -- python3 "$prefix/scripts/keeperclient.py" "$socket" save 3 Mallory 1.3 \
    >"$prefix/forged.txt" 2>&1 || fail "the forger: $(cat "$prefix/forged.txt")"
record_is "$prefix/records" '3\r\n' 'Mallory\r\n' || fail "the forged record was not saved"
"$prefix/bin/quinzetta-keeper" --history >"$prefix/history.txt" || fail "--history: $(cat "$prefix/history.txt")"
head -n1 "$prefix/history.txt" | grep -q "salvato 3 punti, Mallory  utente $(id -u "$hog") ($hog)" ||
    fail "the history: $(cat "$prefix/history.txt")"
sed -n 2p "$prefix/history.txt" | grep -q "salvato 2 punti, Pia  utente $(id -u "$player") ($player)" ||
    fail "the history: $(cat "$prefix/history.txt")"
"$prefix/bin/quinzetta-keeper" --undo >"$prefix/undo.txt" || fail "--undo: $(cat "$prefix/undo.txt")"
grep -q "annullato il #2: di nuovo 2 punti, Pia" "$prefix/undo.txt" || fail "--undo said: $(cat "$prefix/undo.txt")"
record_is "$prefix/records" '2\r\n' 'Pia\r\n' || fail "the honest record did not come back"
[ "$(stat -c '%U %a' "$prefix/records/tavrec5.txt")" = "$owner 600" ] || fail "--undo changed the file's owner"
"$prefix/bin/quinzetta-keeper" --history | head -n1 | grep -q "annullato il #2" || fail "the undo is not in the history"
# A keeper killed outright leaves its socket behind; the next --listen replaces it.
kill -KILL "$service_pid"
while kill -0 "$service_pid" 2>/dev/null; do sleep 0.1; done
service_pid=""
[ -S "$socket" ] || fail "the killed keeper took its socket with it"
# No player can hold the lock beside it, which would keep the next keeper from starting.
[ "$(stat -c '%a' "$socket.lock")" = 600 ] || fail "the lock is $(stat -c '%a %U' "$socket.lock")"
! runuser -u "$hog" -- flock -s -n "$socket.lock" true 2>/dev/null || fail "a player holds the keeper's lock"
# Told to keep no games, the next keeper forgets those kept and keeps none.
mkdir -p "$prefix/config"
printf '# the games\nkeep = no\n' >"$prefix/config/partite.conf"
chmod -R a+rX "$prefix/config"
start_service "$prefix/bin/quinzetta-keeper" "$prefix/again.log" "$owner"
grep -q "games are not kept (partite.conf); those kept before are forgotten" "$prefix/again.log" ||
    fail "keep = no: $(cat "$prefix/again.log")"
[ ! -s "$games" ] || fail "keep = no left: $(cat "$games")"
[ "$(python3 "$here/keeperclient.py" "$socket" read)" = "problem 0 record 2|Pia" ] ||
    fail "the keeper after the stale socket does not give the record: $(cat "$prefix/again.log")"
echo "record keeper service: ok"
