#!/bin/sh
# SPDX-License-Identifier: MIT
# The Debian package as a distribution takes it: built with debhelper from the release
# tarball, checked by lintian, hardening-check and piuparts, then installed, tested with its
# autopkgtest, upgraded, removed and purged in a throwaway Debian 12 root made by debootstrap,
# with and without Recommends. Nothing is
# installed on this machine. Needs root. Usage: package.sh SOURCE WORKDIR
set -eu
[ "$(id -u)" = 0 ] || { echo "needs root: skipped"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
source=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
root=""
cleanup() {
    [ -z "$root" ] || { umount "$root/proc" 2>/dev/null || true; rm -rf "$root"; }
}
trap cleanup EXIT

# The release tarball, the tracked files only and no Debian packaging, is the orig tarball of a
# 3.0 (quilt) source package; the packaging comes from the tree's debian/.
tarball=$("$source/tools/release.sh" "$work")
tar -tzf "$tarball" | grep -E '(^|/)(build[^/]*|CMakeCache.txt|.*\.deb)(/|$)' && fail "the tarball carries build files"
tar -tzf "$tarball" | grep -q '^[^/]*/debian/' && fail "the release tarball carries debian/"
tar -xzf "$tarball" -C "$work"
tree=$(ls -d "$work"/quinzetta-*/)
upstream=$(basename "$tree" | sed 's/^quinzetta-//')
cp "$tarball" "$work/quinzetta_$upstream.orig.tar.gz"
git -C "$source" archive HEAD debian | tar -x -C "$tree"

# Binary and source packages, from a clean tree, with what apt-get build-dep installs.
(cd "$tree" && apt-get build-dep -y ./ >"$work/build-dep.log" 2>&1) ||
    { cat "$work/build-dep.log"; fail "apt-get build-dep ./ failed"; }
# Told nocheck, the build runs no test; otherwise it runs the unit tests and validates the
# desktop entry and the metadata, and the package it makes is the one checked below.
(cd "$tree" && DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b >"$work/nocheck.log" 2>&1) ||
    { tail -30 "$work/nocheck.log"; fail "dpkg-buildpackage -b with nocheck failed"; }
grep -Eq 'tests passed|ctest|appstreamcli' "$work/nocheck.log" && fail "a build told nocheck ran the tests"
(cd "$tree" && dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1) ||
    { tail -30 "$work/build.log"; fail "dpkg-buildpackage -b failed"; }
grep -q '^100% tests passed, 0 tests failed out of [1-9]' "$work/build.log" ||
    fail "the package build ran no unit test: $(grep -A3 'ctest' "$work/build.log")"
grep -q 'Validation was successful' "$work/build.log" || fail "the metadata was not validated"
(cd "$tree" && dpkg-buildpackage -us -uc -S >"$work/source.log" 2>&1) ||
    { tail -30 "$work/source.log"; fail "dpkg-buildpackage -S failed"; }
deb=$(ls "$work"/quinzetta_*.deb | grep -v dbgsym)
ls "$work"/quinzetta-dbgsym_*.deb >/dev/null || fail "no -dbgsym package"
ls "$work"/quinzetta_*.dsc >/dev/null || fail "no source package"

# lintian, pedantic, informational and experimental tags too: not one tag; what is left is
# overridden with a reason.
lintian --pedantic --display-info --display-experimental --allow-root "$work"/quinzetta_*.changes \
    >"$work/lintian.txt" 2>&1 || true
grep -E '^(E|W|I|P|X):' "$work/lintian.txt" && fail "lintian: $(cat "$work/lintian.txt")"
dpkg-deb -x "$deb" "$work/unpacked"
# Control flow marks cannot pass on Debian 12: its own C start files (Scrt1.o, crti.o) lack
# them, so no program linked there carries them, whatever it is compiled with.
# Fortification: every compile of the game's sources has it, and the programs' calls whose
# buffer size the compiler knows are the checked ones.
grep -E '^/usr/bin/c\+\+ .* -c [^ ]*/src/' "$work/build.log" | grep -v -- '-D_FORTIFY_SOURCE=2' &&
    fail "a source was compiled without -D_FORTIFY_SOURCE=2"
hardening-check --nocfprotection "$work/unpacked/usr/games/quinzetta" \
    "$work/unpacked/usr/libexec/quinzetta-keeper" >"$work/hardening.txt" ||
    fail "hardening-check: $(cat "$work/hardening.txt")"
readelf -d "$work/unpacked/usr/games/quinzetta" | grep -E 'R(UN)?PATH' &&
    fail "the program has a run path"
depends=$(dpkg-deb -f "$deb" Depends)
# libcanberra plays through ALSA, which reaches PipeWire or PulseAudio on the usual desktops:
# its PulseAudio backend is only suggested, as libcanberra0 itself does, and pulls no sound
# server onto a machine without one.
dpkg-deb -f "$deb" Depends Recommends | grep -q libcanberra-pulse &&
    fail "libcanberra-pulse must be only a Suggests: $(dpkg-deb -f "$deb" Depends Recommends)"
dpkg-deb -f "$deb" Suggests | grep -q libcanberra-pulse || fail "libcanberra-pulse is not suggested"
ls "$work/unpacked/usr/share/doc/quinzetta/README.md"* >/dev/null 2>&1 || fail "the README is not shipped"
for id in Quinzetta Registro; do
    desktop-file-validate "$work/unpacked/usr/share/applications/io.github.quinzetta.$id.desktop" |
        grep -v hint: | grep . && fail "desktop file of $id"
    appstreamcli validate --no-net "$work/unpacked/usr/share/metainfo/io.github.quinzetta.$id.metainfo.xml" \
        >/dev/null || fail "metainfo of $id"
done

# A brand-new Debian 12 root, from the mirror (and proxy) this machine's apt uses.
mirror=$(sed -n -e 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' -e 's/^deb[[:space:]]\{1,\}\(\[[^]]*\][[:space:]]*\)\{0,1\}\([^[:space:]]*\).*/\2/p' \
    /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null | grep -v security | head -n1)
if [ -z "$mirror" ]; then
    echo "the package builds and passes lintian; this machine's apt names no mirror to make a Debian root from: install skipped"
    exit 77
fi
eval "$(apt-config shell http_proxy Acquire::http::Proxy)"
[ -n "${http_proxy:-}" ] && export http_proxy
root="$work/root"
if ! debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1; then
    tail -5 "$work/debootstrap.log"
    echo "the package builds and passes lintian; no Debian root could be made from $mirror: install skipped"
    exit 77
fi
# piuparts: installed and purged in a copy of that root, nothing left behind.
piuparts --existing-chroot="$root" --mirror="$mirror main" --distribution=bookworm \
    "$deb" >"$work/piuparts.log" 2>&1 || { tail -30 "$work/piuparts.log"; fail "piuparts failed"; }
# Again where an ordinary group quinzetta-registro was made before the package.
mkdir -p "$work/piuparts-scripts"
printf '#!/bin/sh\ngroupadd -g 1500 quinzetta-registro\n' >"$work/piuparts-scripts/pre_install_ordinary_group"
chmod +x "$work/piuparts-scripts/pre_install_ordinary_group"
piuparts --existing-chroot="$root" --mirror="$mirror main" --distribution=bookworm \
    --scriptsdir="$work/piuparts-scripts" "$deb" >"$work/piuparts-group.log" 2>&1 ||
    { tail -30 "$work/piuparts-group.log"; fail "piuparts with an ordinary group made before failed"; }
grep -q "pre_install_ordinary_group" "$work/piuparts-group.log" ||
    fail "piuparts did not make the ordinary group first: $(tail -5 "$work/piuparts-group.log")"
cp /etc/resolv.conf "$root/etc/resolv.conf"
[ -n "${http_proxy:-}" ] &&
    echo "Acquire::http::Proxy \"$http_proxy\";" >"$root/etc/apt/apt.conf.d/01proxy"
cp "$deb" "$root/tmp/quinzetta.deb"
# An administrator's choice made before the first install is the one applied.
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }
in_root dpkg-statoverride --add root games 0640 /var/games/quinzetta/tavrec5.txt
# An ordinary group quinzetta-registro made before the package: taken as it is.
in_root groupadd -g 1500 quinzetta-registro
installed_size() { in_root dpkg-query -W -f '${Installed-Size}\n' | awk '{s += $1} END {print s}'; }
in_root apt-get update >"$work/install.log" 2>&1 || fail "apt-get update in the new root failed"
before=$(installed_size)
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends /tmp/quinzetta.deb \
    >>"$work/install.log" 2>&1 || { tail -20 "$work/install.log"; fail "apt-get install failed"; }
echo "installed without Recommends: $(( ($(installed_size) - before) / 1024 )) MiB"

[ "$(in_root getent group quinzetta-registro | cut -d: -f3)" = 1500 ] ||
    fail "the ordinary quinzetta-registro group made before was not taken"
# No set-id program: the records belong to the keeper service's own user.
[ "$(in_root stat -c '%U:%G %a' "/usr/games/quinzetta")" = "root:root 755" ] || fail "the program is set-id"
in_root getent passwd _quinzetta >/dev/null || fail "no _quinzetta user"
[ -x "$root/usr/libexec/quinzetta-keeper" ] || fail "no record keeper service program"
for unit in quinzetta-keeper.socket quinzetta-keeper.service quinzetta-keeper-pending.path; do
    [ -f "$root/lib/systemd/system/$unit" ] || fail "no $unit"
done
[ "$(in_root stat -c '%U:%G %a' "/var/games/quinzetta")" = "root:root 755" ] || fail "records folder"
in_root dpkg -S /var/games/quinzetta >/dev/null || fail "no package owns the records folder"
[ "$(in_root stat -c '%U:%G %a' "/var/games/quinzetta/tavrec5.txt")" = "root:games 640" ] ||
    fail "the override made before the install was not applied: $(in_root stat -c '%U:%G %a' "/var/games/quinzetta/tavrec5.txt")"
in_root dpkg-statoverride --remove /var/games/quinzetta/tavrec5.txt
for name in ntavrec5.txt tavrec5.journal tavrec5.history; do
    [ "$(in_root stat -c '%U:%G %a' "/var/games/quinzetta/$name")" = "_quinzetta:_quinzetta 600" ] ||
        fail "$name: $(in_root stat -c '%U:%G %a' "/var/games/quinzetta/$name")"
done
# A school's record: the keeper's configuration, for root and its user only, kept on upgrades;
# its folder for saves the server has not taken; the schema and the drop-in.
[ "$(in_root stat -c '%U:%G %a' /etc/quinzetta/keeper.conf)" = "root:_quinzetta 640" ] ||
    fail "keeper.conf: $(in_root stat -c '%U:%G %a' /etc/quinzetta/keeper.conf)"
in_root dpkg-query -W -f '${Conffiles}\n' quinzetta | grep -q ' /etc/quinzetta/keeper.conf ' ||
    fail "keeper.conf is not a conffile"
[ "$(in_root stat -c '%U:%G %a' /var/games/quinzetta/school)" = "_quinzetta:_quinzetta 700" ] ||
    fail "the school's folder: $(in_root stat -c '%U:%G %a' /var/games/quinzetta/school)"
for file in school.sql quinzetta-keeper-school.conf; do
    [ -f "$root/usr/share/quinzetta/$file" ] || fail "no $file"
done
[ -f "$root/usr/share/quinzetta/suoni/Esatto.wav" ] || fail "no sounds among the game's data"
[ ! -L "$root/usr/games/quinzetta" ] || fail "the program in /usr/games is a link"
[ -f "$root/usr/share/man/man6/quinzetta.6.gz" ] || fail "no manual page"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$root/usr/share/doc/quinzetta/copyright" || fail "the copyright file is not machine-readable"
# The version the changelog gives is the one the program says.
version=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Version 2>/dev/null ||
    dpkg-deb -f "$deb" Version)
in_root /usr/games/quinzetta --version | grep -qx "quinzetta ${version%-*}" || fail "--version"
in_root /usr/games/quinzetta --help | grep -q "^Uso: quinzetta" || fail "--help"
in_root quinzetta-keeper --version | grep -qx "quinzetta-keeper ${version%-*}" ||
    fail "the keeper is not on root's PATH, or does not say its version"
# Il registro, no game, is in the commands' folder, and starts and fails as the game does.
[ -x "$root/usr/bin/quinzetta-registro" ] && [ -f "$root/usr/share/man/man1/quinzetta-registro.1.gz" ] ||
    fail "il registro is not in /usr/bin with its manual page in section 1"
in_root quinzetta-registro --version | grep -qx "quinzetta-registro ${version%-*}" || fail "the registro's --version"
code=0
in_root quinzetta-registro --bogus >/dev/null 2>&1 || code=$?
[ "$code" = 2 ] || fail "the registro's --bogus: exit $code"
code=0
in_root quinzetta-registro >"$work/registro-nodisplay.txt" 2>&1 || code=$?
[ "$code" = 1 ] && [ "$(wc -l <"$work/registro-nodisplay.txt")" = 1 ] &&
    grep -q "^quinzetta-registro: non trovo uno schermo" "$work/registro-nodisplay.txt" ||
    fail "the registro without a display: exit $code, $(cat "$work/registro-nodisplay.txt")"

code=0
in_root /usr/games/quinzetta >"$work/nodisplay.txt" 2>&1 || code=$?
[ "$code" = 1 ] && grep -q "non trovo uno schermo" "$work/nodisplay.txt" ||
    fail "without a display: exit $code, $(cat "$work/nodisplay.txt")"
# A Wayland session alone, without qt6-wayland (a Recommends, not installed here): the one
# line names the package. The compositor's socket is one that takes connections.
mkdir -p "$root/tmp/wayland"
python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(8); time.sleep(30)' \
    "$root/tmp/wayland/wayland-0" &
compositor=$!
for _ in $(seq 50); do [ -S "$root/tmp/wayland/wayland-0" ] && break; sleep 0.1; done
code=0
in_root env XDG_RUNTIME_DIR=/tmp/wayland WAYLAND_DISPLAY=wayland-0 /usr/games/quinzetta \
    >"$work/wayland.txt" 2>&1 || code=$?
kill "$compositor" 2>/dev/null || true
rm -rf "$root/tmp/wayland"
[ "$code" = 1 ] && [ "$(wc -l <"$work/wayland.txt")" = 1 ] && grep -q "qt6-wayland" "$work/wayland.txt" ||
    fail "Wayland without qt6-wayland: exit $code, $(cat "$work/wayland.txt")"
# The installed game starts and waits for the player's name.
code=0
in_root env QT_QPA_PLATFORM=offscreen timeout 3 /usr/games/quinzetta >"$work/game.log" 2>&1 || code=$?
[ "$code" = 124 ] || fail "the installed game did not keep running: exit $code, $(cat "$work/game.log")"

# The package's own test (autopkgtest), run inside the new root with the null runner.
mkdir -p "$root/tmp/source"
git -C "$source" archive HEAD | tar -x -C "$root/tmp/source"
mount -t proc proc "$root/proc"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends autopkgtest \
    >>"$work/install.log" 2>&1 || fail "autopkgtest could not be installed in the new root"
in_root autopkgtest /tmp/quinzetta.deb /tmp/source/ -- null >"$work/autopkgtest.log" 2>&1 ||
    { tail -30 "$work/autopkgtest.log"; fail "autopkgtest failed"; }
umount "$root/proc"

# An administrator may delete a conffile: configuring again (here a reinstall) goes on without it.
rm "$root/etc/quinzetta/keeper.conf"
in_root dpkg -i /tmp/quinzetta.deb >>"$work/install.log" 2>&1 ||
    { tail -20 "$work/install.log"; fail "the package does not configure without keeper.conf"; }
in_root dpkg-query -W -f '${Status}\n' quinzetta | grep -qx 'install ok installed' ||
    fail "the package is left $(in_root dpkg-query -W -f '${Status}' quinzetta)"
[ ! -e "$root/etc/quinzetta/keeper.conf" ] || fail "a deleted conffile came back"

# An upgrade keeps the record and the modes an administrator chose.
printf '7\r\n' >"$root/var/games/quinzetta/tavrec5.txt"
printf 'Ada\r\n' >"$root/var/games/quinzetta/ntavrec5.txt"
in_root dpkg-statoverride --add root games 0640 /var/games/quinzetta/tavrec5.journal
in_root dpkg -i /tmp/quinzetta.deb >>"$work/install.log" 2>&1 || fail "upgrade failed"
record_is "$root/var/games/quinzetta" '7\r\n' 'Ada\r\n' || fail "upgrade lost the record"
[ "$(in_root stat -c '%a' "/var/games/quinzetta/tavrec5.journal")" = 600 ] ||
    [ "$(in_root stat -c '%a' "/var/games/quinzetta/tavrec5.journal")" = 640 ] || fail "journal mode"
in_root dpkg-statoverride --remove /var/games/quinzetta/tavrec5.journal
[ "$(in_root stat -c '%U:%G %a' "/var/games/quinzetta/tavrec5.txt")" = "_quinzetta:_quinzetta 600" ] ||
    fail "upgrade changed the record's owner"

# Removal keeps the records; purge takes them.
in_root apt-get remove -y quinzetta >>"$work/install.log" 2>&1
[ -f "$root/var/games/quinzetta/tavrec5.txt" ] || fail "removal deleted the record"
in_root apt-get purge -y quinzetta >>"$work/install.log" 2>&1
[ ! -e "$root/var/games/quinzetta" ] || fail "purge left the records"

# An ordinary user _quinzetta (a person's account) is not taken for the keeper's: the
# configuration stops with one sentence that says what to do, and goes on once it is done.
in_root deluser --system --quiet _quinzetta >/dev/null 2>&1 || in_root userdel _quinzetta
in_root useradd -u 1600 -m _quinzetta
code=0
in_root dpkg -i /tmp/quinzetta.deb >"$work/ordinary.log" 2>&1 || code=$?
[ "$code" != 0 ] && grep -q "quinzetta: a user _quinzetta already exists and is not a system user (uid 1600)" \
    "$work/ordinary.log" || fail "an ordinary _quinzetta user: exit $code, $(tail -5 "$work/ordinary.log")"
in_root userdel -r _quinzetta 2>/dev/null
in_root dpkg --configure -a >>"$work/install.log" 2>&1 || fail "the configuration did not go on"
in_root dpkg -s quinzetta | grep -q '^Status: install ok installed' || fail "the package is not configured"
in_root apt-get purge -y quinzetta >>"$work/install.log" 2>&1

# With Recommends: Qt's Wayland plugin comes along, and no sound server.
in_root apt-get autoremove --purge -y >>"$work/install.log" 2>&1
before=$(installed_size)
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y /tmp/quinzetta.deb \
    >>"$work/install.log" 2>&1 || fail "apt-get install with Recommends failed"
echo "installed with Recommends: $(( ($(installed_size) - before) / 1024 )) MiB"
in_root dpkg -s qt6-wayland >/dev/null 2>&1 || fail "qt6-wayland was not installed"
in_root dpkg -s pulseaudio >/dev/null 2>&1 && fail "the Recommends pulled in a sound server"
echo "package: ok"
