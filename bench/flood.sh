#!/bin/sh
# SPDX-License-Identifier: MIT
# Another user's read of the record while one user churns connections to the keeper service at
# full speed, against the same reads with nobody churning: rounds of each, interleaved, in one
# run, printed as the ratio of the median read's time. The keeper runs as nobody from the
# build's own program, the churners as daemon, the reader as root. Needs root.
# Usage: bench/flood.sh BUILD-DIR
set -eu
build=$1
top=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" != 0 ]; then
    echo "  another user's read under churn: skipped (needs root, to run three users)"
    exit 0
fi
work=$(mktemp -d /tmp/quinzetta-bench-flood.XXXXXX)
chmod 0755 "$work"
keeper=""
trap '[ -z "$keeper" ] || kill "$keeper" 2>/dev/null; pkill -u daemon -f keeperclient.py 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/records" "$work/run"
for name in tavrec5.txt ntavrec5.txt tavrec5.journal tavrec5.history; do : >"$work/records/$name"; done
chown -R nobody "$work/records" "$work/run"
cp "$top/tests/real/keeperclient.py" "$work/"
chmod a+r "$work/keeperclient.py"
socket="$work/run/keeper.socket"
runuser -u nobody -- "$build/quinzetta-keeper" --records "$work/records" --listen "$socket" \
    >"$work/keeper.log" 2>&1 &
keeper=$!
for _ in $(seq 50); do [ -S "$socket" ] && break; sleep 0.1; done

# The reader: the time of each of 200 reads, in microseconds, one a line.
reads() {
    python3 - "$socket" <<'PY'
import socket, sys, time
for _ in range(200):
    start = time.monotonic()
    client = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    client.connect(sys.argv[1])  # blocking: a full backlog makes it wait, as the game does
    client.settimeout(30)
    client.send(b"R")
    client.recv(65536)
    client.close()
    print(int((time.monotonic() - start) * 1e6))
PY
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
: >"$work/ratios"
for round in 1 2 3 4 5; do
    quiet=$(reads | median)
    for _ in 1 2 3 4; do
        runuser -u daemon -- python3 "$work/keeperclient.py" "$socket" churn 30 >/dev/null 2>&1 &
    done
    sleep 0.5
    churned=$(reads | median)
    pkill -u daemon -f keeperclient.py 2>/dev/null || true
    sleep 0.5
    echo "$churned $quiet" | awk '{ printf "%.6f\n", $1 / $2 }' >>"$work/ratios"
done
summary=$(sort -g "$work/ratios" | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.2f (%.2f–%.2f, %d rounds)", m, v[1], v[NR], NR }')
echo "  another user's read, one user churning at full speed / nobody churning: $summary"
echo "  (the keeper's log: $(wc -l <"$work/keeper.log") lines)"
