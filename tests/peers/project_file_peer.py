#!/usr/bin/python3
"""Independent project-file peer: Fernet tokens by python3-cryptography, JSON by Python's json.

  dumps                      stdin JSON -> json.dumps(value, ensure_ascii=False), UTF-8, raw
  make KEY FORM [TIME]       stdin {"devices", "ts", "pics_b64"} -> a project file token
                             FORM: current | dev (older, DEV and TS) | tree (older, tree only)
                             TIME: the token's time stamp (seconds), default now
  token KEY [TIME]           stdin plaintext bytes -> token
  read KEY                   stdin token -> report JSON: form, devices, ts, pics_b64,
                             devices_text / ts_text (json.dumps of what was read) and
                             exact (the pieces are byte for byte json.dumps of themselves)
"""
import base64
import json
import sys
import time

from cryptography.fernet import Fernet

MARKER = b"{FILE_VER3}"


def dumps(value):
    return json.dumps(value, ensure_ascii=False).encode("utf-8")


def token(key, plaintext, at):
    f = Fernet(key.encode("ascii"))
    return f.encrypt_at_time(plaintext, int(at))


def main():
    cmd = sys.argv[1]
    data = sys.stdin.buffer.read()
    out = sys.stdout.buffer
    if cmd == "dumps":
        out.write(dumps(json.loads(data.decode("utf-8"))))
    elif cmd == "make":
        key, form = sys.argv[2], sys.argv[3]
        at = int(sys.argv[4]) if len(sys.argv) > 4 else time.time()
        given = json.loads(data.decode("utf-8"))
        devices, ts = given["devices"], given["ts"]
        pics = base64.b64decode(given.get("pics_b64", ""))
        if form == "current":
            plain = MARKER + dumps(devices) + MARKER + dumps(ts) + MARKER + pics
        elif form == "dev":
            plain = dumps({"DEV": devices, "TS": ts})
        elif form == "tree":
            plain = dumps(devices)
        else:
            raise SystemExit("unknown form " + form)
        out.write(token(key, plain, at))
    elif cmd == "token":
        key = sys.argv[2]
        at = int(sys.argv[3]) if len(sys.argv) > 3 else time.time()
        out.write(token(key, data, at))
    elif cmd == "read":
        key = sys.argv[2]
        plain = Fernet(key.encode("ascii")).decrypt(data)
        report = {}
        if plain.startswith(MARKER):
            pieces = plain.split(MARKER)
            devices_text, ts_text, pics = pieces[1], pieces[2], pieces[3]
            devices = json.loads(devices_text.decode("utf-8"))
            ts = json.loads(ts_text.decode("utf-8"))
            report["form"] = "current"
            report["pieces"] = len(pieces)
            report["exact"] = dumps(devices) == devices_text and dumps(ts) == ts_text
            report["pics_b64"] = base64.b64encode(pics).decode("ascii")
        else:
            value = json.loads(plain.decode("utf-8"))
            if "DEV" in value:
                report["form"] = "dev"
                devices, ts = value["DEV"], value["TS"]
            else:
                report["form"] = "tree"
                devices, ts = value, {}
        report["devices"] = devices
        report["ts"] = ts
        report["devices_text"] = dumps(devices).decode("utf-8")
        report["ts_text"] = dumps(ts).decode("utf-8")
        out.write(json.dumps(report).encode("ascii"))
    else:
        raise SystemExit("unknown command " + cmd)


if __name__ == "__main__":
    main()
