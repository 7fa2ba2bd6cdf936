#!/bin/sh
# SPDX-License-Identifier: MIT
# The Debian package, as a newcomer meets it: built from a clean tree with the machine-wide
# records folder, installed with apt-get, started from the menu's command, upgraded with a
# record in place, removed and purged. Needs root. Usage: package.sh SOURCE WORKDIR
set -eu
[ "$(id -u)" = 0 ] || { echo "needs root: skipped"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
source=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
dpkg-query -W -f='${Status}' quinzetta 2>/dev/null | grep -q 'install ok installed' &&
    { echo "quinzetta is installed on this machine already: skipped"; exit 77; }

cmake -S "$source" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >"$work/build.log"
cmake --build "$work/build" -j"$(nproc)" --target quinzetta icons manual >>"$work/build.log"
(cd "$work/build" && cpack -G DEB >>"$work/build.log")
deb=$(ls "$work"/build/quinzetta_*.deb)
# What a brand-new machine must pull in: the libraries the program links, and what it loads at
# run time (the X11 platform plugin, the SVG engine, the sound library and its plugin, fonts).
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins libqt6svg6 libcanberra0 \
    libcanberra-pulse fonts-liberation2; do
    echo "$depends" | grep -qw "$needed" || fail "the package does not depend on $needed: $depends"
done
cleanup() {
    apt-get purge -y quinzetta >/dev/null 2>&1 || true
    stop_display
}

DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "apt-get install failed"; }
trap cleanup EXIT

[ "$(stat -c '%U:%G %a' /usr/lib/games/quinzetta/quinzetta)" = "root:games 2755" ] || fail "program not setgid games"
[ "$(stat -c '%U:%G %a' /var/games/quinzetta)" = "root:games 775" ] || fail "records folder"
for name in tavrec5.txt ntavrec5.txt tavrec5.journal; do
    [ "$(stat -c '%U:%G %a' "/var/games/quinzetta/$name")" = "root:games 660" ] || fail "$name"
done
readelf -d /usr/lib/games/quinzetta/quinzetta | grep -E 'R(UN)?PATH' && fail "the installed program has a run path"
[ -x /usr/games/quinzetta ] || fail "no launcher on PATH"
[ -f /usr/lib/games/quinzetta/suoni/Esatto.wav ] || fail "no sounds beside the program"
desktop-file-validate /usr/share/applications/io.github.quinzetta.Quinzetta.desktop | grep -v hint: | grep . && fail "desktop file"
appstreamcli validate --no-net /usr/share/metainfo/io.github.quinzetta.Quinzetta.metainfo.xml >/dev/null || fail "metainfo"
[ -f /usr/share/icons/hicolor/48x48/apps/io.github.quinzetta.Quinzetta.png ] || fail "no icon"
[ -f /usr/share/man/man6/quinzetta.6.gz ] || fail "no manual page"
[ -f /usr/share/doc/quinzetta/copyright ] || fail "no copyright file"

# The installed game starts and asks the name.
start_display "$work/display"
PATH="/usr/games:$PATH" quinzetta >"$work/game.log" 2>&1 &
game_pid=$!
wait_window "Quinzetta del 5" >/dev/null
kill "$game_pid"
game_pid=""

# An upgrade keeps the record.
printf '7\r\n' >/var/games/quinzetta/tavrec5.txt
printf 'Ada\r\n' >/var/games/quinzetta/ntavrec5.txt
dpkg -i "$deb" >>"$work/install.log" 2>&1 || fail "upgrade failed"
[ "$(cat /var/games/quinzetta/tavrec5.txt)" = "$(printf '7\r\n')" ] || fail "upgrade lost the record"
[ "$(stat -c '%U:%G %a' /usr/lib/games/quinzetta/quinzetta)" = "root:games 2755" ] || fail "upgrade lost setgid"

# Removal keeps the records; purge takes them.
apt-get remove -y quinzetta >>"$work/install.log" 2>&1
[ -f /var/games/quinzetta/tavrec5.txt ] || fail "removal deleted the record"
apt-get purge -y quinzetta >>"$work/install.log" 2>&1
[ ! -e /var/games/quinzetta ] || fail "purge left the records"
echo "package: ok"
