#!/usr/bin/python3
"""Independent peer of the macro and speech-service option payloads, in plain Python
(re and decimal), for the codec tests.

stdin: a JSON list of requests; stdout: a JSON list of answers, one per request.
  {"macro_build": [[SET, VAL, OPT], ...]}  -> {"payload": text, "error": bool}
  {"macro_read": payload}                  -> [[SET, VAL, OPT] x 50]
  {"tts_read": payload}                    -> {"values": [54 texts], "skipped": [positions from 1]}
  {"tts_build": [text or null, ...]}       -> payload text
"""
import json
import re
import sys
from decimal import Decimal

MARK = "ошибка"
KINDS = ("bit", "byte", "2bytes", "T")
TTS_KEYS = ["Login", "Password", "ID"] + [str(n) for n in range(51)]
WHOLE = re.compile(r"[+-]?[0-9]+")
DECIMAL = re.compile(r"[+-]?[0-9]+(\.[0-9]+)?")


def whole(text):
    t = text.strip()
    return int(t) if WHOLE.fullmatch(t) else None


def address_ok(text):
    parts = text.split("/")
    if len(parts) != 3:
        return False
    for part, top in zip(parts, (31, 7, 255)):
        n = whole(part)
        if n is None or n < 0 or n > top:
            return False
    return True


def check_value(val, kind):
    """(stored value, error)"""
    if kind == "bit":
        return (val if val in ("0", "1") else "0"), False
    if kind in ("byte", "2bytes"):
        n = whole(val)
        if n is None:
            return MARK, True
        return (val if 0 <= n <= (255 if kind == "byte" else 65535) else "0"), False
    if kind == "T":
        t = val.strip()
        if not DECIMAL.fullmatch(t):
            return MARK, True
        d = Decimal(t)
        return (val if Decimal(0) <= d <= Decimal(50) else "0"), False
    if any(c in val for c in ",:|"):
        return MARK, True
    return val, False


def macro_build(rows):
    steps, error = [], False
    for set_, val, opt in rows:
        if set_ == "":
            continue
        if not address_ok(set_):
            set_, error = MARK, True
        val, bad = check_value(val, opt)
        error = error or bad
        steps.append(":".join((set_, val, opt if opt in KINDS else "bit")))
    return {"payload": ",".join(steps), "error": error}


def macro_read(payload):
    entries = payload.split(",")
    rows = []
    for i in range(50):
        fields = entries[i].split(":") if i < len(entries) else []
        rows.append(fields if len(fields) == 3 else ["", "0", "bit"])
    return rows


def tts_row(key):
    if key in TTS_KEYS[:3]:
        return TTS_KEYS.index(key)
    n = whole(key)
    return 3 + n if n is not None and 0 <= n <= 50 else None


def tts_read(payload):
    values, skipped = [""] * len(TTS_KEYS), []
    for pos, piece in enumerate(payload.split("&"), start=1):
        if not piece:
            continue
        key, colon, value = piece.partition(":")
        if not colon:
            skipped.append(pos)
            continue
        row = tts_row(key)
        if row is not None:
            values[row] = value
        elif whole(key) is None:
            skipped.append(pos)
    return {"values": values, "skipped": skipped}


def tts_build(cells):
    items = []
    for key, text in zip(TTS_KEYS, cells):
        if text:
            items.append(key + ":" + re.sub(r"[&|{}\[\]]", "", text))
    return "&".join(items)


def answer(request):
    (kind, arg), = request.items()
    return {"macro_build": macro_build, "macro_read": macro_read,
            "tts_read": tts_read, "tts_build": tts_build}[kind](arg)


def main():
    requests = json.loads(sys.stdin.buffer.read().decode("utf-8"))
    out = json.dumps([answer(r) for r in requests], ensure_ascii=False)
    sys.stdout.buffer.write(out.encode("utf-8"))


if __name__ == "__main__":
    main()
