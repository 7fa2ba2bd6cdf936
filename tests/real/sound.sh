#!/bin/sh
# SPDX-License-Identifier: MIT
# The sound cues for real, through a headless PulseAudio with a null sink: the chime for a
# right answer, the buzz for a wrong one; silence when the files are missing; and a game that
# goes on with no sound server at all.
# Usage: sound.sh PROGRAM WORKDIR RECORDS
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin "$@"

pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit -n --realtime=no \
    --high-priority=no --use-pid-file=yes --log-target=file:"$work/pulse.log" \
    --load="module-null-sink sink_name=ci_null norewinds=1 rate=44100" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$XDG_RUNTIME_DIR/pulse/native" \
    >/dev/null 2>&1 || fail "pulseaudio did not start"
export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
stop_pulse() {
    pulseaudio --kill >/dev/null 2>&1 || true
    stop_display
}
trap stop_pulse EXIT

recording() {
    parecord --device=ci_null.monitor --latency-msec=10 --channels=1 --rate=44100 \
        --format=s16le --file-format=wav "$work/$1.wav" &
    recorder=$!
    sleep 0.5
}
stop_recording() {
    sleep 1.2
    kill -INT "$recorder"
    wait "$recorder" || true
}
peak() {
    sox "$work/$1.wav" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}'
}
pitch() {
    sox "$work/$1.wav" -n stat 2>&1 | awk '/Rough   frequency/ {print $3}'
}
louder() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }

start_game "$program" Ugo
recording right
answer right
wait_control "Esito della risposta" "Esatto! Ugo sei forte!"
stop_recording
louder "$(peak right)" 0.05 || fail "no chime: peak $(peak right)"
louder "$(pitch right)" 600 || fail "the chime is not bright: $(pitch right) Hz"

xdotool key Return
wait_control "Esito della risposta" ""
recording wrong
answer wrong
wait_control "Esito della risposta" "Sbagliato!! $product"
stop_recording
louder "$(peak wrong)" 0.05 || fail "no buzz: peak $(peak wrong)"
louder 500 "$(pitch wrong)" || fail "the buzz is not low: $(pitch wrong) Hz"

# A hung sound server (there, but not answering) never holds up the window.
pulse_pid=$(cat "$XDG_RUNTIME_DIR/pulse/pid")
kill -STOP "$pulse_pid"
for verdict in right wrong right; do
    xdotool key Return
    wait_control "Esito della risposta" ""
    answer $verdict
    if [ $verdict = right ]; then
        wait_control "Esito della risposta" "Esatto! Ugo sei forte!"
    else
        wait_control "Esito della risposta" "Sbagliato!! $product"
    fi
done
kill -CONT "$pulse_pid"
kill "$game_pid"
wait "$game_pid" 2>/dev/null || true

# The same program without its sounds beside it: silence, and the game goes on.
mkdir -p "$work/bare"
cp "$program" "$work/bare/quinzetta"
start_game "$work/bare/quinzetta" Ugo
recording missing
answer right
wait_control "Esito della risposta" "Esatto! Ugo sei forte!"
stop_recording
louder 0.002 "$(peak missing)" || fail "a sound was heard without sound files: $(peak missing)"
xdotool key Return
wait_control "Esito della risposta" ""
kill "$game_pid"
wait "$game_pid" 2>/dev/null || true

# No sound server at all, and ALSA's own default (no sound card here): the game goes on, and
# says nothing on standard error for all its cues, nor more than its own two lines when asked
# to log.
mkdir -p "$work/no-device"
for logging in "" "quinzetta.sound=true"; do
    : >"$work/game.log"
    HOME="$work/no-device" QT_LOGGING_RULES="$logging" PULSE_SERVER="unix:$work/no-such-socket" \
        start_game "$program" Ugo
    for verdict in wrong right wrong right; do
        answer $verdict
        if [ $verdict = right ]; then
            wait_control "Esito della risposta" "Esatto! Ugo sei forte!"
        else
            wait_control "Esito della risposta" "Sbagliato!! $product"
        fi
        xdotool key Return
        wait_control "Esito della risposta" ""
    done
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    said=$(grep -ci 'alsa\|sound\|silent' "$work/game.log" || true)
    limit=$([ -n "$logging" ] && echo 2 || echo 0) # the server's line, then ALSA's
    [ "$said" -le "$limit" ] || fail "without a sound device ($logging): $(cat "$work/game.log")"
done
echo "real sound: ok"

# ALSA alone, no sound server: the cue still plays, into an ALSA file device.
mkdir -p "$work/alsa-home"
cat >"$work/alsa-home/.asoundrc" <<ALSA
pcm.!default {
    type file
    slave.pcm "null"
    file "$work/alsa.raw"
    format "raw"
}
ALSA
HOME="$work/alsa-home" PULSE_SERVER="unix:$work/no-such-socket" start_game "$program" Ugo
answer right
wait_control "Esito della risposta" "Esatto! Ugo sei forte!"
for _ in $(seq 30); do
    [ -s "$work/alsa.raw" ] && break
    sleep 0.1
done
sleep 1
[ -s "$work/alsa.raw" ] || fail "nothing was played through ALSA"
# Not silence: some sample is far from zero.
od -An -v -t d2 -w2 "$work/alsa.raw" | awk '$1 > 3000 || $1 < -3000 { loud = 1 } END { exit !loud }' ||
    fail "ALSA played only silence"
echo "sound: ok"
