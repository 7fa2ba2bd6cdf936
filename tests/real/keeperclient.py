#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# A client of the record keeper's protocol with no game at all, as any local user could write:
#   keeperclient.py SOCKET hold COUNT          opens COUNT connections, says how many it got,
#                                              and holds them, idle, until it is killed
#   keeperclient.py SOCKET save SCORE NAME WAIT  starts a clock, waits WAIT seconds, saves;
#                                              prints the reply's outcome and problem numbers
#   keeperclient.py SOCKET read                reads the record: prints the problem number and
#                                              the record as "score|name", line ends dropped
#   keeperclient.py SOCKET churn SECONDS       connects and closes at once, as fast as it can,
#                                              for SECONDS; prints how many times
#   keeperclient.py SOCKET flood FIRST LAST NAME  on one connection, a game after another,
#                                              each saving the next score from FIRST to LAST
#                                              at once; prints how many were saved
#   keeperclient.py SOCKET game NAME N:R...  one game of NAME, its answers each a fact N and
#                                              R 1 (right) or 0, then Exit; prints "played"
#                                              once the keeper has read them; with $LOGIN, it
#                                              tells that login as its own
#   keeperclient.py SOCKET invent NAME      one game of NAME: an honest answer, then answers a
#                                              game never sends (right but not the product,
#                                              wrong but the product, timed from before the
#                                              game), then Exit; prints "played"
# NAME is taken as UTF-8 after Python's escapes (\u202e and the like) are read.
import os
import socket
import struct
import sys
import time


def connect(path):
    client = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    client.connect(path)
    return client


def main():
    path, command = sys.argv[1], sys.argv[2]
    if command == "hold":
        held = []
        for _ in range(int(sys.argv[3])):
            try:
                held.append(connect(path))
            except OSError:
                break
        print(f"holding {len(held)}", flush=True)
        while True:
            time.sleep(3600)
    if command == "save":
        score, name, wait = int(sys.argv[3]), sys.argv[4], float(sys.argv[5])
        name = name.encode("latin-1", "backslashreplace").decode("unicode_escape")
        client = connect(path)
        client.send(b"C")
        time.sleep(wait)
        client.send(b"S" + struct.pack("=i", score) + name.encode("utf-8", "surrogatepass"))
        client.settimeout(10)
        reply = client.recv(65536)
        print(f"outcome {reply[0]} problem {reply[1]}")
        return
    if command == "flood":
        first, last, name = int(sys.argv[3]), int(sys.argv[4]), sys.argv[5].encode()
        client = connect(path)
        client.settimeout(30)
        saved = 0
        for score in range(first, last + 1):
            client.send(b"C")
            client.send(b"S" + struct.pack("=i", score) + name)
            saved += client.recv(65536)[0] == 0
        print(f"saved {saved}", flush=True)
        return
    if command == "game":
        client = connect(path)
        # The login a game tells, as any program may tell another: $LOGIN, or none.
        client.send(b"C" + os.environ.get("LOGIN", "").encode() + b"\0" + sys.argv[3].encode())
        for answer in sys.argv[4:]:
            factor, right = (int(part) for part in answer.split(":"))
            typed = str(5 * factor + (0 if right else 1)).encode()
            client.send(b"A" + struct.pack("=bbi", factor, right, 1500) + typed)
        client.send(b"EX")
        client.send(b"R")  # answered once every request before it was read
        client.settimeout(10)
        client.recv(65536)
        print("played")
        return
    if command == "invent":
        client = connect(path)
        client.send(b"C\0" + sys.argv[3].encode())
        for factor, right, ms, typed in ((3, 1, 1500, b"15"), (3, 1, 1500, b"16"),
                                         (4, 0, 1500, b"20"), (3, 1, 2147483647, b"15")):
            time.sleep(0.1)
            client.send(b"A" + struct.pack("=bbi", factor, right, ms) + typed)
        client.send(b"EX")
        client.send(b"R")
        client.settimeout(10)
        client.recv(65536)
        print("played")
        return
    if command == "churn":
        end = time.monotonic() + float(sys.argv[3])
        count = 0
        while time.monotonic() < end:
            try:
                connect(path).close()
                count += 1
            except OSError:
                pass
        print(f"churned {count}", flush=True)
        return
    if command == "read":
        client = connect(path)
        client.send(b"R")
        client.settimeout(10)
        reply = client.recv(65536)
        score_size, name_size = struct.unpack("=II", reply[8:16])
        score = reply[16 : 16 + score_size].decode().rstrip("\r\n")
        name = reply[16 + score_size : 16 + score_size + name_size].decode().rstrip("\r\n")
        print(f"problem {reply[1]} record {score}|{name}")
        return
    sys.exit(f"unknown command {command}")


main()
