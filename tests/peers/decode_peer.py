#!/usr/bin/python3
"""Python's strict codecs as the reference for the monitor text decoding.

Each stdin line is "<codec> <hex bytes>"; each stdout line is "OK <hex of the UTF-8 of the
decoded text>" or "ERR" when the bytes do not decode strictly.
"""

import sys

for raw in sys.stdin:
    raw = raw.strip()
    if not raw:
        continue
    codec, _, data = raw.partition(" ")
    try:
        text = bytes.fromhex(data).decode(codec, "strict")
        print("OK " + text.encode("utf-8", "surrogatepass").hex())
    except UnicodeDecodeError:
        print("ERR")
