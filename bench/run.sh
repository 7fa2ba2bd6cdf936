#!/bin/sh
# SPDX-License-Identifier: MIT
# Measures the game against bare Qt Widgets programs, side by side in one run, and prints each
# figure as a ratio with its median and spread over interleaved runs.
# Usage: bench/run.sh [BUILD-DIR]   (builds the game and the benchmarks there first)
# RUNS sets the rounds (11 unless set); PARTS, a few of startup play greeting package memory
# idle paint flood paging school registro games, measures those alone (every one unless set).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}
runs=${RUNS:-11}
"$top/tools/deps.sh" test >/dev/null
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DQUINZETTA_BENCHMARKS=ON \
    -DQUINZETTA_RECORDS_DIR="$build/records" >/dev/null
cmake --build "$build" -j"$(nproc)" --target quinzetta quinzetta-keeper bare_window bare_dialog bare_sequence bare_same_window bench_paint \
    bench_school_save bench_game_files bench_game_school bench_keeper quinzetta-registro bare_registro_table \
    bench_game_service bench_service >/dev/null
game=$build/quinzetta
bare=$build/bench/bare_window
dialog=$build/bench/bare_dialog
sequence=$build/bench/bare_sequence
same=$build/bench/bare_same_window
work=$(mktemp -d)
# Every server started here is stopped at the end, by its own pid (a shell's job list is not
# kept in an exit trap).
servers=""
trap 'kill $servers 2>/dev/null; rm -rf "$work"' EXIT

. "$top/bench/stats.sh"
part() { # whether part $1 is measured
    case " ${PARTS:-all} " in *" all "* | *" $1 "*) return 0 ;; esac
    return 1
}
# a figure's line: the ratios' summary, the goal, and whether the median meets it; when it does
# not, the reason known for it (bench/README.md has the figures behind it)
figure() { # label, goal, reason, then the ratios on standard input
    ratios_=$(cat)
    verdict_=$(echo "$ratios_" | verdict "$2")
    printf '  %-36s %s   goal <= %s: %s\n' "$1" "$(echo "$ratios_" | median)" "$2" "$verdict_"
    [ "$verdict_" = met ] || [ -z "${3:-}" ] || echo "    (missed: $3)"
}
# what the game does that the bare programs do not, between the greeting and its question
game_work="the game renders its pictures (SVG), starts its record keeper and reads the record, and opens its sound, where the bare program does none of it"
# pairs lines "index value" into ratios of program 0 to program $1 (default 1), one a line
ratios() {
    ratio_of "${1:-1}" 2
}

display() {
    exec 3>"$work/display.$1"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    echo $! >"$work/server.$1"
    for _ in $(seq 100); do [ -s "$work/display.$1" ] && break; sleep 0.1; done
    echo ":$(head -n1 "$work/display.$1")"
}

echo "Benchmarks: game against bare Qt 6 Widgets programs, $(nproc) cores, a 1280x800 screen"

# 1. Start-up: exec to the first window mapped (the name dialog), no window manager.
if part startup; then
DISPLAY=$(display startup)
servers="$servers $(cat "$work/server.startup")"
DISPLAY=$DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work \
    /usr/bin/python3 "$top/bench/mapped.py" "$runs" "$game" "$bare" "$dialog" >"$work/startup.txt"
echo "exec to name dialog mapped, no window manager:"
echo "  game / bare one-line dialog:       $(ratios 2 <"$work/startup.txt" | median)   goal <= 1.1"
echo "  game / bare window:                $(ratios 1 <"$work/startup.txt" | median)   (a window with no text at all)"
fi

# 2 and 3 need a window manager: the game window is maximized and becomes active. Each runs
# in a session bus of its own, as on a desktop.
DISPLAY=$(display play)
servers="$servers $(cat "$work/server.play")"
export DISPLAY XDG_RUNTIME_DIR=$work
openbox >/dev/null 2>&1 &
servers="$servers $!"
sleep 1

# 2. Exec to the first question drawn, the name and the greeting answered as soon as each has
# the keyboard, against a bare program showing the same three windows; accessibility off (as
# on most desktops), then on (as with a screen reader).
if part play; then
for access in off on; do
    if [ "$access" = on ]; then export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1; else unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON; fi
    dbus-run-session -- /usr/bin/python3 "$top/bench/sequence.py" start "$runs" "$game" "$sequence" \
        "$same" >"$work/sequence.$access.txt"
    echo "accessibility $access, game / bare three-window program:"
    # No goal: the bare program showing the same window is itself more than 1.1 times this one.
    echo "  exec to first question drawn:        $(ratio_of 1 3 <"$work/sequence.$access.txt" | median)"
    echo "  main window mapped to drawn:         $(ratio_of 1 4 <"$work/sequence.$access.txt" | median)"
    echo "  exec to name dialog mapped:          $(ratio_of 1 2 <"$work/sequence.$access.txt" | median)"
    echo "  font files open at the name dialog: game $(column_of 0 5 <"$work/sequence.$access.txt" | median), bare $(column_of 1 5 <"$work/sequence.$access.txt" | median)"
    echo "accessibility $access, game / bare program showing the same window (its controls, faces and halos, no pictures):"
    ratio_of 2 3 <"$work/sequence.$access.txt" | figure "exec to first question drawn:" 1.02 "$game_work"
    ratio_of 2 4 <"$work/sequence.$access.txt" | figure "main window mapped to drawn:" 1.05 \
        "the game draws its pictures too"
done
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON
fi

# 2b. The greeting read for half a second, as a child reads it, then answered: to the main
# window mapped, against the same window, bare, built before the name dialog (as the game
# once built its own).
if part greeting; then
GREETING_PAUSE=0.5 dbus-run-session -- /usr/bin/python3 "$top/bench/sequence.py" start "$runs" "$game" \
    "$same --built-first" >"$work/greeting.txt"
echo "greeting read 0.5 s, then answered, game / same window bare, built before the name dialog:"
ratio_of 1 6 <"$work/greeting.txt" | figure "greeting answered to main mapped:" 1.00 \
    "the game's window, built and polished already, has its pictures and cursors to show; the bare one has none"
echo "  (ms: game $(column_of 0 6 <"$work/greeting.txt" | awk '{ print $1 * 1000 }' | median), bare built first $(column_of 1 6 <"$work/greeting.txt" | awk '{ print $1 * 1000 }' | median))"
fi

# 2c. The package's set-up: the game on its keeper service, running or started by its socket.
if part package; then
    sh "$top/bench/package.sh" "$build"
fi
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
wait_title() {
    for _ in $(seq 200); do
        xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1 && return 0
        sleep 0.05
    done
    return 1
}

# 3. Memory: peak resident size after 100 answers, against a bare maximized window.
# The bare three-window program shows what its dialogs' and window's text alone cost.
if part memory; then
dbus-run-session -- /usr/bin/python3 "$top/bench/sequence.py" memory "$runs" 100 "$game" "$bare" \
    "$sequence" >"$work/memory.txt"
echo "peak memory after 100 answers, game / bare window: $(ratios <"$work/memory.txt" | median)   goal <= 1.25"
echo "  bare three windows / bare window:  $(awk '$1 != 0' "$work/memory.txt" | sed 's/^2 /0 /' | ratios | median)"
ratio_of 2 2 <"$work/memory.txt" | figure "game / bare three windows:" 1.18 \
    "the game's pictures, halos and sound"
echo "  (peak KiB: game $(column_of 0 2 <"$work/memory.txt" | median), bare window $(column_of 1 2 <"$work/memory.txt" | median), bare three windows $(column_of 2 2 <"$work/memory.txt" | median))"
# Against the game as it was before its start-up was last worked on, built the same way from
# that commit's tree, each with a keeper of its own, both answering 100 questions.
before=${MEMORY_BEFORE:-7761deb}
mkdir -p "$work/before-source" "$work/before-records"
git -C "$top" archive "$before" | tar -x -C "$work/before-source"
cmake -S "$work/before-source" -B "$work/before" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DQUINZETTA_RECORDS_DIR="$work/before-records" >/dev/null
cmake --build "$work/before" -j"$(nproc)" --target quinzetta quinzetta-keeper >/dev/null
dbus-run-session -- /usr/bin/python3 "$top/bench/sequence.py" peak "$runs" 100 "$game" \
    "$work/before/quinzetta" >"$work/peak.txt"
ratio_of 1 2 <"$work/peak.txt" | figure "game / the game at $before:" 1.00 \
    "the start-up's threads and what they keep"
echo "  (peak KiB: game $(column_of 0 2 <"$work/peak.txt" | median), the game at $before $(column_of 1 2 <"$work/peak.txt" | median))"
fi

# 4. Idle: CPU time over 60 s with the clock running and nobody typing, beside the bare window.
if part idle; then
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
fi

# 5 and 6. Painting a 3840 × 2160 window, with QBENCHMARK, several runs.
if part paint; then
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
        END { for (i = 1; i <= n; i++) printf "%.6f\n", x[i] / y[i] }' "$work/paint.txt" | median
}
echo "gradient / plain fill, 3840x2160:    $(paint_ratio gradient plainFill)   goal <= 2"
echo "answer feedback / gradient paint:"
echo "  right answer (gradient kept):      $(paint_ratio answerFeedback_right gradient)"
echo "  wrong answer (background black):   $(paint_ratio answerFeedback_wrong gradient)"
echo "  one 60 Hz frame is the goal: the feedback repaints the whole 3840x2160 window once"
fi

# 7. The keeper service under one user's churn of connections, against its quiet time.
if part flood; then
    echo "the record keeper service, flooded:"
    sh "$top/bench/flood.sh" "$build"
fi
# Another user's read while a member of il registro's group pages 3 000 children.
if part paging; then
    echo "the record keeper service, il registro paging:"
    sh "$top/bench/paging.sh" "$build"
fi

# 8. The school's record on PostgreSQL against the record files.
if part school; then
    sh "$top/bench/school.sh" "$build"
fi

# 9. Il registro on a school's server, and a district's, against a bare table of its CSV.
if part registro; then
    sh "$top/bench/registro.sh" "$build"
fi

# 10. Keeping every game: the game against the tree before it kept games; the keeper's memory.
if part games; then
    RUNS=${GAMES_RUNS:-21} sh "$top/bench/games.sh" "$build"
fi
