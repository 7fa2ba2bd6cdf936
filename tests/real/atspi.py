#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads the running game through the desktop accessibility bus, as a screen reader would.

atspi.py text DESCRIPTION   prints the current text of the control so described
atspi.py dump               prints every control: role, name, description
atspi.py listen SECONDS     prints every announcement (object events) for a while
atspi.py press NAME         presses the menu entry or button with this name
atspi.py entry              prints the text typed in the answer box
atspi.py place              prints where the answer box is on the screen: x y
atspi.py type TEXT          puts TEXT in the one-line text box that shows
atspi.py windows            prints the title of every window the game shows
atspi.py focused            prints the control that has the keyboard: role | name | description
atspi.py focus NAME         gives the keyboard to the button with this name
atspi.py table              prints the one table shown: its column headers, then a line a row,
                            the row's header and its cells, as a screen reader reads them
The program read is the game, or the one ATSPI_APP names (its application name).
"""
import os
import sys

import pyatspi


def game():
    wanted = os.environ.get("ATSPI_APP", "quinzetta")
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == wanted:
            return app
    sys.exit(wanted + " is not on the accessibility bus")


def walk(node, depth=0):
    yield node, depth
    for child in node:
        if child is not None:
            yield from walk(child, depth + 1)


def main():
    command = sys.argv[1]
    if command == "text":
        for node, _ in walk(game()):
            if node.description == sys.argv[2]:
                print(node.name)
                return
        sys.exit("nothing described as " + sys.argv[2])
    if command == "type":
        for node, _ in walk(game()):
            if node.getRoleName() == "text" and node.getState().contains(pyatspi.STATE_SHOWING):
                node.queryEditableText().setTextContents(sys.argv[2])
                return
        sys.exit("no text box showing")
    if command == "table":
        for node, _ in walk(game()):
            if node.getRoleName() == "table" and node.getState().contains(pyatspi.STATE_SHOWING):
                table = node.queryTable()
                print(" | ".join(table.getColumnHeader(c).name for c in range(table.nColumns)))
                for row in range(table.nRows):
                    cells = [table.getAccessibleAt(row, c).name for c in range(table.nColumns)]
                    print(table.getRowHeader(row).name + ": " + " | ".join(cells))
                return
        sys.exit("no table showing")
    if command == "focused":
        for node, _ in walk(game()):
            state = node.getState()
            if state.contains(pyatspi.STATE_FOCUSED) and state.contains(pyatspi.STATE_SHOWING):
                print("%s | %s | %s" % (node.getRoleName(), node.name, node.description))
                return
        sys.exit("nothing has the keyboard")
    if command == "focus":
        for node, _ in walk(game()):
            if node.name == sys.argv[2] and node.getRoleName() == "push button":
                node.queryComponent().grabFocus()
                return
        sys.exit("no button named " + sys.argv[2])
    if command == "windows":
        for window in game():
            if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
                print(window.name)
        return
    if command == "place":
        for node, _ in walk(game()):
            if node.getRoleName() == "text":
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                print(box.x, box.y)
                return
        sys.exit("no answer box")
    if command == "entry":
        for node, _ in walk(game()):
            if node.getRoleName() == "text":
                text = node.queryText()
                print(text.getText(0, text.characterCount))
                return
        sys.exit("no answer box")
    if command == "dump":
        for node, depth in walk(game()):
            print("  " * depth + "%s | %s | %s" % (node.getRoleName(), node.name, node.description))
        return
    if command == "press":
        for node, _ in walk(game()):
            if node.name == sys.argv[2] and node.getRoleName() in ("menu item", "push button"):
                node.queryAction().doAction(0)
                return
        sys.exit("nothing to press named " + sys.argv[2])
    if command == "listen":
        # Every event a screen reader could speak from, until the time is up.
        import threading

        def heard(event):
            source = event.source
            try:
                print("%s | %s | %s | %s" % (event.type, source.name, source.description,
                                             event.any_data), flush=True)
            except Exception:  # the source may be gone already
                pass

        for kind in ("object:property-change:accessible-name", "object:text-changed",
                     "object:announcement", "object:state-changed:showing",
                     "object:visible-data-changed", "window:activate"):
            pyatspi.Registry.registerEventListener(heard, kind)
        threading.Timer(float(sys.argv[2]), pyatspi.Registry.stop).start()
        print("listening", flush=True)
        pyatspi.Registry.start()
        return
    sys.exit(__doc__)


main()
