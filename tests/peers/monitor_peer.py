#!/usr/bin/python3
"""A stand-in controller for the two monitor ports, driven by the test through stdin.

Listens on HOST:17103 (KNX monitor, UTF-8 lines) and HOST:17104 (controller events, cp1251
lines); with --link also on HOST:17117, where it accepts and holds connections as the
controller link would. --scan-hosts A,B,... listens on 17117 at each of those addresses, for the
network scan, and closes every connection it accepts.

Events go to stdout, one a line:
  READY
  CONNECTED <port>          a client connected (it becomes the port's current client)
  DISCONNECTED <port>       the current client went away
  COMMAND <word>            a line received on 17103 ("START", "STOP", "REFRESH")
  RECEIVED <port> <hex>     bytes received on 17104 (nothing should ever arrive there)
Commands come on stdin as JSON, one a line:
  {"send": PORT, "hex": "..."}   raw bytes to the current client     -> SENT <port> <n>
  {"send": PORT, "text": "..."}  text in the port's encoding          -> SENT <port> <n>
  {"close": PORT}                closes the current client            -> CLOSED <port>
  {"stream": PORT, "rate": N, "seconds": S}
                                 numbered KNX-like lines at N a second -> STREAMED <port> <n>
  {"quit": true}
"""

import argparse
import json
import socket
import sys
import threading
import time

ENCODING = {17103: "utf-8", 17104: "cp1251"}
out_lock = threading.Lock()


def say(text):
    with out_lock:
        sys.stdout.write(text + "\n")
        sys.stdout.flush()


class Port:
    def __init__(self, host, port):
        self.port = port
        self.client = None
        self.lock = threading.Lock()
        self.server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind((host, port))
        self.server.listen(16)
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            conn, _ = self.server.accept()
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            with self.lock:
                self.client = conn
            say("CONNECTED %d" % self.port)
            threading.Thread(target=self.read, args=(conn,), daemon=True).start()

    def read(self, conn):
        pending = b""
        while True:
            try:
                data = conn.recv(4096)
            except OSError:
                data = b""
            if not data:
                break
            if self.port == 17103:
                pending += data
                while b"\n" in pending:
                    line, pending = pending.split(b"\n", 1)
                    say("COMMAND " + line.decode("utf-8", "replace"))
            elif self.port == 17104:
                say("RECEIVED %d %s" % (self.port, data.hex()))
        with self.lock:
            current = self.client is conn
            if current:
                self.client = None
        try:
            conn.close()
        except OSError:
            pass
        if current:
            say("DISCONNECTED %d" % self.port)

    def send(self, data):
        with self.lock:
            conn = self.client
        if conn is None:
            return 0
        conn.sendall(data)
        return len(data)

    def close(self):
        with self.lock:
            conn, self.client = self.client, None
        if conn is not None:
            try:
                conn.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            conn.close()


def scan_listener(host):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind((host, 17117))
    server.listen(64)

    def loop():
        while True:
            conn, _ = server.accept()
            conn.close()

    threading.Thread(target=loop, daemon=True).start()
    return server


def stream(port, rate, seconds):
    """Numbered lines at an even pace; every tenth carries a marker for the colours."""
    total = int(rate * seconds)
    start = time.monotonic()
    sent = 0
    while sent < total:
        due = min(total, int((time.monotonic() - start) * rate) + 1)
        chunk = []
        while sent < due:
            marker = "<" if sent % 10 else "?"
            chunk.append("%s 1/2/%d seq=%d Zone1.Room1.Light value=%d\n" % (marker, sent % 256, sent, sent % 100))
            sent += 1
        port.send("".join(chunk).encode(ENCODING[port.port]))
        time.sleep(0.001)
    return sent


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--link", action="store_true")
    parser.add_argument("--scan-hosts", default="")
    parser.add_argument("--no-monitors", action="store_true")
    args = parser.parse_args()

    ports = {}
    if not args.no_monitors:
        for p in (17103, 17104):
            ports[p] = Port(args.host, p)
    if args.link:
        ports[17117] = Port(args.host, 17117)
    keep = [scan_listener(h) for h in args.scan_hosts.split(",") if h]
    say("READY")

    for raw in sys.stdin:
        raw = raw.strip()
        if not raw:
            continue
        cmd = json.loads(raw)
        if "send" in cmd:
            port = ports[cmd["send"]]
            data = bytes.fromhex(cmd["hex"]) if "hex" in cmd else cmd["text"].encode(ENCODING[port.port])
            say("SENT %d %d" % (port.port, port.send(data)))
        elif "close" in cmd:
            ports[cmd["close"]].close()
            say("CLOSED %d" % cmd["close"])
        elif "stream" in cmd:
            n = stream(ports[cmd["stream"]], cmd.get("rate", 1000), cmd.get("seconds", 1))
            say("STREAMED %d %d" % (cmd["stream"], n))
        elif "quit" in cmd:
            break
    del keep


if __name__ == "__main__":
    main()
