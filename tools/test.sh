#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what is missing, builds everything with warnings as errors and runs every test.
# The test build keeps its records in its own tree, never in the machine's records folder.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-test"
"$top/tools/deps.sh" test
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUINZETTA_WERROR=ON \
    -DQUINZETTA_RECORDS_DIR="$build/records" -DQUINZETTA_KEEPER_SOCKET="$build/no-keeper-service"
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)"
