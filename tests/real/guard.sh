#!/bin/sh
# SPDX-License-Identifier: MIT
# The real-program tests never touch a records folder that is not their own: pointed at one
# outside the build tree, a test skips, says why, and leaves the record there as it was.
# Usage: guard.sh TEST-SCRIPT PROGRAM WORKDIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
script=$1
program=$2
work=$3
rm -rf "$work"
elsewhere=$(mktemp -d)
trap 'rm -rf "$elsewhere"' EXIT
printf '12\r\n' >"$elsewhere/tavrec5.txt"
printf 'Ada\r\n' >"$elsewhere/ntavrec5.txt"
code=0
sh "$script" "$program" "$work" "$elsewhere" >"$elsewhere/said.txt" 2>&1 || code=$?
[ "$code" = 77 ] || { cat "$elsewhere/said.txt"; fail "exit $code, not skipped"; }
grep -q "skipped: the program keeps its records in" "$elsewhere/said.txt" || fail "the skip does not say why"
record_is "$elsewhere" '12\r\n' 'Ada\r\n' || fail "the record was touched"
echo "guard: held"
