#!/bin/sh
# SPDX-License-Identifier: MIT
# Under a bare X server, with no window manager (a kiosk, some remote set-ups): the window
# still fills the screen as maximized means, gets the keyboard, poses its first question and
# takes the answer.
# Usage: nowm.sh PROGRAM WORKDIR RECORDS
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
export WINDOW_MANAGER=none
begin "$@"

start_game "$program" Ugo
window=$(wait_window "Giochiamo con la quinzetta del 5")
for _ in $(seq 50); do
    size=$(xwininfo -id "$window" | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print w "x" h}')
    [ "$size" = 1280x1024 ] && break
    sleep 0.1
done
[ "$size" = 1280x1024 ] && [ "$(window_origin "$window")" = "0 0" ] ||
    fail "the window is $size at $(window_origin "$window"), not the whole 1280x1024 screen"
factor=$(control "Secondo fattore")
case "$factor" in [0-9]) ;; *) fail "no first question: the second factor reads '$factor'" ;; esac
answer right
wait_control "Esito della risposta" "Esatto! Ugo sei forte!"
wait_control "Risposte esatte" 1
echo "no window manager: ok"
