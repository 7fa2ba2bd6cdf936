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
if [ "$(id -u)" = 0 ]; then
    exec ctest --output-on-failure -j"$(nproc)"
fi
# A user: the tests that need root (labelled root: they add users, a service, a database
# server, a Debian root) run as root through one sudo, asked here, where sudo can ask for a
# password (ctest's children have no terminal); what they leave in the build is given back.
status=0
ctest --output-on-failure -j"$(nproc)" -LE root || status=$?
sudo sh -c 'ctest --output-on-failure -j"$2" -L root; tested=$?; chown -R "$1" .; exit "$tested"' \
    sh "$(id -u):$(id -g)" "$(nproc)" || status=$?
exit "$status"
