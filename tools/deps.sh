#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages the game needs: "play" to build and run it, "package" to
# build its Debian package too, "test" for the whole test suite as well. Uses sudo when not root; does nothing when all are there.
set -eu
play="cmake g++ make pkg-config qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins libgl-dev
      libcanberra-dev libcanberra0 libcanberra-pulse libxcb1-dev libpq-dev fonts-liberation2 fonts-dejavu-core
      qt6-translations-l10n"
test="$play xvfb xauth xdotool x11-xserver-utils wmctrl openbox x11-utils imagemagick clang-format pulseaudio
      pulseaudio-utils sox dbus dbus-x11 at-spi2-core python3-pyatspi appstream
      desktop-file-utils dpkg-dev file debhelper fakeroot lintian devscripts debootstrap orca
      locales procps util-linux weston qt6-wayland piuparts systemd mandoc postgresql-15
      postgresql-client-15 openssl uidmap poppler-utils libreoffice-calc-nogui"
case "${1:-play}" in
play) wanted=$play ;;
package) wanted="$play dpkg-dev debhelper fakeroot" ;;
test) wanted=$test ;;
*) echo "usage: $0 [play|package|test]" >&2; exit 2 ;;
esac

# The screen reader's test hears Orca speak Italian, which needs the Italian locale.
italian_locale() {
    [ "${1:-play}" = test ] || return 0
    locale -a 2>/dev/null | grep -qix 'it_IT.utf8' && return 0
    if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
    $sudo sed -i 's/^# *\(it_IT.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^it_IT.UTF-8 UTF-8' /etc/locale.gen || echo 'it_IT.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen
}

missing=""
for package in $wanted; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing="$missing $package"
done
if [ -z "$missing" ]; then
    italian_locale "${1:-play}"
    exit 0
fi

if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
echo "Installing:$missing"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
italian_locale "${1:-play}"
