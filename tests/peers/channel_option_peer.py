#!/usr/bin/python3
"""Independent peer of the colour-channel option strings and their cell rule.

  address         stdin JSON list of texts -> JSON list: is each an accepted channel text
                  (empty, or a group address a/b/c: a 0..31, b 0..7, c 0..255, each part a
                  decimal whole number with optional blanks around it and an optional sign)
  read KIND       stdin JSON list of option strings -> JSON list of {"error": true} or
                  {"values": {key: text}, "skipped": n}
  write KIND      stdin JSON list of {key: text} -> JSON list of option strings
KIND: rgb | kelvin
"""
import json
import re
import sys

KEYS = {"rgb": ["R", "RS", "G", "GS", "B", "BS"], "kelvin": ["W", "WS", "C", "CS"]}
PART = re.compile(r"[ \t\n\r\f\v]*[+-]?[0-9]+[ \t\n\r\f\v]*")
TOPS = (31, 7, 255)


def accepted(text):
    if text == "":
        return True
    parts = text.split("/")
    if len(parts) != 3:
        return False
    for part, top in zip(parts, TOPS):
        if not PART.fullmatch(part):
            return False
        if not 0 <= int(part.strip(" \t\n\r\f\v")) <= top:
            return False
    return True


def read(kind, option):
    if "|" not in option:
        return {"error": True}
    payload = option.split("|")[1]
    values = {key: "" for key in KEYS[kind]}
    skipped = 0
    for entry in payload.split(","):
        key, eq, rest = entry.partition("=")
        if key not in values:
            continue
        if not eq:
            skipped += 1
            continue
        values[key] = rest.split("=")[0]
    return {"values": values, "skipped": skipped}


def write(kind, values):
    return kind + "|" + ",".join(key + "=" + values.get(key, "") for key in KEYS[kind])


def main():
    cmd = sys.argv[1]
    given = json.loads(sys.stdin.buffer.read().decode("utf-8"))
    if cmd == "address":
        out = [accepted(t) for t in given]
    elif cmd == "read":
        out = [read(sys.argv[2], t) for t in given]
    elif cmd == "write":
        out = [write(sys.argv[2], v) for v in given]
    else:
        raise SystemExit("unknown command " + cmd)
    sys.stdout.buffer.write(json.dumps(out, ensure_ascii=False).encode("utf-8"))


if __name__ == "__main__":
    main()
