#!/bin/sh
# SPDX-License-Identifier: MIT
# A Wayland session without XWayland: the game opens natively on the compositor (weston's
# headless backend), with its dialogs and its window captioned as on X11; with no compositor
# at its display's name it says so in one Italian line and exits with status 1. The headless compositor has no
# seat, and Qt 6.4's Wayland input method crashes without one, so this test sets
# QT_IM_MODULE; a desktop session has a seat. Driven through the accessibility bus, which needs
# no keyboard. Usage: wayland.sh PROGRAM WORKDIR RECORDS
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_session "$0" "$@"
program=$1
work=$(realpath -m "$2")
rm -rf "$work"
mkdir -p "$work"
fresh_records "$3"
command -v weston >/dev/null 2>&1 || { echo "skipped: weston is not installed"; exit 77; }
dpkg-query -W -f '${Status}' qt6-wayland 2>/dev/null | grep -q 'install ok installed' ||
    { echo "skipped: Qt's Wayland plugin (qt6-wayland) is not installed"; exit 77; }

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
weston --backend=headless-backend.so --socket=quinzetta-test --idle-time=0 \
    >"$work/weston.log" 2>&1 &
weston_pid=$!
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
atspi_pid=$!
stop() {
    [ -z "${game_pid:-}" ] || kill "$game_pid" 2>/dev/null || true
    kill "$weston_pid" "$atspi_pid" 2>/dev/null || true
    # A compositor slow to go is not waited for past a few seconds.
    for _ in $(seq 50); do
        kill -0 "$weston_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$weston_pid" 2>/dev/null || true
}
trap stop EXIT
for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/quinzetta-test" ] && break
    sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/quinzetta-test" ] || fail "weston did not start: $(cat "$work/weston.log")"

unset DISPLAY QT_QPA_PLATFORM
export WAYLAND_DISPLAY=quinzetta-test QT_IM_MODULE=none QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# The client's side of the protocol, logged: what it tells the compositor of its windows.
WAYLAND_DEBUG=client "$program" >"$work/game.log" 2>&1 &
game_pid=$!
shown() {
    for _ in $(seq 100); do
        /usr/bin/python3 "$here/atspi.py" windows 2>/dev/null | grep -qx "$1" && return 0
        sleep 0.1
    done
    fail "no window '$1' on Wayland: $(/usr/bin/python3 "$here/atspi.py" windows 2>&1) $(cat "$work/game.log")"
}
shown "Quinzetta del 5"
grep -q libqwayland "/proc/$game_pid/maps" || fail "the game is not on Qt's Wayland plugin"
/usr/bin/python3 "$here/atspi.py" type Ugo
/usr/bin/python3 "$here/atspi.py" press OK
sleep 0.5
/usr/bin/python3 "$here/atspi.py" press OK # the greeting
shown "Giochiamo con la quinzetta del 5"
kill -0 "$game_pid" || fail "the game stopped"
grep -q 'set_app_id("io.github.quinzetta.Quinzetta")' "$work/game.log" ||
    fail "the window's app id is not the desktop entry's"
grep -q 'set_title("Giochiamo con la quinzetta del 5")' "$work/game.log" ||
    fail "the window's title did not reach the compositor"

# No compositor at that name: one Italian line, status 1 (bounded: a hang fails too).
kill "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=""
code=0
said=$(WAYLAND_DISPLAY=quinzetta-test-gone timeout 10 "$program" 2>&1) || code=$?
[ "$code" = 1 ] && [ "$(echo "$said" | wc -l)" = 1 ] && echo "$said" | grep -q "non trovo uno schermo" ||
    fail "without a compositor: exit $code, $said"
echo "wayland: ok"
