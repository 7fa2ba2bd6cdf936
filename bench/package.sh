#!/bin/sh
# SPDX-License-Identifier: MIT
# The game as the package runs it, against the same window, bare: built for the keeper
# service, which it connects to and never forks, first with the service already running
# (accessibility off, then on), then with the service started by its socket when the game
# first connects, a fresh start each round (systemd's socket activation, as
# systemd-socket-activate does it). Interleaved rounds, printed as ratios.
# Usage: bench/package.sh BUILD-DIR   (the benchmarks built there; bench/run.sh calls it)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
runs=${RUNS:-11}
dir=/tmp/quinzetta-bench-startup
socket=$dir/keeper.socket
# The service runs as its own user, as the package's does: nobody, when run as root (a
# service started with --listen becomes that user itself, one started by its socket is
# started as it).
as_owner() {
    if [ "$(id -u)" = 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; else "$@"; fi
}
stop_service() {
    [ ! -s "$dir/service.pid" ] || kill "$(cat "$dir/service.pid")" 2>/dev/null || true
    : >"$dir/service.pid"
    rm -f "$socket"
}
# Called by sequence.py before each of the game's rounds: the service stopped, and its socket
# made again by an activator that starts it at the first connection.
if [ "${2:-}" = --fresh-socket ]; then
    stop_service
    as_owner systemd-socket-activate --seqpacket -l "$socket" "$build/bench/bench_service" \
        >>"$dir/service.log" 2>&1 &
    echo $! >"$dir/service.pid"
    for _ in $(seq 100); do [ -S "$socket" ] && exit 0; sleep 0.02; done
    echo "the service's socket did not appear" >&2
    exit 1
fi

servers=""
stop() {
    kill $servers 2>/dev/null || true
    stop_service
    rm -rf "$dir"
}
trap stop EXIT
rm -rf "$dir"
mkdir -p "$dir/records/partite" "$dir/runtime"
for name in tavrec5.txt ntavrec5.txt tavrec5.journal tavrec5.history; do : >"$dir/records/$name"; done
[ "$(id -u)" != 0 ] || chown -R nobody "$dir" "$dir/records"
chmod 0755 "$dir"
chmod 0700 "$dir/runtime"
[ "$(id -u)" != 0 ] || chown root "$dir/runtime"
. "$top/bench/stats.sh"
figure() { # label, goal ("" for none), then the ratios on standard input
    ratios_=$(cat)
    if [ -n "$2" ]; then
        printf '  %-44s %s   goal <= %s: %s\n' "$1" "$(echo "$ratios_" | median)" "$2" \
            "$(echo "$ratios_" | verdict "$2")"
    else
        printf '  %-44s %s\n' "$1" "$(echo "$ratios_" | median)"
    fi
}

desktop "$dir"

game=$build/bench/bench_game_service
same=$build/bench/bare_same_window
echo "the package's set-up, the game on its keeper service / same window, bare:"
# The service running, as once any game has been played since the machine started.
"$build/bench/bench_service" --records "$dir/records" --listen "$socket" >"$dir/service.log" 2>&1 &
echo $! >"$dir/service.pid"
for _ in $(seq 50); do [ -S "$socket" ] && break; sleep 0.1; done
[ -S "$socket" ] || { echo "  the service did not start: $(cat "$dir/service.log")"; exit 1; }
for access in off on; do
    if [ "$access" = on ]; then export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1; else unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON; fi
    dbus-run-session -- /usr/bin/python3 "$top/bench/sequence.py" start "$runs" "$game" "$same" \
        >"$dir/running.$access.txt"
    ratio_of 1 3 <"$dir/running.$access.txt" |
        figure "service running, exec to question, a11y $access:" 1.02
done
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON
stop_service
# The service's first start, by its socket, at the game's first connection.
BEFORE_RUN="sh $top/bench/package.sh $build --fresh-socket" dbus-run-session -- \
    /usr/bin/python3 "$top/bench/sequence.py" start "$runs" "$game" "$same" >"$dir/activated.txt"
ratio_of 1 3 <"$dir/activated.txt" | figure "service started by its socket, exec to question:" ""
grep -q "games served" "$dir/service.log" ||
    echo "  (the service served no game: the figures above are not what they say)"
ms() { column_of "$1" 3 <"$dir/$2.txt" | awk '{ print $1 * 1000 }' | median; }
echo "    (ms, exec to question: service running $(ms 0 running.off), started by its socket $(ms 0 activated), bare $(ms 1 activated))"
