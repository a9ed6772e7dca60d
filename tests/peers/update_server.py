#!/usr/bin/env python3
"""A stand-in for the maker's update server, on 127.0.0.1 only.

Usage: update_server.py SCENARIO.json LOG
Prints the port it listens on, then serves until killed. Every request re-reads the scenario,
so a test can change what the server answers between cases; every request path is appended
to LOG.

Scenario keys:
  ver: {"status": 200, "body_hex": "...", "drop": false, "stall": false}
  exe: {"status": 200, "size": N, "send": M (default N), "length": "text" | null (no header),
        "redirect": false, "stall": false}
"stall" keeps the connection open without answering.
The setup-file body is the byte pattern (i * 7 + 3) mod 256.
"""
import json
import socket
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

SCENARIO, LOG = sys.argv[1], sys.argv[2]


def pattern(n):
    period = bytes(((i * 7 + 3) & 0xFF) for i in range(256))
    whole = period * (n // 256 + 1)
    return whole[:n]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(LOG, "a") as log:
            log.write(self.path + "\n")
        with open(SCENARIO) as f:
            scenario = json.load(f)
        if self.path == "/software/LumoKNX_Setup.ver":
            self.send_version(scenario.get("ver", {}))
        elif self.path == "/software/LumoKNX_Setup.exe":
            exe = scenario.get("exe", {})
            if exe.get("redirect"):
                self.send_response(302)
                self.send_header("Location", "/files/setup-latest")
                self.send_header("Content-Length", "0")
                self.end_headers()
            else:
                self.send_setup(exe)
        elif self.path == "/files/setup-latest":
            self.send_setup(scenario.get("exe", {}))
        else:
            self.send_error(404)

    def stall(self):
        time.sleep(30)
        self.close_connection = True

    def send_version(self, ver):
        if ver.get("stall"):
            return self.stall()
        if ver.get("drop"):
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        body = bytes.fromhex(ver.get("body_hex", ""))
        self.send_response(ver.get("status", 200))
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def send_setup(self, exe):
        if exe.get("stall"):
            return self.stall()
        size = exe.get("size", 0)
        send = exe.get("send", size)
        body = pattern(size)[:send]
        self.send_response(exe.get("status", 200))
        self.send_header("Content-Type", "application/octet-stream")
        length = exe.get("length", str(size))
        if length is not None:
            self.send_header("Content-Length", length)
        self.end_headers()
        step = 1 << 20
        for start in range(0, len(body), step):
            self.wfile.write(body[start:start + step])
            self.wfile.flush()
        self.close_connection = True
        if send < size:
            # Cut the connection short of the declared length.
            self.connection.shutdown(socket.SHUT_RDWR)


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
