#!/bin/sh
# SPDX-License-Identifier: MIT
# What keeping every game costs: the game against the same tree before it kept games, side by
# side over interleaved rounds (exec to the first question drawn, and an answer's feedback
# drawn), and the keeper service's memory as games accumulate. Prints ratios with their goals.
# Usage: bench/games.sh BUILD-DIR   (the build of bench/run.sh; BEFORE names the commit to
# compare with, RUNS the rounds, 21 unless set)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$1
runs=${RUNS:-21}
before=${BEFORE:-d70943d}
dir=/tmp/quinzetta-bench-games
keeper=""
servers=""
stop() {
    kill $servers 2>/dev/null || true
    [ -z "$keeper" ] || kill "$keeper" 2>/dev/null || true
    rm -rf "$dir"
}
trap stop EXIT
rm -rf "$dir"
mkdir -p "$dir/source" "$dir/records" "$dir/before-records" "$dir/runtime"
chmod 0700 "$dir/runtime"

. "$top/bench/stats.sh"
figure() { # label, goal, then the ratios on standard input
    ratios_=$(cat)
    printf '  %-44s %s   goal <= %s: %s\n' "$1" "$(echo "$ratios_" | median)" "$2" \
        "$(echo "$ratios_" | verdict "$2")"
}

echo "keeping every game, game / the game at $before (before it kept games):"
# The game as it was, built the same way from that commit's tree.
git -C "$top" archive "$before" | tar -x -C "$dir/source"
cmake -S "$dir/source" -B "$dir/before" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DQUINZETTA_RECORDS_DIR="$dir/before-records" >/dev/null
cmake --build "$dir/before" -j"$(nproc)" --target quinzetta quinzetta-keeper >/dev/null
cmake -S "$top" -B "$dir/now" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DQUINZETTA_RECORDS_DIR="$dir/records" >/dev/null
cmake --build "$dir/now" -j"$(nproc)" --target quinzetta quinzetta-keeper >/dev/null

desktop "$dir"
dbus-run-session -- /usr/bin/python3 "$top/bench/sequence.py" start "$runs" "$dir/now/quinzetta" \
    "$dir/before/quinzetta" >"$dir/start.txt"
ratio_of 1 3 <"$dir/start.txt" | figure "exec to first question drawn:" 1.02
dbus-run-session -- /usr/bin/python3 "$top/bench/sequence.py" answers "$runs" 10 \
    "$dir/now/quinzetta" "$dir/before/quinzetta" >"$dir/answers.txt"
ratio_of 1 2 <"$dir/answers.txt" | figure "an answer's Enter to its feedback drawn:" 1.02
echo "    (ms, medians of each round's median: now $(awk '$1 == 0 { print $2 * 1000 }' "$dir/answers.txt" | median), before $(awk '$1 == 1 { print $2 * 1000 }' "$dir/answers.txt" | median))"
[ -s "$dir/records/partite/partite.log" ] || echo "  (the game kept no games: the figures above are not what they say)"

# The keeper service's memory as games accumulate: batches of 2 000 games of 10 answers, the
# resident size after each, once the answers are on disk.
mkdir -p "$dir/service/run" "$dir/service/records/partite" /tmp/quinzetta-bench-keeper-config
for name in tavrec5.txt ntavrec5.txt tavrec5.journal tavrec5.history; do : >"$dir/service/records/$name"; done
# Run as root, the keeper serves as the user it was built for (nobody), as the package's does.
[ "$(id -u)" != 0 ] || chown -R nobody "$dir/service"
chmod 0755 "$dir" "$dir/service"
socket=$dir/service/run/keeper.socket
"$build/bench/bench_keeper" --records "$dir/service/records" --listen "$socket" >"$dir/keeper.log" 2>&1 &
keeper=$!
for _ in $(seq 50); do [ -S "$socket" ] && break; sleep 0.1; done
: >"$dir/memory.txt"
for batch in 1 2 3 4 5; do
    python3 "$top/bench/feed.py" "$socket" 2000 10
    sleep 1.5 # the last answers written
    echo "$((batch * 2000)) $(awk '/^VmRSS:/ { r = $2 } /^VmHWM:/ { h = $2 } END { print r, h }' "/proc/$keeper/status") $(stat -c %s "$dir/service/records/partite/partite.log")" >>"$dir/memory.txt"
done
first=$(head -n1 "$dir/memory.txt" | awk '{ print $2 }')
last=$(tail -n1 "$dir/memory.txt" | awk '{ print $2 }')
verdict_=$(echo "$last $first" | awk '{ print ($1 / $2 <= 1.05) ? "met" : "missed" }')
printf '  %-44s %s   goal <= 1.05 (flat): %s\n' "keeper's resident memory, 10 000 games / 2 000:" \
    "$(echo "$last $first" | awk '{ printf "%.2f", $1 / $2 }')" "$verdict_"
echo "    (games, resident KiB, peak KiB, games file bytes: $(tr '\n' ';' <"$dir/memory.txt" | sed 's/;$//; s/;/; /g'))"
! grep -q "refused" "$dir/keeper.log" || echo "    (the keeper refused some: $(grep refused "$dir/keeper.log" | head -n1))"
