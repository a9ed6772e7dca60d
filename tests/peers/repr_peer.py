#!/usr/bin/python3
"""Python's own repr of test values, as the independent side of the printed-text tests.

Input lines:  "T <hex>"       a text given as its UTF-8 bytes (surrogateescape for bad bytes)
              "J <json>"      a JSON value; objects keep their order as dicts do
              "U <json>"      a JSON value, for the upload's printed map text
              "C <cp> <cat>"  a code point and its general category on our side
Output lines: the hex of the UTF-8 bytes of repr(value); for "U" lines of str(value) with
              every apostrophe replaced by a double quote; for "C" lines "1" when
              unicodedata gives the same category and "0" when it does not.
"""
import json
import sys
import unicodedata

for line in sys.stdin.buffer.read().decode("ascii").splitlines():
    kind, _, rest = line.partition(" ")
    if kind == "T":
        value = bytes.fromhex(rest).decode("utf-8", "surrogateescape")
        print(repr(value).encode("utf-8").hex())
    elif kind == "J":
        print(repr(json.loads(rest)).encode("utf-8").hex())
    elif kind == "U":
        print(str(json.loads(rest)).replace("'", '"').encode("utf-8").hex())
    elif kind == "C":
        cp, cat = rest.split()
        print("1" if unicodedata.category(chr(int(cp))) == cat else "0")
    else:
        sys.exit("unknown line kind: " + kind)
