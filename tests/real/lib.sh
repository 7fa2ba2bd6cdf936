# SPDX-License-Identifier: MIT
# Shared by the tests that run the real program: a private X display with a window manager,
# xdotool to act as the player, screenshots to look at the result.
# Usage: . lib.sh; begin "$@"   (or start_display WORKDIR)
set -eu

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A user or group of this run's own, named for its role: qz<run>-ROLE, <run> naming the build
# the tests run in (tests/CMakeLists.txt), so that the tests of two builds at once add and
# take away none of each other's.
test_user() {
    echo "qz${QUINZETTA_TEST_RUN:?run by ctest, which names the run}-$1"
}
# This run's own number, 0 to 255, which places the ID ranges its tests hand out.
run_number() {
    echo $((0x$(test_user x | cut -c3-4)))
}

# Users a test adds for itself (as root), taken away again by forget_users.
added_users=""
add_user() {
    id "$1" >/dev/null 2>&1 || { useradd -M -r -s /bin/sh "$1"; added_users="$added_users $1"; }
}

# Ends every process of the given users (games and keepers outlive the runuser in front of
# them), takes away Qt's runtime folder for each and the users this test added, and fails if
# a user or a process of one is left.
forget_users() {
    left=0
    for user in "$@"; do
        pkill -KILL -u "$user" 2>/dev/null || true
    done
    for user in "$@"; do
        for _ in $(seq 50); do
            pgrep -u "$user" >/dev/null 2>&1 || break
            sleep 0.1
        done
        rm -rf "/tmp/runtime-$user" # Qt's runtime folder for a user without one
    done
    for user in $added_users; do
        userdel "$user" || left=1
        ! getent group "$user" >/dev/null || groupdel "$user" 2>/dev/null || true
        if id "$user" >/dev/null 2>&1; then
            echo "FAIL: the user $user is left" >&2
            left=1
        fi
    done
    for user in "$@"; do
        if pgrep -u "$user" >/dev/null 2>&1; then
            echo "FAIL: processes of $user are left: $(pgrep -a -u "$user" | tr '\n' ' ')" >&2
            left=1
        fi
    done
    return "$left"
}

# A keeper service's test: its users, added now and taken away at the end with every process
# of theirs, the service ($service_pid) stopped first, and the test's folder PREFIX.
service_users() { # PREFIX USER...
    service_prefix_=$1
    shift
    service_users_="$*"
    for user; do
        add_user "$user"
    done
    service_pid=""
    trap forget_service EXIT
}
forget_service() {
    status=$?
    [ -z "$service_pid" ] || kill "$service_pid" 2>/dev/null || true
    # shellcheck disable=SC2086 # the users
    forget_users $service_users_ || status=1
    rm -rf "$service_prefix_"
    exit "$status"
}

# Starts the keeper program KEEPER as root does where systemd does not run (--listen at
# $socket), its output in LOG, and waits until it answers a read; sets service_pid to the
# keeper, which then runs as OWNER.
start_service() { # KEEPER LOG OWNER
    "$1" --listen >"$2" 2>&1 &
    for _ in $(seq 50); do
        python3 "$here/keeperclient.py" "$socket" read >/dev/null 2>&1 && break
        sleep 0.1
    done
    python3 "$here/keeperclient.py" "$socket" read >/dev/null 2>&1 ||
        fail "the service does not answer: $(cat "$2")"
    service_pid=$(pgrep -u "$3" -f quinzetta-keeper | head -n1)
    [ -n "$service_pid" ] || fail "the service does not run as $3: $(cat "$2")"
}

# The records as the package lays them out, in PREFIX: the folder root's, the files OWNER's
# alone (what they hold kept), beside the game and the keeper in bin/ and the test's scripts.
service_records() { # PREFIX PROGRAM KEEPER OWNER PLAYER
    mkdir -p "$1/bin/suoni" "$1/scripts" "$1/work" "$1/records"
    cp "$2" "$1/bin/quinzetta"
    cp "$3" "$1/bin/quinzetta-keeper"
    cp "$(dirname "$2")/../suoni/"*.wav "$1/bin/suoni/"
    cp "$here/lib.sh" "$here/play.sh" "$here/atspi.py" "$here/keeperclient.py" "$1/scripts/"
    for name in tavrec5.txt ntavrec5.txt tavrec5.journal tavrec5.history; do
        touch "$1/records/$name"
        chown "$4:" "$1/records/$name"
        chmod 0600 "$1/records/$name"
    done
    mkdir -p "$1/records/partite"
    chown "$4:" "$1/records/partite"
    chmod 0700 "$1/records/partite"
    chmod -R a+rX "$1/bin" "$1/scripts"
    chmod 0755 "$1" "$1/records"
    chown "$5" "$1/work"
}

start_display() {
    work=$1
    rm -rf "$work"
    mkdir -p "$work"
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "${SCREEN_SIZE:-1280x1024x24}" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    trap stop_display EXIT
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    DISPLAY=:$(head -n1 "$work/display")
    export DISPLAY
    # WINDOW_MANAGER=none: a bare X server, as in a kiosk.
    if [ "${WINDOW_MANAGER:-openbox}" != none ]; then
        openbox >"$work/openbox.log" 2>&1 &
        wm_pid=$!
        # The window manager is ready once it owns the screen.
        for _ in $(seq 100); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            sleep 0.1
        done
    fi
    unset QT_QPA_PLATFORM
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
    # The accessibility bus, through which the tests read the window as a screen reader does.
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
        /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
        atspi_pid=$!
    fi
}

# Runs the calling script again inside a D-Bus session of its own, unless it has one.
# Usage: need_session "$0" "$@"
need_session() {
    if [ -z "${QUINZETTA_TEST_SESSION:-}" ]; then
        export QUINZETTA_TEST_SESSION=1
        exec dbus-run-session -- sh "$@"
    fi
}

# Every control a screen reader finds: role | name | description.
controls() {
    /usr/bin/python3 "$here/atspi.py" dump
}

# The usual start of a test of the real program, called with its arguments:
# PROGRAM WORKDIR RECORDS. Sets program, work and records.
begin() {
    need_session "$0" "$@"
    program=$1
    start_display "$2"
    fresh_records "$3"
}

# The text a screen reader hears for the control with this description.
control() {
    /usr/bin/python3 "$here/atspi.py" text "$1"
}

# Waits until the control described as $1 reads $2.
wait_control() {
    for _ in $(seq 150); do
        [ "$(control "$1" 2>/dev/null)" = "$2" ] && return 0
        sleep 0.1
    done
    fail "'$1' reads '$(control "$1" 2>&1)', not '$2'"
}

# Starts the game, names the player and accepts the greeting; sets game_pid and greeting (the
# greeting's window).
greet_player() { # PROGRAM NAME
    "$1" >>"$work/game.log" 2>&1 &
    game_pid=$!
    ask=$(wait_window "Quinzetta del 5")
    type_line "$2"
    greeting=$(wait_window "Quinzetta del 5" "$ask")
    xdotool key Return
}

# Starts the game, names the player and accepts the greeting; sets main to the game window.
start_game() {
    greet_player "$1" "$2"
    main=$(wait_window "Giochiamo con la quinzetta del 5")
    wait_control "Esito della risposta" ""
}

# Answers COUNT questions right, each verdict seen and the next question asked for.
right_answers() { # COUNT NAME
    i=0
    while [ "$i" -lt "$1" ]; do
        answer right
        wait_control "Esito della risposta" "Esatto! $2 sei forte!"
        xdotool key Return
        wait_control "Esito della risposta" ""
        i=$((i + 1))
    done
}

# Answers the question on screen, right or wrong. Right answers come no faster than a very
# fast child's, the most the record keeper takes for a record.
answer() {
    product=$((5 * $(control "Secondo fattore")))
    if [ "$1" = right ]; then
        sleep 0.45
        type_line "$product"
    else
        type_line "$((product + 1))"
    fi
}

# Waits for the program to end by itself.
wait_exit() {
    for _ in $(seq 100); do
        kill -0 "$game_pid" 2>/dev/null || { game_pid=""; return 0; }
        sleep 0.1
    done
    fail "the game did not end"
}

# Makes sure the records folder is the tests' own, inside the build tree they run in
# ($QUINZETTA_TEST_TREE), and not the machine's: otherwise the test is skipped, and says why.
own_records() {
    tree=$(realpath -m "${QUINZETTA_TEST_TREE:-/nonexistent}")
    case "$(realpath -m "$1")" in
    "$tree"/*) ;;
    *)
        echo "skipped: the program keeps its records in $1, not in a folder of the tests' own;"
        echo "configure with -DQUINZETTA_RECORDS_DIR=<build folder>/records to run this test"
        exit 77
        ;;
    esac
}

# Empties the records folder the program was built with: no record yet.
fresh_records() {
    own_records "$1"
    records=$1
    mkdir -p "$records"
    rm -f "$records/tavrec5.txt" "$records/ntavrec5.txt" "$records/tavrec5.journal" \
        "$records/tavrec5.history"
}

# The intruder plugin's run: waits for its report ($1) to end with "done", then stops the game
# (pid $2); fails, showing the game's log ($3), if the plugin was never loaded.
await_intruder() {
    for _ in $(seq 100); do
        grep -qx done "$1" 2>/dev/null && break
        sleep 0.1
    done
    kill "$2" 2>/dev/null || true
    wait "$2" 2>/dev/null || true
    grep -qx done "$1" || fail "the plugin was not loaded: $(cat "$3")"
}

# The record files hold exactly: score $2 and name $3 (as od -c spells them), in folder $1.
record_is() {
    [ "$(od -An -c "$1/tavrec5.txt" | tr -d ' \n')" = "$2" ] &&
        [ "$(od -An -c "$1/ntavrec5.txt" | tr -d ' \n')" = "$3" ]
}

stop_display() {
    [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "${atspi_pid:-}" ] && kill "$atspi_pid" 2>/dev/null || true
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
}

# Waits for a visible window whose title is exactly $1, other than the window $2 if given,
# and prints its id.
wait_window() {
    for _ in $(seq 600); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -vx "${2:-none}" | tail -n1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.05
    done
    fail "no window titled '$1'"
}

# Types text into the window that has the keyboard, then presses Return.
type_line() {
    [ -n "$1" ] && xdotool type --delay 30 -- "$1"
    xdotool key Return
}

screenshot() {
    import -window root "$1"
}

# Prints the colour of the pixel at x, y of a screenshot as rrggbb.
pixel() {
    convert "$1" -format '%[hex:p{'"$2,$3"'}]' info: | cut -c1-6 | tr 'A-F' 'a-f'
}

# Absolute position of a window's top-left corner: "x y".
window_origin() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'
}

# Orca runs once a user, so the screen-reader tests of every build on the machine take turns:
# the turn is a folder, made by the one whose turn it is and holding its process, and taken
# away when its Orca has stopped (or found left by a test that is gone). A test waits for it
# as long as another's test takes at most, then skips, and says why.
orca_turn="${TMPDIR:-/tmp}/quinzetta-orca-turn-$(id -u)"
take_orca_turn() {
    [ -z "${QUINZETTA_ORCA_TURN:-}" ] || return 0 # taken before the test's own session began
    for _ in $(seq 1800); do
        if mkdir "$orca_turn" 2>/dev/null; then
            echo $$ >"$orca_turn/pid"
            export QUINZETTA_ORCA_TURN=$$
            return 0
        fi
        holder=$(cat "$orca_turn/pid" 2>/dev/null || true)
        if [ -n "$holder" ] && ! kill -0 "$holder" 2>/dev/null; then
            rm -rf "$orca_turn"
            continue
        fi
        sleep 0.1
    done
    echo "skipped: another build's screen-reader test has had Orca for 3 minutes"
    exit 77
}
give_orca_turn() {
    [ "$(cat "$orca_turn/pid" 2>/dev/null)" != "${QUINZETTA_ORCA_TURN:-}" ] || rm -rf "$orca_turn"
}

# Skips the test, saying why, where Orca cannot run for it: not installed, no Italian locale,
# or another Orca of this user's running (one runs a user: a second would replace the user's).
# Otherwise waits for this user's turn with Orca.
need_orca() {
    if ! command -v orca >/dev/null 2>&1; then
        echo "skipped: no screen reader here (Debian's orca is not installed)"
        exit 77
    fi
    if ! locale -a 2>/dev/null | grep -qix 'it_IT.utf8'; then
        echo "skipped: Orca speaks Italian only with the it_IT.UTF-8 locale, which is not generated"
        exit 77
    fi
    take_orca_turn
    if pgrep -u "$(id -u)" -x orca >/dev/null 2>&1; then
        # Orca runs once a user: a second would have to replace the user's own screen reader.
        echo "skipped: a screen reader already runs for this user"
        exit 77
    fi
}

# Starts Orca, with its debug output in $work/orca.debug, once the desktop has said a screen
# reader runs (as it does when the user turns Orca on: programs turn their accessibility on
# from that alone); stops it, and the display, when the test ends. speech prints what Orca
# has said so far, one utterance a line; mark marks the present end of it, and heard TEXT
# [TENTHS] waits (10 s unless given) for TEXT in a line after the mark.
start_orca() {
    unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON
    for _ in $(seq 50); do
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
            org.freedesktop.DBus.Properties.Set string:org.a11y.Status \
            string:ScreenReaderEnabled variant:boolean:true >/dev/null 2>&1 && break
        sleep 0.1
    done
    export LANG=it_IT.UTF-8 LC_ALL=it_IT.UTF-8 GSETTINGS_BACKEND=memory
    said="$work/orca.debug"
    mkdir -p "$work/orca"
    # Orca writes a debug file in blocks, but a terminal line by line: it gets one, which script
    # copies into the file as each line comes.
    script -qfec "exec orca --user-prefs='$work/orca' --debug-file=/dev/tty" "$said" </dev/null \
        >/dev/null 2>&1 &
    orca_pid=$!
    trap stop_orca EXIT
    seen=0
}
stop_orca() {
    # Orca itself, then script; the next run waits for no Orca of ours.
    orca=$(pgrep -P "$orca_pid" -x orca || true)
    [ -z "$orca" ] || kill "$orca" 2>/dev/null || true
    kill "$orca_pid" 2>/dev/null || true
    wait "$orca_pid" 2>/dev/null || true
    for _ in $(seq 100); do
        [ -z "$orca" ] || ! kill -0 "$orca" 2>/dev/null && break
        sleep 0.1
    done
    give_orca_turn
    stop_display
}
speech() {
    grep -a 'SPEECH OUTPUT:' "$said" 2>/dev/null | sed "s/^.*SPEECH OUTPUT: '//; s/'[ {].*$//" || true
}
mark() {
    seen=$(speech | wc -l)
}
heard() {
    for _ in $(seq "${2:-100}"); do
        speech | tail -n +"$((seen + 1))" | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "Orca did not say '$1'; it said: $(speech | tail -n +"$((seen + 1))" | tr '\n' '|')"
}
