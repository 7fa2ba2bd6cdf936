#!/bin/sh
# SPDX-License-Identifier: MIT
# Under a bare X server, with no window manager (a kiosk, some remote set-ups): the game still
# gets the keyboard, poses its first question and takes the answer.
# Usage: nowm.sh PROGRAM WORKDIR RECORDS
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
export WINDOW_MANAGER=none
begin "$@"

start_game "$program" Ugo
factor=$(control "Secondo fattore")
case "$factor" in [0-9]) ;; *) fail "no first question: the second factor reads '$factor'" ;; esac
answer right
wait_control "Esito della risposta" "Esatto! Ugo sei forte!"
wait_control "Risposte esatte" 1
echo "no window manager: ok"
