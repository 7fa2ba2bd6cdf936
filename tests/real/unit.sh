#!/bin/sh
# SPDX-License-Identifier: MIT
# The keeper service's unit is hardened: systemd's own review scores its exposure at most 1.0,
# and nothing hides the connecting player's real user from it (the limits per user and the
# history need it). Usage: unit.sh SERVICE-UNIT
set -eu
unit=$1
command -v systemd-analyze >/dev/null || { echo "no systemd-analyze: skipped"; exit 77; }
grep -q '^PrivateUsers=' "$unit" && { echo "FAIL: PrivateUsers= hides the players' users"; exit 1; }
# The review reads the unit's name from its file: the one the package installs.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$unit" "$work/quinzetta-keeper.service"
systemd-analyze security --offline=yes "$work/quinzetta-keeper.service" >"$work/review.txt" 2>&1 || true
score=$(sed -n 's/^.*Overall exposure level for [^:]*: \([0-9.]*\).*$/\1/p' "$work/review.txt")
[ -n "$score" ] || { cat "$work/review.txt"; echo "FAIL: no score"; exit 1; }
echo "exposure: $score"
awk -v score="$score" 'BEGIN { exit !(score <= 1.0) }' || { grep '✗' "$work/review.txt"; echo "FAIL: exposure $score"; exit 1; }
