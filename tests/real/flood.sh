#!/bin/sh
# SPDX-License-Identifier: MIT
# One user floods the record keeper service: four processes connect and close as fast as they
# can, and, where the machine lets a user run processes under the subordinate IDs Debian gives
# it, those IDs hold as many connections as they are allowed. Meanwhile another user's real
# game reads the record, plays and saves it, and a client of that user's reads it again and
# again: each answered as usual. The service's log counts the flood in a line a second at most.
# Then, from a keeper built to take right answers as fast as they come, that user's flood of
# record-beating saves runs far past the history's bound, and the administrator's one
# --undo-user puts the honest record back.
# Needs root. Usage: flood.sh PROGRAM KEEPER PREFIX FAST-KEEPER
set -eu
[ "$(id -u)" = 0 ] || { echo "needs root: skipped"; exit 77; }
program=$1
keeper=$2
prefix=$3
fast_keeper=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
player=$(test_user flood-player)
hog=$(test_user flood-hog)
owner=$(test_user keeper)

service_users "$prefix" "$player" "$hog" "$owner"

# The record Ada holds; the fast keeper beside the service's.
rm -rf "$prefix"
mkdir -p "$prefix/records" "$prefix/held"
printf '1\r\n' >"$prefix/records/tavrec5.txt"
printf 'Ada\r\n' >"$prefix/records/ntavrec5.txt"
service_records "$prefix" "$program" "$keeper" "$owner" "$player"
chmod 1777 "$prefix/held"
cp "$fast_keeper" "$prefix/bin/quinzetta-keeper-fast"
chmod a+rx "$prefix/bin/quinzetta-keeper-fast"

# The hog's subordinate IDs, as Debian gives them to every user it adds, before the service
# starts (a range added later is seen within a second).
hog_id=$(id -u "$hog")
first=$((1000000 + $(run_number) * 65536)) # this run's own range
usermod --add-subuids "$first-$((first + 65535))" --add-subgids "$first-$((first + 65535))" "$hog"

socket="$prefix/run/keeper.socket"
start_service "$prefix/bin/quinzetta-keeper" "$prefix/service.log" "$owner"
client() { python3 "$prefix/scripts/keeperclient.py" "$socket" "$@"; }

# They hold connections from a user namespace of the hog's own, where the machine allows one.
subordinate=""
if command -v newuidmap >/dev/null &&
    runuser -u "$hog" -- unshare --user --map-auto --map-root-user true 2>/dev/null; then
    runuser -u "$hog" -- unshare --user --map-auto --map-root-user sh -c '
        for id in 1 2 3 4 5 6 7 8 9 10 11 12; do
            setpriv --reuid=$id --regid=$id --clear-groups \
                python3 "$1/scripts/keeperclient.py" "$2" hold 8 >"$1/held/$id.txt" 2>&1 &
        done
        wait' sh "$prefix" "$socket" &
    subordinate=yes
else
    echo "subordinate IDs: skipped, this machine lets no user run processes under its" \
        "subordinate IDs (no newuidmap, or no unprivileged user namespaces)"
fi

# The churn, for as long as the game and the reads take.
start=$(wc -l <"$prefix/service.log")
began=$(date +%s)
churners=""
for round in 1 2 3 4; do
    runuser -u "$hog" -- python3 "$prefix/scripts/keeperclient.py" "$socket" churn 15 \
        >"$prefix/churn-$round.txt" 2>&1 &
    churners="$churners $!"
done
sleep 1

# Another user's client reads the record again and again, and gets it each time.
for _ in $(seq 20); do
    said=$(runuser -u "$player" -- python3 "$prefix/scripts/keeperclient.py" "$socket" read) ||
        fail "a read during the churn got no answer: $said"
    [ "$said" = "problem 0 record 1|Ada" ] || fail "a read during the churn: $said"
done
# And the player's real game reads the record, plays and saves it.
runuser -u "$player" -- env -i PATH="$PATH" HOME="$prefix/work" sh "$prefix/scripts/play.sh" \
    "$prefix/bin/quinzetta" "$prefix/work/game" Pia 2 >"$prefix/said.txt" 2>&1 ||
    { cat "$prefix/said.txt"; fail "the player's game failed during the churn"; }
grep -q "Ok ho registrato il tuo record, C A M P I O N E" "$prefix/said.txt" ||
    { cat "$prefix/said.txt"; fail "no record message during the churn"; }
record_is "$prefix/records" '2\r\n' 'Pia\r\n' || fail "the record was not saved during the churn"
elapsed=$(($(date +%s) - began))
lines=$(($(wc -l <"$prefix/service.log") - start))

if [ -n "$subordinate" ]; then
    # Each of the twelve says once it has made its connections; the log counts them within a
    # second.
    counted=""
    for _ in $(seq 100); do
        [ "$(cat "$prefix"/held/*.txt 2>/dev/null | grep -c '^holding')" = 12 ] &&
            grep -q "user $hog_id: .*turned away (it has as many games connected as a user may)" \
                "$prefix/service.log" && counted=yes && break
        sleep 0.1
    done
    held=$(cat "$prefix"/held/*.txt 2>/dev/null | awk '/^holding/ { n += $2 } END { print n + 0 }')
    [ -n "$counted" ] || fail "the hog's subordinate IDs were not counted as the hog:" \
        "$(cat "$prefix"/held/*.txt 2>/dev/null | tr '\n' ' ') / $(tail -3 "$prefix/service.log")"
    grep -Eq "user 3[0-9]{5}:" "$prefix/service.log" && fail "a subordinate ID was counted as a user"
    echo "subordinate IDs: connected $held times; counted as user $hog_id"
fi
# shellcheck disable=SC2086 # the process ids
wait $churners 2>/dev/null || true
pkill -f "keeperclient.py $socket" || true
churned=$(cat "$prefix"/churn-*.txt | awk '/^churned/ { n += $2 } END { print n + 0 }')
echo "churn: $churned connections in 15 s; the service wrote $lines log lines in $elapsed s"
[ "$churned" -gt 1000 ] || fail "the churn did not run: $(cat "$prefix"/churn-*.txt)"
[ "$lines" -le $((elapsed * 2 + 4)) ] || fail "the log wrote $lines lines in $elapsed s: $(tail -5 "$prefix/service.log")"
grep -q "user $hog_id: [0-9]* games served" "$prefix/service.log" || fail "the churn is not counted: $(tail -3 "$prefix/service.log")"
# A flood of record-beating saves, far past the history's bound, from a keeper that takes
# right answers as fast as they come: one command of the administrator's undoes it whole.
kill "$service_pid"
while kill -0 "$service_pid" 2>/dev/null; do sleep 0.1; done
start_service "$prefix/bin/quinzetta-keeper-fast" "$prefix/fast.log" "$owner"
[ "$(client read)" = "problem 0 record 2|Pia" ] || fail "the fast keeper does not give the record"
saved=$(runuser -u "$hog" -- python3 "$prefix/scripts/keeperclient.py" "$socket" flood 3 1300 Mallory) ||
    fail "the flood: $saved"
[ "$saved" = "saved 1298" ] || fail "the flood: $saved, $(tail -3 "$prefix/fast.log")"
record_is "$prefix/records" '1300\r\n' 'Mallory\r\n' || fail "the flood did not set the record"
[ "$(wc -l <"$prefix/records/tavrec5.history")" -le 1100 ] || fail "the history is not bounded"
"$prefix/bin/quinzetta-keeper" --history 3 >"$prefix/history.txt" || fail "--history 3"
[ "$(wc -l <"$prefix/history.txt")" = 3 ] || fail "--history 3: $(cat "$prefix/history.txt")"
grep -q "salvato 1300 punti, Mallory  utente $hog_id ($hog)" "$prefix/history.txt" ||
    fail "the flood's last save: $(cat "$prefix/history.txt")"
"$prefix/bin/quinzetta-keeper" --history --since "$(date +%Y-%m-%d)" | grep -q "dopo altri" ||
    fail "the flood is not folded: $("$prefix/bin/quinzetta-keeper" --history | head -5)"
"$prefix/bin/quinzetta-keeper" --undo-user "$hog" >"$prefix/undo.txt" ||
    fail "--undo-user: $(cat "$prefix/undo.txt")"
grep -q "annullati i salvataggi dal #[0-9]* al #[0-9]*: di nuovo 2 punti, Pia" "$prefix/undo.txt" ||
    fail "--undo-user said: $(cat "$prefix/undo.txt")"
[ "$(wc -l <"$prefix/undo.txt")" = 1 ] || fail "--undo-user wrote more than a line"
record_is "$prefix/records" '2\r\n' 'Pia\r\n' || fail "the honest record did not come back"
[ "$(client read)" = "problem 0 record 2|Pia" ] || fail "the keeper does not give the honest record"
echo "flood of saves: 1298 saves by $hog undone with one --undo-user"
echo "flood: ok"
