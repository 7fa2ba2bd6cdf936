#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the release tarball quinzetta-VERSION.tar.gz from the files git tracks at HEAD, and
# nothing else. With --check, builds the program from it twice and checks that the two builds
# are byte for byte the same. Usage: tools/release.sh [--check] [OUTPUT-FOLDER]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
check=no
if [ "${1:-}" = --check ]; then
    check=yes
    shift
fi
out=$(mkdir -p "${1:-$top}" && cd "${1:-$top}" && pwd)
version=$(sed -n 's/^project(quinzetta VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
name=quinzetta-$version
# The commit's own time: the same tarball and the same build from the same commit.
SOURCE_DATE_EPOCH=$(git -C "$top" log -1 --format=%ct)
export SOURCE_DATE_EPOCH
git -C "$top" archive --format=tar --prefix="$name/" HEAD | gzip -9n >"$out/$name.tar.gz"
echo "$out/$name.tar.gz"
[ "$check" = yes ] || exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -xzf "$out/$name.tar.gz" -C "$work"
for round in 1 2; do
    # Another checkout at another time: every file with a new time.
    [ "$round" = 2 ] && find "$work/$name" -exec touch {} +
    rm -rf "$work/build"
    cmake -S "$work/$name" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
        >"$work/configure-$round.log"
    cmake --build "$work/build" -j"$(nproc)" --target quinzetta >"$work/build-$round.log"
    cp "$work/build/quinzetta" "$work/quinzetta-$round"
done
cmp "$work/quinzetta-1" "$work/quinzetta-2" || { echo "FAIL: two builds differ" >&2; exit 1; }
echo "release: two builds of $name are identical ($(sha256sum <"$work/quinzetta-1" | cut -c1-16))"
