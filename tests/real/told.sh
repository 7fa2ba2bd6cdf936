#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts a game with the real program, names the player, accepts the greeting and prints what
# the next dialog says (why records cannot be kept, when they cannot).
# Usage: told.sh PROGRAM WORKDIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_session "$0" "$@"
start_display "$2"
greet_player "$1" Pia
wait_window "Quinzetta del 5" "$greeting" >/dev/null
controls
