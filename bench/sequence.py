#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Times the way from exec to the first question on screen, as a quick player meets it.

sequence.py start RUNS PROGRAM...
    Runs each program RUNS times, interleaved (a program may be given with its arguments,
    as one word with blanks). A program shows a one-line question for the
    name, then a message, then its main window; the name and the message are answered as
    soon as each has the keyboard. One line a run:
        index  exec-to-name-dialog  exec-to-question-drawn  main-mapped-to-drawn  faces
               greeting-answered-to-main-mapped
    in seconds; faces is the number of font files the program holds open once the name
    dialog is drawn. The greeting is answered GREETING_PAUSE seconds (0 unless set) after it
    has the keyboard, as a child who reads it would.
sequence.py answers RUNS ANSWERS PROGRAM...
    Plays each program to its main window, then answers ANSWERS questions, each typed, then
    Enter, and takes the time from Enter to the feedback drawn (the last drawing into the main
    window before FEEDBACK_QUIET seconds without any); interleaved. One line a run: index and
    the median of its answers' times, in seconds.
sequence.py redraw RUNS TITLE "KEYS-FIRST|KEY|PROGRAM"...
    Runs each program to its window titled TITLE drawn, presses KEYS-FIRST, then KEY, and
    takes the time from KEY to the window's last drawing; interleaved. One line a run.
sequence.py window RUNS TITLE PROGRAM...
    Runs each program RUNS times, interleaved, and takes the time from exec to its window
    called TITLE drawn (no drawing into it for QUIET seconds). One line a run: index and the
    time in seconds.
sequence.py memory RUNS ANSWERS GAME BARE [BARE_SEQUENCE]
    Plays GAME to its main window and answers ANSWERS questions, starts BARE (a bare
    maximized window), and takes BARE_SEQUENCE through its three windows; interleaved. One
    line a run: index and peak resident size in KiB.
sequence.py peak RUNS ANSWERS GAME...
    Plays each game to its main window and answers ANSWERS questions; interleaved. One line
    a run: index and peak resident size in KiB.

BEFORE_RUN, when set, is a shell command run (and waited for) before each run of the first
program, outside the time measured: to start a socket-activated service afresh, say.

Needs a window manager on the display (the windows get the keyboard from it). The main window
is the one called "Giochiamo con la quinzetta del 5"; it is drawn when the X server has seen
no drawing into it for a while (QUIET seconds): the clock's tick a second later is not part
of it.
"""
import ctypes
import ctypes.util
import os
import select
import signal
import subprocess
import sys
import time

MAIN_TITLE = b"Giochiamo con la quinzetta del 5"
QUIET = 0.4
FEEDBACK_QUIET = 0.08
GREETING_PAUSE = float(os.environ.get("GREETING_PAUSE", "0"))
FONT_FILES = (".ttf", ".otf", ".ttc", ".pfb", ".pfa", ".pcf", ".pcf.gz", ".woff", ".woff2")

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
damage = ctypes.CDLL(ctypes.util.find_library("Xdamage"))
xtest = ctypes.CDLL(ctypes.util.find_library("Xtst"))
c_display = ctypes.c_void_p
x11.XOpenDisplay.restype = c_display
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [c_display]
x11.XSelectInput.argtypes = [c_display, ctypes.c_ulong, ctypes.c_long]
x11.XNextEvent.argtypes = [c_display, ctypes.c_void_p]
x11.XPending.argtypes = [c_display]
x11.XConnectionNumber.argtypes = [c_display]
x11.XFetchName.argtypes = [c_display, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XFlush.argtypes = [c_display]
x11.XSync.argtypes = [c_display, ctypes.c_int]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [c_display, ctypes.c_ulong]
damage.XDamageQueryExtension.argtypes = [c_display, ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ctypes.c_int)]
damage.XDamageCreate.restype = ctypes.c_ulong
damage.XDamageCreate.argtypes = [c_display, ctypes.c_ulong, ctypes.c_int]
xtest.XTestFakeKeyEvent.argtypes = [c_display, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

# A window may be gone before it is watched; such errors are expected and ignored.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, c_display, ctypes.c_void_p)(lambda d, e: 0)
x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]
x11.XSetErrorHandler(ctypes.cast(ERROR_HANDLER, ctypes.c_void_p))

STRUCTURE_NOTIFY = 1 << 17
SUBSTRUCTURE_NOTIFY = 1 << 19
FOCUS_CHANGE = 1 << 21
FOCUS_IN = 9
CREATE_NOTIFY = 16
MAP_NOTIFY = 19
DAMAGE_REPORT_RAW_RECTANGLES = 0


class AnyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", c_display), ("window", ctypes.c_ulong)]


class CreateEvent(ctypes.Structure):
    _fields_ = AnyEvent._fields_[:4] + [("parent", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class MapEvent(ctypes.Structure):
    _fields_ = AnyEvent._fields_[:4] + [("event", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class FocusEvent(ctypes.Structure):
    _fields_ = AnyEvent._fields_ + [("mode", ctypes.c_int), ("detail", ctypes.c_int)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("any", AnyEvent), ("create", CreateEvent),
                ("map", MapEvent), ("focus", FocusEvent), ("pad", ctypes.c_long * 24)]


display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no X display")
root = x11.XDefaultRootWindow(display)
damage_base, error_base = ctypes.c_int(), ctypes.c_int()
if not damage.XDamageQueryExtension(display, ctypes.byref(damage_base), ctypes.byref(error_base)):
    sys.exit("the X server has no DAMAGE extension")
DAMAGE_NOTIFY = damage_base.value
x11.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY)


def title(window):
    name = ctypes.c_char_p()
    if not x11.XFetchName(display, window, ctypes.byref(name)) or not name.value:
        return b""
    text = name.value
    x11.XFree(name)
    return text


def press(*keys):
    # A chord is written with "+" ("Alt_L+p"): held down together, let go in reverse.
    for key in keys:
        codes = [x11.XKeysymToKeycode(display, x11.XStringToKeysym(part.encode()))
                 for part in key.split("+")]
        for code in codes:
            xtest.XTestFakeKeyEvent(display, code, 1, 0)
        for code in reversed(codes):
            xtest.XTestFakeKeyEvent(display, code, 0, 0)
    x11.XFlush(display)


def font_files(pid):
    with open("/proc/%d/maps" % pid) as maps:
        return len({line.split(None, 5)[5].strip() for line in maps
                    if len(line.split(None, 5)) == 6 and line.strip().endswith(FONT_FILES)})


def drain():
    while x11.XPending(display):
        x11.XNextEvent(display, ctypes.byref(Event()))


def play(program, on_focus, timeout=30):
    """Runs program until its main window is drawn. on_focus(window, name) is called when one
    of its windows takes the keyboard. Returns the child, the times and the faces."""
    drain()
    start = time.perf_counter()
    child = subprocess.Popen(program.split(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    event = Event()
    dialogs = []      # windows called like the game, in the order they took the keyboard
    answered = set()
    faces = None
    global main_window
    dialog_mapped = main = main_mapped = last_drawn = greeted = None
    deadline = start + timeout
    while time.perf_counter() < deadline:
        now = time.perf_counter()
        if last_drawn is not None and now - last_drawn > QUIET:
            return (child, dialog_mapped - start, last_drawn - start, last_drawn - main_mapped,
                    faces, main_mapped - greeted if greeted is not None else 0.0)
        if not x11.XPending(display):
            select.select([x11.XConnectionNumber(display)], [], [], 0.02)
            continue
        x11.XNextEvent(display, ctypes.byref(event))
        stamp = time.perf_counter()
        if event.type == CREATE_NOTIFY and event.create.parent == root:
            window = event.create.window
            x11.XSelectInput(display, window, STRUCTURE_NOTIFY | FOCUS_CHANGE)
            damage.XDamageCreate(display, window, DAMAGE_REPORT_RAW_RECTANGLES)
        elif event.type == MAP_NOTIFY and event.map.event == event.map.window:
            name = title(event.map.window)
            if name == MAIN_TITLE:
                main, main_mapped = event.map.window, stamp
                main_window = main
            elif name and dialog_mapped is None:
                dialog_mapped = stamp
        elif event.type == FOCUS_IN and event.focus.window not in answered:
            name = title(event.focus.window)
            if name and name != MAIN_TITLE:
                if faces is None:
                    faces = font_files(child.pid)
                answered.add(event.focus.window)
                on_focus(len(answered))
                if len(answered) == 2:
                    greeted = time.perf_counter()
        elif event.type == DAMAGE_NOTIFY and main is not None and event.any.window == main:
            last_drawn = stamp
    child.kill()
    sys.exit("%s: no main window drawn in %d s" % (program, timeout))


main_window = None  # the main window of the program play() ran last


def drawn_after(window, start, quiet):
    """The time of the last drawing into window before quiet seconds without any."""
    event = Event()
    last = None
    deadline = start + 5
    while time.perf_counter() < deadline:
        if last is not None and time.perf_counter() - last > quiet:
            return last
        if not x11.XPending(display):
            select.select([x11.XConnectionNumber(display)], [], [], 0.005)
            continue
        x11.XNextEvent(display, ctypes.byref(event))
        if event.type == DAMAGE_NOTIFY and event.any.window == window:
            last = time.perf_counter()
    sys.exit("no feedback drawn in 5 s")


def feedback_times(answers):
    times = []
    for number in range(answers):
        press(*str(5 * (number % 11)))
        drawn_after(main_window, time.perf_counter(), FEEDBACK_QUIET)
        drain()
        start = time.perf_counter()
        press("Return")
        times.append(drawn_after(main_window, start, FEEDBACK_QUIET) - start)
        time.sleep(0.1)  # as a child reads it; answers come no faster than the keeper takes
        press("Return")
        drawn_after(main_window, time.perf_counter(), FEEDBACK_QUIET)
    times.sort()
    return times[len(times) // 2]


def window_drawn(program, wanted, timeout=60):
    """Seconds from exec to the window titled wanted drawn, and to it mapped; the window."""
    drain()
    start = time.perf_counter()
    child = subprocess.Popen(program.split(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    event = Event()
    window = last_drawn = mapped = None
    while time.perf_counter() < start + timeout:
        if last_drawn is not None and time.perf_counter() - last_drawn > QUIET:
            return child, last_drawn - start, mapped - start, window
        if not x11.XPending(display):
            select.select([x11.XConnectionNumber(display)], [], [], 0.02)
            continue
        x11.XNextEvent(display, ctypes.byref(event))
        if event.type == CREATE_NOTIFY and event.create.parent == root:
            x11.XSelectInput(display, event.create.window, STRUCTURE_NOTIFY)
            damage.XDamageCreate(display, event.create.window, DAMAGE_REPORT_RAW_RECTANGLES)
        elif event.type == MAP_NOTIFY and event.map.event == event.map.window:
            if title(event.map.window) == wanted:
                window, mapped = event.map.window, time.perf_counter()
        elif event.type == DAMAGE_NOTIFY and window is not None and event.any.window == window:
            last_drawn = time.perf_counter()
    child.kill()
    sys.exit("%s: no window drawn in %d s" % (program, timeout))


def answer_dialogs(count):
    if count == 1:
        press("u", "g", "o", "Return")
    else:
        if count == 2 and GREETING_PAUSE:
            time.sleep(GREETING_PAUSE)
        press("Return")


def stop(child):
    child.send_signal(signal.SIGTERM)
    child.wait()


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def bare_peak(program):
    drain()
    child = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    event = Event()
    drawn = None
    deadline = time.perf_counter() + 30
    while time.perf_counter() < deadline:
        if drawn is not None and time.perf_counter() - drawn > 1:
            peak = peak_kib(child.pid)
            stop(child)
            return peak
        if not x11.XPending(display):
            select.select([x11.XConnectionNumber(display)], [], [], 0.02)
            continue
        x11.XNextEvent(display, ctypes.byref(event))
        if event.type == CREATE_NOTIFY and event.create.parent == root:
            damage.XDamageCreate(display, event.create.window, DAMAGE_REPORT_RAW_RECTANGLES)
        elif event.type == DAMAGE_NOTIFY:
            drawn = time.perf_counter()
    stop(child)
    sys.exit("%s: drew nothing" % program)


def interleaved(runs, count):
    for run in range(runs):
        order = list(range(count))
        if run % 2:
            order.reverse()  # neither program always goes first
        for index in order:
            if index == 0 and os.environ.get("BEFORE_RUN"):
                subprocess.run(os.environ["BEFORE_RUN"], shell=True, check=True)
            yield index


def answer(count):
    for number in range(count):
        # Every eleventh product is right, on average: both verdicts, both sounds.
        press(*str(5 * (number % 11)), "Return")
        time.sleep(0.03)
        press("Return")
        time.sleep(0.03)
    time.sleep(0.5)


mode = sys.argv[1]
if mode == "start":
    runs, programs = int(sys.argv[2]), sys.argv[3:]
    for index in interleaved(runs, len(programs)):
        child, dialog, question, drawing, faces, greeting = play(programs[index], answer_dialogs)
        stop(child)
        print(index, "%.6f %.6f %.6f %d %.6f" % (dialog, question, drawing, faces, greeting),
              flush=True)
elif mode == "window":
    runs, wanted, programs = int(sys.argv[2]), sys.argv[3].encode(), sys.argv[4:]
    for index in interleaved(runs, len(programs)):
        child, drawn, mapped, _ = window_drawn(programs[index], wanted)
        print(index, "%.6f %.6f" % (drawn, mapped), flush=True)
        stop(child)
elif mode == "redraw":
    # Each program is "KEYS-FIRST|KEY|COMMAND": once its window is drawn, KEYS-FIRST (space
    # separated, maybe none) are pressed, then KEY; the time from KEY to the last drawing.
    runs, wanted, programs = int(sys.argv[2]), sys.argv[3].encode(), sys.argv[4:]
    for index in interleaved(runs, len(programs)):
        first, key, command = programs[index].split("|", 2)
        child, _, _, window = window_drawn(command, wanted)
        if first:
            press(*first.split())  # the keyboard to the control KEY acts on: maybe no drawing
            time.sleep(0.6)
            drain()
        start = time.perf_counter()
        press(key)
        print(index, "%.6f" % (drawn_after(window, start, QUIET) - start), flush=True)
        stop(child)
elif mode == "answers":
    runs, answers, programs = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]
    for index in interleaved(runs, len(programs)):
        child = play(programs[index], answer_dialogs)[0]
        print(index, "%.6f" % feedback_times(answers), flush=True)
        stop(child)
elif mode == "memory":
    runs, answers, programs = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]
    for index in interleaved(runs, len(programs)):
        if index == 1:
            print(1, bare_peak(programs[1]), flush=True)
            continue
        child = play(programs[index], answer_dialogs)[0]
        answer(answers if index == 0 else 0)
        print(index, peak_kib(child.pid), flush=True)
        stop(child)
elif mode == "peak":
    runs, answers, programs = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]
    for index in interleaved(runs, len(programs)):
        child = play(programs[index], answer_dialogs)[0]
        answer(answers)
        print(index, peak_kib(child.pid), flush=True)
        stop(child)
else:
    sys.exit(__doc__)
