#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# A directory's one account, as the system's user database reaches it over a Unix socket: a
# varlink user database service (the protocol of systemd-userdbd, which nss-systemd asks for
# every user and group it is not told of by /etc), as SSSD or nslcd serve theirs. The account
# exists for NSS alone, through this socket, nowhere in /etc.
# Usage: userdb.py SOCKET LOGIN UID GID   (GID: its primary group, which may be /etc's own)
import json
import os
import socket
import sys
import threading

path, login, uid, gid = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
service = os.path.basename(path)
user = {"userName": login, "uid": uid, "gid": gid, "realName": login, "service": service,
        "homeDirectory": "/nonexistent", "shell": "/bin/sh", "disposition": "regular"}


def send(connection, message):
    connection.sendall(json.dumps(message).encode() + b"\0")


def serve(connection):
    pending = b""
    with connection:
        while True:
            data = connection.recv(65536)
            if not data:
                return
            pending += data
            while b"\0" in pending:
                message, pending = pending.split(b"\0", 1)
                request = json.loads(message)
                method = request.get("method", "")
                asked = request.get("parameters", {})
                if asked.get("service") not in (None, service):
                    send(connection, {"error": "io.systemd.UserDatabase.BadService"})
                elif method == "io.systemd.UserDatabase.GetUserRecord" and \
                        asked.get("uid", uid) == uid and asked.get("userName", login) == login:
                    send(connection, {"parameters": {"record": user, "incomplete": False}})
                elif method in ("io.systemd.UserDatabase.GetUserRecord",
                                "io.systemd.UserDatabase.GetGroupRecord",
                                "io.systemd.UserDatabase.GetMemberships"):
                    send(connection, {"error": "io.systemd.UserDatabase.NoRecordFound"})
                else:
                    send(connection, {"error": "org.varlink.service.MethodNotFound",
                                      "parameters": {"method": method}})


os.makedirs(os.path.dirname(path), exist_ok=True)
if os.path.exists(path):
    os.unlink(path)
listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
listener.bind(path)
os.chmod(path, 0o666)
listener.listen(64)
print("serving", flush=True)
while True:
    connection, _ = listener.accept()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
