#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the release tarball quinzetta-VERSION.tar.gz from the files git tracks at HEAD, and
# nothing else: the upstream source, without the Debian packaging (debian/), which is
# Debian's. With --check, builds the program from it twice, in two folders at other times,
# and checks that the two builds are byte for byte the same.
# Usage: tools/release.sh [--check] [OUTPUT-FOLDER]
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
git -C "$top" archive --format=tar --prefix="$name/" HEAD ':(exclude)debian' |
    gzip -9n >"$out/$name.tar.gz"
echo "$out/$name.tar.gz"
[ "$check" = yes ] || exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for round in 1 2; do
    # Another checkout, in a folder of another name, at another time.
    tree=$work/$round
    [ "$round" = 1 ] || tree=$work/$round-in-a-folder-with-a-longer-name
    mkdir -p "$tree"
    tar -xzf "$out/$name.tar.gz" -C "$tree"
    [ "$round" = 2 ] && find "$tree/$name" -exec touch {} +
    cmake -S "$tree/$name" -B "$tree/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
        >"$work/configure-$round.log"
    cmake --build "$tree/build" -j"$(nproc)" --target quinzetta >"$work/build-$round.log"
    cp "$tree/build/quinzetta" "$work/quinzetta-$round"
done
cmp "$work/quinzetta-1" "$work/quinzetta-2" || { echo "FAIL: two builds differ" >&2; exit 1; }
echo "release: two builds of $name are identical ($(sha256sum <"$work/quinzetta-1" | cut -c1-16))"
