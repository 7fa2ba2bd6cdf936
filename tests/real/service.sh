#!/bin/sh
# SPDX-License-Identifier: MIT
# The record keeper as a system service, under a user of its own that alone owns the record
# files: an unprivileged player's game saves the record through it, and the player can neither
# stop, kill, limit nor trace it, nor read the files; a plugin in the game cannot forge a
# record through it. The service is started as systemd would, with --listen (no init system
# here). Needs root. Usage: service.sh PROGRAM KEEPER PREFIX INTRUDER-PLUGIN
set -eu
[ "$(id -u)" = 0 ] || { echo "needs root: skipped"; exit 77; }
program=$1
keeper=$2
prefix=$3
intruder=$4
player=quinzetta-service-player
owner=quinzetta-keeper-test
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

add_user "$player"
add_user "$owner"
service_pid=""
forget() {
    status=$?
    [ -z "$service_pid" ] || kill "$service_pid" 2>/dev/null || true
    forget_users "$player" "$owner" || status=1
    rm -rf "$prefix"
    exit "$status"
}
trap forget EXIT

# The records as the package lays them out: the folder root's, the files the service user's.
rm -rf "$prefix"
mkdir -p "$prefix/bin/suoni" "$prefix/scripts" "$prefix/work" "$prefix/plugins/generic" \
    "$prefix/records"
cp "$program" "$prefix/bin/quinzetta"
cp "$keeper" "$prefix/bin/quinzetta-keeper"
cp "$(dirname "$program")/../suoni/"*.wav "$prefix/bin/suoni/"
cp "$intruder" "$prefix/plugins/generic/"
cp "$here/lib.sh" "$here/play.sh" "$here/atspi.py" "$prefix/scripts/"
for name in tavrec5.txt ntavrec5.txt tavrec5.journal; do
    : >"$prefix/records/$name"
    chown "$owner:" "$prefix/records/$name"
    chmod 0600 "$prefix/records/$name"
done
chmod -R a+rX "$prefix/bin" "$prefix/scripts" "$prefix/plugins"
chmod 0755 "$prefix" "$prefix/records"
chown "$player" "$prefix/work"
mkdir -p "$prefix/run" # where the service listens (systemd makes the socket itself)
chown "$owner:" "$prefix/run"
chmod 0755 "$prefix/run"

runuser -u "$owner" -- "$prefix/bin/quinzetta-keeper" --listen "$prefix/run/keeper.socket" \
    >"$prefix/service.log" 2>&1 &
for _ in $(seq 50); do
    [ -S "$prefix/run/keeper.socket" ] && break
    sleep 0.1
done
[ -S "$prefix/run/keeper.socket" ] || fail "the service did not listen: $(cat "$prefix/service.log")"
service_pid=$(pgrep -u "$owner" -f quinzetta-keeper | head -n1)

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

# The player's game saves the record through the service.
as_player env -i PATH="$PATH" HOME="$prefix/work" sh "$prefix/scripts/play.sh" \
    "$prefix/bin/quinzetta" "$prefix/work/game" Pia 2 >"$prefix/said.txt" 2>&1 ||
    { cat "$prefix/said.txt"; fail "the player's game failed"; }
grep -q "Ok ho registrato il tuo record, C A M P I O N E" "$prefix/said.txt" ||
    { cat "$prefix/said.txt"; fail "no record message"; }
record_is "$prefix/records" '2\r\n' 'Pia\r\n' || fail "the record was not saved"
[ "$(stat -c '%U %a' "$prefix/records/tavrec5.txt")" = "$owner 600" ] || fail "the record file changed hands"
grep -q "^Keeper Gid:" "$prefix/said.txt" && fail "the game ran a keeper of its own beside the service"
echo "record keeper service: ok"
