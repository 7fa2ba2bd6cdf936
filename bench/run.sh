#!/bin/sh
# SPDX-License-Identifier: MIT
# Measures the game against a bare Qt Widgets window, side by side in one run, and prints each
# figure as a ratio with its median and spread over interleaved runs.
# Usage: bench/run.sh [BUILD-DIR]   (builds the game and the benchmarks there first)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}
runs=${RUNS:-11}
"$top/tools/deps.sh" test >/dev/null
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DQUINZETTA_BENCHMARKS=ON \
    -DQUINZETTA_RECORDS_DIR="$build/records" >/dev/null
cmake --build "$build" -j"$(nproc)" --target quinzetta bare_window bare_dialog bench_paint >/dev/null
game=$build/quinzetta
bare=$build/bench/bare_window
dialog=$build/bench/bare_dialog
work=$(mktemp -d)
# Every server started here is stopped at the end, by its own pid (a shell's job list is not
# kept in an exit trap).
servers=""
trap 'kill $servers 2>/dev/null; rm -rf "$work"' EXIT

# median and spread of a column of numbers: "median (min–max)"
summary() {
    sort -g | awk '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.2f (%.2f–%.2f, %d runs)", m, v[1], v[NR], NR }'
}
# pairs lines "index value" into ratios of program 0 to program $1 (default 1), one a line
ratios() {
    awk -v other="${1:-1}" '$1 == 0 { g[++ng] = $2 } $1 == other { b[++nb] = $2 }
         END { for (i = 1; i <= ng && i <= nb; i++) printf "%.6f\n", g[i] / b[i] }'
}

display() {
    exec 3>"$work/display.$1"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    echo $! >"$work/server.$1"
    for _ in $(seq 100); do [ -s "$work/display.$1" ] && break; sleep 0.1; done
    echo ":$(head -n1 "$work/display.$1")"
}

echo "Benchmarks: game against a bare Qt 6 Widgets window, $(nproc) cores"

# 1. Start-up: exec to the first window mapped (the name dialog), no window manager.
DISPLAY=$(display startup)
servers="$servers $(cat "$work/server.startup")"
DISPLAY=$DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work \
    /usr/bin/python3 "$top/bench/mapped.py" "$runs" "$game" "$bare" "$dialog" >"$work/startup.txt"
echo "start-up, game / bare window:        $(ratios 1 <"$work/startup.txt" | summary)   goal <= 1.25"
echo "  game / bare one-line dialog:       $(ratios 2 <"$work/startup.txt" | summary)   (the least a first window with text costs)"

# 2 and 3 need a window manager: the game window is maximized and becomes active.
DISPLAY=$(display play)
servers="$servers $(cat "$work/server.play")"
export DISPLAY XDG_RUNTIME_DIR=$work
openbox >/dev/null 2>&1 &
servers="$servers $!"
sleep 1
wait_title() {
    for _ in $(seq 200); do
        xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1 && return 0
        sleep 0.05
    done
    return 1
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
peak_kib() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status"; }

# 2. Memory: peak resident size while a game is played (20 answers), against the bare window.
: >"$work/memory.txt"
i=0
while [ "$i" -lt 5 ]; do
    "$game" >/dev/null 2>&1 &
    pid=$!
    wait_title '^Quinzetta del 5$' >/dev/null
    xdotool type Ugo
    xdotool key Return
    sleep 0.3
    xdotool key Return
    wait_title '^Giochiamo' >/dev/null
    sleep 0.5
    for answer in 5 10 15 20 25 30 35 40 45 0 5 10 15 20 25 30 35 40 45 0; do
        xdotool type "$answer"
        xdotool key Return
        sleep 0.05
        xdotool key Return
    done
    sleep 0.5
    echo "0 $(peak_kib "$pid")" >>"$work/memory.txt"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    "$bare" >/dev/null 2>&1 &
    pid=$!
    wait_title '^bare$' >/dev/null
    sleep 1
    echo "1 $(peak_kib "$pid")" >>"$work/memory.txt"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    i=$((i + 1))
done
echo "peak memory, game / bare window:     $(ratios <"$work/memory.txt" | summary)   goal <= 1.3"
echo "  (game peak $(awk '$1 == 0 { print $2 }' "$work/memory.txt" | summary) KiB)"

# 3. Idle: CPU time over 60 s with the clock running and nobody typing, beside the bare window.
"$game" >/dev/null 2>&1 &
game_pid=$!
wait_title '^Quinzetta del 5$' >/dev/null
xdotool key Return
sleep 0.3
xdotool key Return
wait_title '^Giochiamo' >/dev/null
"$bare" >/dev/null 2>&1 &
bare_pid=$!
sleep 2
game_start=$(cpu_ticks "$game_pid")
bare_start=$(cpu_ticks "$bare_pid")
sleep "${IDLE_SECONDS:-60}"
game_used=$(($(cpu_ticks "$game_pid") - game_start))
bare_used=$(($(cpu_ticks "$bare_pid") - bare_start))
hz=$(getconf CLK_TCK)
echo "idle CPU over ${IDLE_SECONDS:-60} s: game $(awk -v t="$game_used" -v h="$hz" 'BEGIN { printf "%.2f", t / h }') s, bare window $(awk -v t="$bare_used" -v h="$hz" 'BEGIN { printf "%.2f", t / h }') s (CPU seconds, not wall-clock)   goal < 0.1 s a minute"
kill "$game_pid" "$bare_pid"

# 4 and 5. Painting a 3840 × 2160 window, with QBENCHMARK, several runs.
: >"$work/paint.txt"
i=0
while [ "$i" -lt 5 ]; do
    QT_QPA_PLATFORM=offscreen "$build/bench/bench_paint" 2>/dev/null | awk '
        /^RESULT/ { name = $3; sub(/\(\).*/, "", name); sub(/.*::/, "", name)
                    if ($0 ~ /right/) name = name "_right"; if ($0 ~ /wrong/) name = name "_wrong" }
        /msecs per iteration/ { print name, $1 }' >>"$work/paint.txt"
    i=$((i + 1))
done
paint_ratio() {
    awk -v a="$1" -v b="$2" '$1 == a { x[++n] = $2 } $1 == b { y[++m] = $2 }
        END { for (i = 1; i <= n; i++) printf "%.6f\n", x[i] / y[i] }' "$work/paint.txt" | summary
}
echo "gradient / plain fill, 3840x2160:    $(paint_ratio gradient plainFill)   goal <= 2"
echo "answer feedback / gradient paint:"
echo "  right answer (gradient kept):      $(paint_ratio answerFeedback_right gradient)"
echo "  wrong answer (background black):   $(paint_ratio answerFeedback_wrong gradient)"
echo "  one 60 Hz frame is the goal: the feedback repaints the whole 3840x2160 window once"
