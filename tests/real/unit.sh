#!/bin/sh
# SPDX-License-Identifier: MIT
# The keeper service's unit is hardened: systemd's own review scores its exposure at most 1.0,
# and at most 2.0 with the drop-in that lets it reach a school's server; nothing hides the
# connecting player's real user from it (the limits per user and the history need it).
# Usage: unit.sh SERVICE-UNIT SCHOOL-DROP-IN
set -eu
unit=$1
dropin=$2
command -v systemd-analyze >/dev/null || { echo "no systemd-analyze: skipped"; exit 77; }
grep -q '^PrivateUsers=' "$unit" "$dropin" && { echo "FAIL: PrivateUsers= hides the players' users"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The review reads the unit's name from its file, and its drop-ins from a root of units.
review() { # LIMIT [DROP-IN]
    units="$work/root/etc/systemd/system"
    rm -rf "$work/root"
    mkdir -p "$units"
    cp "$unit" "$units/quinzetta-keeper.service"
    if [ -n "${2:-}" ]; then
        mkdir -p "$units/quinzetta-keeper.service.d"
        cp "$2" "$units/quinzetta-keeper.service.d/school.conf"
    fi
    systemd-analyze security --offline=yes --root="$work/root" quinzetta-keeper.service \
        >"$work/review.txt" 2>&1 || true
    score=$(sed -n 's/^.*Overall exposure level for [^:]*: \([0-9.]*\).*$/\1/p' "$work/review.txt")
    [ -n "$score" ] || { cat "$work/review.txt"; echo "FAIL: no score"; exit 1; }
    echo "exposure${2:+ with the school's drop-in}: $score"
    awk -v score="$score" -v limit="$1" 'BEGIN { exit !(score <= limit) }' ||
        { grep '✗' "$work/review.txt"; echo "FAIL: exposure $score"; exit 1; }
}
review 1.0
review 2.0 "$dropin"
# The drop-in opens the network and nothing else.
[ "$(grep -v '^#' "$dropin" | grep -c .)" = 4 ] || { echo "FAIL: the drop-in changes more"; exit 1; }
