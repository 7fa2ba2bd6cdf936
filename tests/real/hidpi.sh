#!/bin/sh
# SPDX-License-Identifier: MIT
# On a 200 % screen the window shows the same layout twice as large, with crisp artwork.
# Usage: hidpi.sh PROGRAM WORKDIR RECORDS
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
SCREEN_SIZE=2560x1600x24
begin "$@"
export QT_SCALE_FACTOR=2

start_game "$program" Ugo
sleep 1
screenshot "$work/window.png"
set -- $(window_origin "$main")
x0=$1
y0=$2
# The surface starts under the menu bar: find the answer box's top edge at 2 × 650.
top=""
for y in $(seq "$y0" $((y0 + 200))); do
    if [ "$(pixel "$work/window.png" $((x0 + 1300)) "$y")" = ffff80 ]; then
        top=$y
        break
    fi
done
[ -n "$top" ] || fail "no answer box at the doubled place"
at() { pixel "$work/window.png" $((x0 + 2 * $1)) $((top + 2 * $2)); }
# The answer box spans 544..729 × 0..79 logical pixels: at 200 % it ends near x = 1458.
[ "$(at 725 70)" = ffff80 ] || fail "answer box not doubled: $(at 725 70)"
[ "$(at 735 40)" != ffff80 ] || fail "answer box wider than doubled"
# The first factor's yellow box, 56 logical pixels from the left.
[ "$(at 58 4)" = ffff00 ] || fail "no first factor box at the doubled place: $(at 58 4)"
# The stopwatch's white dial, drawn at twice the resolution rather than scaled up.
[ "$(at 44 134)" = ffffff ] || fail "no stopwatch dial: $(at 44 134)"
echo "200 %: ok"
