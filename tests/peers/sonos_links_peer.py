#!/usr/bin/python3
"""Independent reading of the Sonos link list and of the link cleaning, in plain Python.

Input lines:  "C <hex>"   a typed link (UTF-8 bytes as hex) -> the cleaned link
              "R <hex>"   a stored option string -> the option string a save writes back
                          after the ten rows were drawn from it, or "-" when it has no "|"
Output lines: "=" and the hex of the UTF-8 bytes of the answer, or "-".
"""
import sys

REMOVED = ":{}[]|\n\r\t ,"
DEFAULT = "x-rincon-mp3radio://"
ROWS = 10


def after_last_separator(text):
    return text.split("//")[-1]


def clean(text):
    link = after_last_separator(text)
    link = "".join(c for c in link if c not in REMOVED)
    return after_last_separator(link)


def round_trip(option):
    if "|" not in option:
        return None
    payload = option.split("|")[1]
    items = payload.split(",") if payload else []
    rows = []
    for k in range(ROWS):
        parts = items[k].split("//") if k < len(items) else []
        if len(parts) >= 2:
            rows.append((parts[0] + "//", parts[1]))
        else:
            rows.append((DEFAULT, ""))
    return "son|" + ",".join(scheme + link for scheme, link in rows if link)


for line in sys.stdin.buffer.read().decode("ascii").splitlines():
    kind, _, rest = line.partition(" ")
    text = bytes.fromhex(rest).decode("utf-8")
    if kind == "C":
        answer = clean(text)
    elif kind == "R":
        answer = round_trip(text)
    else:
        sys.exit("unknown line kind: " + kind)
    print("-" if answer is None else "=" + answer.encode("utf-8").hex())
