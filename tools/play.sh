#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the game and starts it.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/deps.sh" play
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build" -j"$(nproc)" --target quinzetta
exec "$top/build/quinzetta"
