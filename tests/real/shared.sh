#!/bin/sh
# SPDX-License-Identifier: MIT
# One record for every user of the machine: the program is setgid games and the records
# folder root:games, so an unprivileged user's game saves a record that the same user cannot
# write, read or lock directly, nor through a plugin loaded into the game. Needs root.
# Usage: shared.sh PROGRAM PREFIX SETUP-SCRIPT INTRUDER-PLUGIN
set -eu
[ "$(id -u)" = 0 ] || { echo "needs root: skipped"; exit 77; }
program=$1
prefix=$2
setup=$3
intruder=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
player=$(test_user player)

# The user, and the group if the machine has none, go again at the end, with every process
# the user ran (the games and their keepers, which outlive the runuser in front of them); the
# host is then checked to be as it was.
made_group=no
getent group games >/dev/null || { groupadd -r games; made_group=yes; }
add_user "$player"
forget_player() {
    status=$?
    forget_users "$player" || status=1
    rm -rf "$prefix"
    [ "$made_group" = no ] || groupdel games || status=1
    exit "$status"
}
trap forget_player EXIT

# Lay the program out as an install does, and set up the records as root.
rm -rf "$prefix"
mkdir -p "$prefix/bin/suoni" "$prefix/scripts" "$prefix/work" "$prefix/plugins/generic"
cp "$intruder" "$prefix/plugins/generic/"
cp "$program" "$prefix/bin/quinzetta"
cp "$(dirname "$program")/../suoni/"*.wav "$prefix/bin/suoni/"
cp "$here/lib.sh" "$here/play.sh" "$here/told.sh" "$here/atspi.py" "$prefix/scripts/"
chmod -R a+rX "$prefix"
chown "$player" "$prefix/work"
cmake -DRECORDS_DIR="$prefix/records" -DGROUP=games -DEXE="$prefix/bin/quinzetta" -P "$setup"

[ "$(stat -c '%U:%G %a' "$prefix/records")" = "root:games 755" ] || fail "records folder: $(stat -c '%U:%G %a' "$prefix/records")"
for name in tavrec5.txt ntavrec5.txt tavrec5.journal tavrec5.history; do
    [ "$(stat -c '%U:%G %a %s' "$prefix/records/$name")" = "root:games 660 0" ] ||
        fail "$name: $(stat -c '%U:%G %a %s' "$prefix/records/$name")"
done
[ "$(stat -c '%G %a' "$prefix/bin/quinzetta")" = "games 2755" ] || fail "program not setgid games"

as_player() { runuser -u "$player" -- "$@"; }
# The player cannot write the records, nor plant a link beside them.
as_player sh -c "echo 99 > '$prefix/records/tavrec5.txt'" 2>/dev/null && fail "the player wrote the record"
as_player ln -s /etc/passwd "$prefix/records/x" 2>/dev/null && fail "the player planted a link"
# Nor read them, nor lock them to stop everyone's saves.
as_player cat "$prefix/records/tavrec5.txt" >/dev/null 2>&1 && fail "the player read the record"
as_player flock -s -n "$prefix/records/tavrec5.txt" true 2>/dev/null && fail "the player locked the record"

# A plugin the player makes the game load reaches no record file, by descriptor or by name.
printf '12\r\n' >"$prefix/records/tavrec5.txt"
printf 'Ada\r\n' >"$prefix/records/ntavrec5.txt"
as_player env -i PATH="$PATH" HOME="$prefix/work" QT_QPA_PLATFORM=offscreen \
    QT_PLUGIN_PATH="$prefix/plugins" QT_QPA_GENERIC_PLUGINS="intruder:$prefix/records" \
    INTRUDER_REPORT="$prefix/work/intruder.txt" INTRUDER_BY_NAME=1 \
    "$prefix/bin/quinzetta" >"$prefix/intruder.log" 2>&1 &
await_intruder "$prefix/work/intruder.txt" $! "$prefix/intruder.log"
grep -q written "$prefix/work/intruder.txt" && fail "the plugin wrote: $(cat "$prefix/work/intruder.txt")"
record_is "$prefix/records" '12\r\n' 'Ada\r\n' || fail "the plugin changed the record"
truncate -s 0 "$prefix/records/tavrec5.txt" "$prefix/records/ntavrec5.txt"

# The player's game, through the setgid program, does save the record.
as_player env -i PATH="$PATH" HOME="$prefix/work" sh "$prefix/scripts/play.sh" \
    "$prefix/bin/quinzetta" "$prefix/work/game" Pia 2 >"$prefix/said.txt" 2>&1 ||
    { cat "$prefix/said.txt"; fail "the player's game failed"; }
grep -q "Ok ho registrato il tuo record, C A M P I O N E" "$prefix/said.txt" || { cat "$prefix/said.txt"; fail "no record message"; }
record_is "$prefix/records" '2\r\n' 'Pia\r\n' || fail "the record was not saved"
[ "$(stat -c '%U:%G %a' "$prefix/records/tavrec5.txt")" = "root:games 660" ] || fail "record file changed hands"
# Its games are not kept: only the package's service keeps them, where no player reads them.
[ ! -e "$prefix/records/partite" ] || fail "the setgid game keeps its games: $(ls -l "$prefix/records")"

# The game gave up the group before anything else ran: real, effective and saved ids are all
# the player's own.
games=$(getent group games | cut -d: -f3)
own=$(id -g "$player")
grep -q "^Gid:[[:space:]]*$own[[:space:]]*$own[[:space:]]*$own[[:space:]]*$own\$" "$prefix/said.txt" ||
    fail "the game kept a group: $(grep '^Gid:' "$prefix/said.txt") (games is $games)"
grep -q "^Keeper Gid:[[:space:]]*$own[[:space:]]*$own[[:space:]]*$own[[:space:]]*$own\$" "$prefix/said.txt" ||
    fail "the record keeper kept a group: $(grep 'Gid:' "$prefix/said.txt") (games is $games)"

# A records folder only the games group may search: the keeper, once it has given the group
# up, cannot check its files by name, and says so at start-up, not as a false reason later.
chmod 0770 "$prefix/records"
as_player env -i PATH="$PATH" HOME="$prefix/work" sh "$prefix/scripts/told.sh" \
    "$prefix/bin/quinzetta" "$prefix/work/closed" >"$prefix/closed.txt" 2>&1 || true
grep -q "la cartella dei record è chiusa" "$prefix/closed.txt" ||
    fail "a closed folder: $(cat "$prefix/closed.txt")"
chmod 0755 "$prefix/records"

# With the record files gone, the installed game creates none: it says records cannot be kept.
rm -f "$prefix/records/"*
as_player env -i PATH="$PATH" HOME="$prefix/work" QT_QPA_PLATFORM=offscreen \
    "$prefix/bin/quinzetta" >/dev/null 2>&1 &
missing_pid=$!
sleep 2
kill "$missing_pid" 2>/dev/null || true
wait "$missing_pid" 2>/dev/null || true
[ -z "$(ls -A "$prefix/records")" ] || fail "the game created $(ls -A "$prefix/records")"
echo "shared records: ok"
