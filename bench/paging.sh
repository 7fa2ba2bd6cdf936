#!/bin/sh
# SPDX-License-Identifier: MIT
# Another user's read of the record while a member of il registro's group pages the grid of
# 3 000 children without a pause, against the same reads with nobody paging: rounds of each,
# interleaved, in one run, printed as the ratio of the median read's time. The keeper
# (bench_keeper, built for nobody) keeps a year of games of 3 000 children; nobody, the
# keeper's own user, pages; root reads. Needs root.
# Usage: bench/paging.sh BUILD-DIR
set -eu
build=$1
if [ "$(id -u)" != 0 ]; then
    echo "  another user's read while il registro pages: skipped (needs root, to run two users)"
    exit 0
fi
work=$(mktemp -d /tmp/quinzetta-bench-paging.XXXXXX)
config=/tmp/quinzetta-bench-keeper-config
chmod 0755 "$work"
keeper=""
pager=""
trap '[ -z "$pager" ] || kill "$pager" 2>/dev/null; [ -z "$keeper" ] || kill "$keeper" 2>/dev/null; rm -f "$config/partite.conf"; rm -rf "$work"' EXIT
mkdir -p "$work/records/partite" "$work/run" "$config"
echo "keep = yes" >"$config/partite.conf"
for name in tavrec5.txt ntavrec5.txt tavrec5.journal tavrec5.history; do : >"$work/records/$name"; done
# 3 000 children, 20 games each over the last 120 days, 10 answers a game.
python3 - "$work/records/partite/partite.log" <<'PY'
import sys, time
now = int(time.time())
with open(sys.argv[1], "w") as log:
    for game in range(60000):
        child, started = game % 3000, now - (game % 120) * 86400 - 3600
        gid = "g%d" % game
        log.write("G\t%s\t%d\t%d\tbimbo%d\tBimbo %d\n" % (gid, started, 1000 + child, child, child))
        for n in range(10):
            factor = (game + n) % 10
            log.write("A\t%s\t%d\t%d\t%d\t1500\t%d\n" % (gid, (n + 1) * 2000, factor, n % 4 != 0, 5 * factor))
        log.write("E\t%s\t%d\tT\t7\t3\t7\n" % (gid, started + 300))
PY
chown -R nobody "$work/records" "$work/run"
chmod 0700 "$work/records/partite"
socket="$work/run/keeper.socket"
"$build/bench/bench_keeper" --records "$work/records" --listen "$socket" >"$work/keeper.log" 2>&1 &
keeper=$!
for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.1; done
sleep 2 # its summary of the games, made at its start

# The reader: the time of each of 200 reads, in microseconds, one a line.
reads() {
    python3 - "$socket" <<'PY'
import socket, sys, time
for _ in range(200):
    start = time.monotonic()
    client = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    client.connect(sys.argv[1])
    client.settimeout(30)
    client.send(b"R")
    client.recv(65536)
    client.close()
    print(int((time.monotonic() - start) * 1e6))
    time.sleep(0.002)
PY
}
# The pager: il registro's school year, every page in turn, again and again, on one
# connection; prints the pages it read and the children's rows once, then goes on.
cat >"$work/pager.py" <<'PY'
import socket, struct, sys, time
today = int(time.time()) // 86400
client = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
client.connect(sys.argv[1])
client.settimeout(30)
told = False
while True:
    page, pages, rows = 0, 1, 0
    while page < pages:
        client.send(b"Q" + struct.pack("=iii", today - 130, today, page))
        reply = client.recv(1 << 20)
        pages = struct.unpack_from("=I", reply, 4)[0] if len(reply) >= 8 else 0
        rows += reply.count(b"\n")
        page += 1
    if not told:
        print(pages, rows, flush=True)
        told = True
PY
chmod a+r "$work/pager.py"
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
: >"$work/ratios"
for round in 1 2 3 4 5; do
    quiet=$(reads | median)
    runuser -u nobody -- python3 "$work/pager.py" "$socket" >"$work/pager.txt" 2>&1 &
    pager=$!
    sleep 1
    paged=$(reads | median)
    kill "$pager" 2>/dev/null || true
    wait "$pager" 2>/dev/null || true
    pager=""
    sleep 0.5
    echo "$paged $quiet" | awk '{ printf "%.6f %d %d\n", $1 / $2, $1, $2 }' >>"$work/ratios"
done
summary=$(awk '{ print $1 }' "$work/ratios" | sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.2f (%.2f–%.2f, %d rounds)", m, v[1], v[NR], NR }')
verdict=$(awk '{ print $1 }' "$work/ratios" | sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print (m <= 2) ? "met" : "missed" }')
echo "  another user's read, a member paging 3 000 children / nobody paging: $summary   goal <= 2: $verdict"
echo "  (µs, median reads: paged $(awk '{ print $2 }' "$work/ratios" | median), quiet $(awk '{ print $3 }' "$work/ratios" | median); the pager's pages and rows: $(cat "$work/pager.txt" | head -n 1))"
