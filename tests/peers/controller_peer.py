#!/usr/bin/python3
"""A scriptable stand-in for the controller (Debian's python3-cryptography Fernet).

  controller_peer.py IP KEY SCRIPT LOG

Listens on IP:17117 for the controller link and on 17103/17104, where it accepts the two
monitor sockets and sends nothing. Prints "ready" once listening.

SCRIPT (JSON): {"on_connect": [action...], "connects": [[action...]...],
                "on_message": {"KEYWORD": [action...]}}
  "connects" gives the actions of the first, second... connection (the last one repeats);
  without it every connection runs "on_connect".
  {"send": [field...]}       one link message: fields joined by {SPLIT}, a token, a newline
  {"wire": [item...], "cuts": [offset...], "pause": s}
                             bytes built from items, sent in pieces cut at the offsets, with
                             a pause between pieces; an item is {"token": [field...]},
                             optionally with "key" (another token key), or {"raw": hex}
  {"sleep": s}
  {"close": true}            drops the line
A field is a text (sent as UTF-8) or {"hex": "..."} (raw bytes).

LOG (JSON, rewritten after every event):
  {"connections": n, "messages": [hex of each plaintext], "bad_lines": n, "eof": n}
"""
import json
import os
import socket
import sys
import threading
import time

from cryptography.fernet import Fernet, InvalidToken

IP, KEY, SCRIPT, LOG = sys.argv[1:5]
fernet = Fernet(KEY.encode("ascii"))
with open(SCRIPT, encoding="utf-8") as f:
    script = json.load(f)
log = {"connections": 0, "messages": [], "bad_lines": 0, "eof": 0}
lock = threading.Lock()


def write_log():
    with lock:
        tmp = LOG + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump(log, f)
        os.replace(tmp, LOG)


def field(value):
    return bytes.fromhex(value["hex"]) if isinstance(value, dict) else value.encode("utf-8")


def plaintext(fields):
    return b"{SPLIT}".join(field(v) for v in fields)


def token_line(item):
    f = Fernet(item["key"].encode("ascii")) if "key" in item else fernet
    return f.encrypt(plaintext(item["token"])) + b"\n"


def run(actions, conn):
    for action in actions:
        if "send" in action:
            conn.sendall(fernet.encrypt(plaintext(action["send"])) + b"\n")
        elif "wire" in action:
            data = b"".join(token_line(i) if "token" in i else bytes.fromhex(i["raw"]) for i in action["wire"])
            start = 0
            for cut in action.get("cuts", []) + [len(data)]:
                conn.sendall(data[start:cut])
                start = cut
                time.sleep(action.get("pause", 0.2))
        elif "sleep" in action:
            time.sleep(action["sleep"])
        elif "close" in action:
            conn.shutdown(socket.SHUT_RDWR)
            conn.close()
            return False
    return True


def serve_link(conn):
    with lock:
        log["connections"] += 1
        n = log["connections"]
    write_log()
    per = script.get("connects")
    actions = per[min(n, len(per)) - 1] if per else script.get("on_connect", [])
    if not run(actions, conn):
        return
    pending = b""
    while True:
        try:
            chunk = conn.recv(1 << 20)
        except OSError:
            chunk = b""
        if not chunk:
            with lock:
                log["eof"] += 1
            write_log()
            return
        pending += chunk
        *lines, pending = pending.split(b"\n")
        for line in lines:
            if not line:
                continue
            try:
                plain = fernet.decrypt(line)
            except InvalidToken:
                with lock:
                    log["bad_lines"] += 1
                write_log()
                continue
            with lock:
                log["messages"].append(plain.hex())
            write_log()
            keyword = plain.split(b"{SPLIT}")[0].decode("utf-8", "replace")
            if not run(script.get("on_message", {}).get(keyword, []), conn):
                return


def listen(port, handler):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind((IP, port))
    server.listen(8)

    def loop():
        while True:
            conn, _ = server.accept()
            threading.Thread(target=handler, args=(conn,), daemon=True).start()

    threading.Thread(target=loop, daemon=True).start()


def serve_monitor(conn):
    try:
        while conn.recv(4096):
            pass
    except OSError:
        pass


write_log()
listen(17117, serve_link)
listen(17103, serve_monitor)
listen(17104, serve_monitor)
print("ready", flush=True)
sys.stdin.read()  # runs until the test closes its standard input or ends it
