# SPDX-License-Identifier: MIT
# The benchmarks' figures: sourced by the scripts that print them.

# median and spread of a column of numbers: "median (min–max, N runs)"
median() {
    sort -g | awk '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.2f (%.2f–%.2f, %d runs)", m, v[1], v[NR], NR }'
}
# "met" or "missed" for a column of ratios whose median must be at most $1
verdict() {
    sort -g | awk -v goal="$1" '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        print (NR > 0 && m <= goal) ? "met" : "missed" }'
}
# column $2 of the lines "index values..." on standard input, program 0 over program $1, a
# ratio a line
ratio_of() {
    awk -v other="$1" -v column="$2" '$1 == 0 { g[++ng] = $column } $1 == other { b[++nb] = $column }
         END { for (i = 1; i <= ng && i <= nb; i++) printf "%.6f\n", g[i] / b[i] }'
}
# column $2 of program $1's lines "index values..." on standard input, one a line
column_of() {
    awk -v index_="$1" -v column="$2" '$1 == index_ { print $column }'
}
# A desktop of its own for the programs measured: an X server (1280 × 800) and openbox, with
# folder $1 for the display's number and $1/runtime as XDG_RUNTIME_DIR; both added to
# $servers, to be stopped by the caller.
desktop() {
    exec 3>"$1/display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    servers="$servers $!"
    for _ in $(seq 100); do [ -s "$1/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$1/display")" XDG_RUNTIME_DIR="$1/runtime"
    openbox >/dev/null 2>&1 &
    servers="$servers $!"
    sleep 1
}
