#!/bin/sh
# SPDX-License-Identifier: MIT
# The command line answers without a screen: --help in Italian, --version, an unknown option
# or argument refused, Qt's own options let through, and one clear Italian line with status 1
# when there is no screen to open the window on.
# Il registro does the same, and writes its --csv and --pdf with no screen at all; the keeper
# takes -v as --version, as the game does.
# Usage: commandline.sh PROGRAM VERSION REGISTRO KEEPER
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
program=$1
version=$2
registro=$3
keeper=$4
# PROGRAM, with each DISPLAY, says in one line starting "NAME: non trovo uno schermo" that it
# finds no screen, and exits 1, within a few seconds.
no_screen() { # PROGRAM NAME DISPLAY...
    shown=$1
    name=$2
    shift 2
    for display; do
        code=0
        said=$(env -i DISPLAY="$display" timeout 20 "$shown" 2>&1) || code=$?
        [ "$code" = 1 ] && [ "$(echo "$said" | wc -l)" = 1 ] &&
            echo "$said" | grep -q "^$name: non trovo uno schermo" ||
            fail "$name with DISPLAY='$display': exit $code: $said"
    done
}
# A display that takes the connection and never answers the X setup: 127.0.0.1:$quiet, a
# number free on this machine (another run's tests may hold one at the same time); its
# process in silent, the file it tells its number in heard.
silent_display() {
    heard=$(mktemp)
    python3 -c 'import random, socket, sys, time
s = socket.socket()
for port in random.sample(range(6100, 7000), 900):
    try:
        s.bind(("127.0.0.1", port))
        break
    except OSError:
        continue
s.listen(8)
print(port - 6000, flush=True)
time.sleep(60)' >"$heard" &
    silent=$!
    for _ in $(seq 50); do
        quiet=$(cat "$heard" 2>/dev/null)
        [ -n "$quiet" ] && python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", 6000 + int(sys.argv[1])), 1)' "$quiet" 2>/dev/null && break
        sleep 0.1
    done
}
out=$(env -i "$program" --help) || fail "--help: exit $?"
echo "$out" | head -n1 | grep -qx "Uso: quinzetta \[--help | --version\]" || fail "--help: $out"
echo "$out" | grep -q "Per segnalare un problema: con il pacchetto Debian, reportbug quinzetta" ||
    fail "--help: where to report"
echo "$out" | grep -Eq '@|https?:' && fail "--help names an address"
[ "$(echo "$out" | wc -l)" -le 24 ] || fail "--help is longer than a screen"
[ "$(env -i "$program" -h | head -n1)" = "Uso: quinzetta [--help | --version]" ] || fail "-h"
out=$(env -i "$program" --version)
[ "$(echo "$out" | head -n1)" = "quinzetta $version" ] || fail "--version: $out"
echo "$out" | grep -q "^Copyright" && echo "$out" | grep -q "Licenza MIT" || fail "--version: $out"
# Output that cannot be written is an error, not a success.
code=0
env -i "$program" --help >/dev/full 2>/dev/null || code=$?
[ "$code" = 1 ] || fail "--help >/dev/full: exit $code"

# Refused with status 2 and a hint: an unknown option, an argument, anything after "--".
for args in "--colour" "-x" "partita" "-- --version"; do
    code=0
    # shellcheck disable=SC2086 # the words are the arguments
    said=$(env -i "$program" $args 2>&1) || code=$?
    [ "$code" = 2 ] || fail "'$args': exit $code: $said"
    echo "$said" | grep -q "^quinzetta: " && echo "$said" | grep -q "quinzetta --help" ||
        fail "'$args': $said"
done

# No screen: one line, status 1; a display given with Qt's -display is the one checked.
no_screen "$program" quinzetta "" ":97"
# A display over TCP that nothing serves (ssh -X with nothing forwarded), a host that never
# answers, one that takes the connection and never answers the X setup, and a server that
# does not let this user in: the same line, in a few seconds.
silent_display
no_screen "$program" quinzetta localhost:57 192.0.2.1:0 "127.0.0.1:$quiet"
kill "$silent"
rm -f "$heard"
if command -v Xvfb >/dev/null && command -v xauth >/dev/null; then
    # On a display number free on this machine, with a cookie nobody is given.
    work=$(mktemp -d)
    xauth -f "$work/server" add :0 . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
    Xvfb -displayfd 3 -listen tcp -auth "$work/server" 3>"$work/display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    refusing=$(head -n1 "$work/display")
    code=0
    said=$(env -i DISPLAY="localhost:$refusing" XAUTHORITY="$work/none" timeout 20 "$program" 2>&1) || code=$?
    kill "$xvfb"
    rm -rf "$work"
    [ "$code" = 1 ] && [ "$(echo "$said" | wc -l)" = 1 ] && echo "$said" | grep -q "non trovo uno schermo" ||
        fail "with a display that refuses this user: exit $code: $said"
fi
code=0
said=$(env -i "$program" -display :97 2>&1) || code=$?
[ "$code" = 1 ] && echo "$said" | grep -q "non trovo uno schermo" || fail "-display :97: exit $code: $said"
# Qt's -platform option reaches Qt: the game starts on it and waits for the player's name.
code=0
env -i HOME=/nonexistent timeout 3 "$program" -platform offscreen >/dev/null 2>&1 || code=$?
[ "$code" = 124 ] || fail "-platform offscreen: exit $code"

# Il registro: the same answers, the same refusals, the same line for a display that never
# answers; its exports need no display at all.
[ "$(env -i "$registro" --help | head -n1)" = "Uso: quinzetta-registro [--csv FILE] [--pdf FILE] [--help | --version]" ] ||
    fail "the registro's --help: $(env -i "$registro" --help 2>&1)"
[ "$(env -i "$registro" --version | head -n1)" = "quinzetta-registro $version" ] || fail "the registro's --version"
for args in "--bogus" "-v2" "partita"; do
    code=0
    # shellcheck disable=SC2086 # the words are the arguments
    said=$(env -i "$registro" $args 2>&1) || code=$?
    [ "$code" = 2 ] && echo "$said" | grep -q "^quinzetta-registro: " && echo "$said" | grep -q "quinzetta-registro --help" ||
        fail "the registro's '$args': exit $code: $said"
done
silent_display
no_screen "$registro" quinzetta-registro "" ":97" "127.0.0.1:$quiet"
kill "$silent"
rm -f "$heard"
work=$(mktemp -d)
code=0
said=$(cd "$work" && env -i HOME="$work" timeout 60 "$registro" --csv "$work/registro.csv" 2>&1) || code=$?
[ "$code" = 0 ] && [ "$(head -c 3 "$work/registro.csv" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
    { rm -rf "$work"; fail "the registro's --csv with no display: exit $code: $said"; }
rm -rf "$work"
[ "$(env -i "$keeper" -v)" = "quinzetta-keeper $version" ] || fail "the keeper's -v"
echo "command line: ok"
