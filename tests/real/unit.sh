#!/bin/sh
# SPDX-License-Identifier: MIT
# The keeper service's unit is hardened: systemd's own review scores its exposure at most 1.0,
# and at most 2.0 with the drop-in that lets it reach a school's server; nothing hides the
# connecting player's real user from it (the limits per user and the history need it).
# Usage: unit.sh SERVICE-UNIT SCHOOL-DROP-IN
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
unit=$1
dropin=$2
command -v systemd-analyze >/dev/null || { echo "no systemd-analyze: skipped"; exit 77; }
grep -q '^PrivateUsers=' "$unit" "$dropin" && fail "PrivateUsers= hides the players' users"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The review makes /run/systemd/ when it is not there, which only root can do. A user who is
# not root (with sudo, say, on a machine without systemd running) has it reviewed in a user
# namespace of its own, with a /run of its own; where such namespaces are not allowed, the test
# is skipped.
analyze() {
    if [ -d /run/systemd ] || [ "$(id -u)" = 0 ]; then
        systemd-analyze security --offline=yes --root="$work/root" quinzetta-keeper.service
        return
    fi
    if ! unshare --user --map-root-user --mount true 2>/dev/null; then
        echo "skipped: /run/systemd/ is not there, only root can make it, and this machine allows no user namespace to make it in" >&3
        exit 77
    fi
    unshare --user --map-root-user --mount sh -c 'mount -t tmpfs none /run &&
        exec systemd-analyze security --offline=yes --root="$1" quinzetta-keeper.service' sh "$work/root"
}
exec 3>&1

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
    analyze >"$work/review.txt" 2>&1 || true
    score=$(sed -n 's/^.*Overall exposure level for [^:]*: \([0-9.]*\).*$/\1/p' "$work/review.txt")
    [ -n "$score" ] || { cat "$work/review.txt"; echo "FAIL: no score"; exit 1; }
    echo "exposure${2:+ with the school's drop-in}: $score"
    awk -v score="$score" -v limit="$1" 'BEGIN { exit !(score <= limit) }' ||
        { grep '✗' "$work/review.txt"; echo "FAIL: exposure $score"; exit 1; }
}
review 1.0
review 2.0 "$dropin"
# The drop-in opens the network, waits for it at boot, and nothing else.
[ "$(grep -v '^#' "$dropin" | grep -c .)" = 7 ] || { echo "FAIL: the drop-in changes more"; exit 1; }
