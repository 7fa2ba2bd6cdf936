#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the game's two sound cues, 16-bit mono PCM WAV at 44.1 kHz, with sox, in suoni/ or in
# the folder given. The output is committed, and is what this makes, bit for bit: no dither
# (-D), which would add noise of its own each run. Run it again only to change how they sound.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$here/suoni"}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A bright two-note chime for a right answer.
sox -D -n -r 44100 -b 16 -c 1 "$work/a.wav" synth 0.18 sine 1046.5 fade q 0.005 0.18 0.08 vol 0.6
sox -D -n -r 44100 -b 16 -c 1 "$work/b.wav" synth 0.45 sine 1568 sine 2093 fade q 0.005 0.45 0.35 vol 0.5
sox -D "$work/a.wav" "$work/b.wav" "$out/Esatto.wav"
# A soft, low buzz for a wrong one.
sox -D -n -r 44100 -b 16 -c 1 "$out/no.wav" synth 0.45 square 110 vol 0.4 lowpass 900 fade q 0.02 0.45 0.12
