#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Times programs from exec to their first window mapped on the X display.

mapped.py RUNS PROGRAM...   runs each program RUNS times, interleaved, and prints one line a
                            run: the program's index and its time in seconds.
Runs on a display without a window manager, so a window is mapped straight on the root.
"""
import ctypes
import ctypes.util
import os
import signal
import subprocess
import sys
import time

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]

SUBSTRUCTURE_NOTIFY = 1 << 19
MAP_NOTIFY = 19


class MapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong),
                ("window", ctypes.c_ulong), ("override_redirect", ctypes.c_int)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("map", MapEvent), ("pad", ctypes.c_long * 24)]


display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no X display")
x11.XSelectInput(display, x11.XDefaultRootWindow(display), SUBSTRUCTURE_NOTIFY)


def time_to_map(program):
    import select
    while x11.XPending(display):
        x11.XNextEvent(display, ctypes.byref(Event()))
    start = time.perf_counter()
    child = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    event = Event()
    deadline = start + 30
    try:
        while time.perf_counter() < deadline:
            if not x11.XPending(display):
                select.select([x11.XConnectionNumber(display)], [], [], 0.05)
                continue
            x11.XNextEvent(display, ctypes.byref(event))
            if event.type == MAP_NOTIFY and not event.map.override_redirect:
                return time.perf_counter() - start
        sys.exit("%s mapped no window" % program)
    finally:
        child.send_signal(signal.SIGTERM)
        child.wait()


runs = int(sys.argv[1])
programs = sys.argv[2:]
for run in range(runs):
    order = list(enumerate(programs))
    if run % 2:
        order.reverse()  # neither program always goes first
    for index, program in order:
        print(index, "%.6f" % time_to_map(program), flush=True)
