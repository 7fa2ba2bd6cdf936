#!/bin/sh
# SPDX-License-Identifier: MIT
# The command line answers without a screen: --help in Italian, --version, and one clear
# Italian line with status 1 when there is no screen to open the window on.
# Usage: commandline.sh PROGRAM
set -eu
program=$1
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
out=$(env -i "$program" --help) || fail "--help: exit $?"
echo "$out" | head -n1 | grep -qx "Uso: quinzetta \[--help | --version\]" || fail "--help: $out"
[ "$(echo "$out" | wc -l)" -le 24 ] || fail "--help is longer than a screen"
[ "$(env -i "$program" --version)" = "quinzetta 1.0.0" ] || fail "--version"
for display in "" ":97"; do
    code=0
    said=$(env -i DISPLAY="$display" "$program" 2>&1) || code=$?
    [ "$code" = 1 ] || fail "with DISPLAY='$display': exit $code: $said"
    [ "$(echo "$said" | wc -l)" = 1 ] && echo "$said" | grep -q "non trovo uno schermo" ||
        fail "with DISPLAY='$display': $said"
done
echo "command line: ok"
