#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Plays games into a keeper service the way the game tells them, with no game at all.

feed.py SOCKET GAMES ANSWERS [PACE]
    GAMES games on one connection, each a clock's start with a login and a name, ANSWERS
    answers (one in four wrong) and Exit. The answers come PACE seconds apart, or as fast as
    the socket takes them (PACE 0, the default): the keeper must then be one that takes them
    so, and as many games as come (bench_keeper), or it refuses most of them; a school's
    server refuses such games too.
"""
import socket
import struct
import sys
import time


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    path, games, answers = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    pace = float(sys.argv[4]) if len(sys.argv) == 5 else 0.0
    client = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    client.connect(path)
    for game in range(games):
        client.send(b"Cbench\0" + ("Bimbo %d" % (game % 7)).encode())
        for number in range(answers):
            time.sleep(pace)
            factor = (number * 7 + game) % 10
            right = number % 4 != 3
            typed = str(5 * factor if right else 5 * factor + 1).encode()
            client.send(b"A" + struct.pack("=bbi", factor, int(right), 900 + number) + typed)
        client.send(b"EX")
    client.close()  # the keeper reads what was sent before it sees the close


main()
