#!/usr/bin/python3
"""Makes the seed corpora of the fuzz targets with the project's Python peers.

Usage: make_seeds.py OUTDIR SOURCE_DIR
One folder per target under OUTDIR. Workbooks and ETS exports come from the test peers'
fixture writers (openpyxl, xlwt, hand-built parts); tokens from python3-cryptography's Fernet
with the fuzz key; project plaintexts and link messages from Python's json.
"""
import base64
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

from cryptography.fernet import Fernet

OUT, SRC = sys.argv[1], sys.argv[2]
KEY = base64.urlsafe_b64encode(b"lumo-fuzz-key-for-seeds-only-000")
FERNET = Fernet(KEY)
MARK = "{FILE_VER3}"
PEERS = os.path.join(SRC, "tests", "peers")


def folder(name):
    path = os.path.join(OUT, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def put(target, data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    name = hashlib.sha1(data).hexdigest()
    with open(os.path.join(OUT, target, name), "wb") as f:
        f.write(data)


def dumps(value):
    return json.dumps(value, ensure_ascii=False)


TREE = {
    "Этаж 1": {
        "Кухня": {
            "Lamp": {"CODE": "L", "INST": {"on": {"SET": "1/1/1", "STATE": "1/1/2", "OPT": ""}}},
            "TV": {"CODE": "+samsung_tv", "INST": {"on": {"OPT": "ip|192.0.2.5"}, "mute": {"OPT": "x"}}},
        },
        "Zone Hall": {"Sonos": {"CODE": "+sonos", "INST": {"channel": {"OPT": "x", "MIN": "1"}, "on": {"OPT": "ipm|192.0.2.9,aa"}}}},
    },
    "Zone2": {"Кухня": {}},
}
PAGES = {
    "Этаж 1.Кухня": {"NAME": "Кухня", "VIS": "no", "DEV": {"Lamp": "no"}},
    "Камеры": {"1": "rtsp://camera", "2": ""},
    "Избранное": {"NAME": "Fav", "VIS": "yes", "DEV": {"Этаж 1.Кухня.Lamp": "no"}},
}
PICS = "Этаж 1.Кухня{FILE}\x89PNG\r\n{PIC}Zone2.Кухня{FILE}png"


def project_plaintexts():
    current = MARK + dumps(TREE) + MARK + dumps(PAGES) + MARK + PICS
    yield current
    yield MARK + "{}" + MARK + "{}" + MARK
    yield dumps({"DEV": TREE, "TS": PAGES})
    yield dumps(TREE)
    yield MARK + dumps({"Z": {"R": {"D": {"CODE": "L", "INST": {}, "X": [[1, [2]]]}}}}) + MARK + "{}" + MARK
    yield MARK + dumps(TREE) + MARK + dumps({"p": {"NAME": 123456789012345678901234567890, "VIS": "x"}}) + MARK


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in ["fernet", "workbook", "esf", "project_file", "pages", "monitor", "options", "link", "picture"]:
        folder(name)

    # Pictures: small images of every format an installer may choose, made by PIL.
    import io
    from PIL import Image
    for size in [(4, 3), (830, 466), (900, 464)]:
        image = Image.new("RGB", size)
        for x in range(0, size[0], max(1, size[0] // 7)):
            image.putpixel((x, x * size[1] // size[0]), (x % 256, 80, 200))
        for form in ["PNG", "JPEG", "BMP", "GIF"]:
            out = io.BytesIO()
            image.save(out, form)
            put("picture", out.getvalue())

    for plain in [b"", b"x", b"hello " * 40, bytes(range(256))]:
        put("fernet", FERNET.encrypt(plain))
        put("fernet", FERNET.encrypt_at_time(plain, 0))
    put("fernet", b"not a token")

    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(["/usr/bin/python3", os.path.join(PEERS, "make_workbooks.py"), tmp], check=True)
        subprocess.run(["/usr/bin/python3", os.path.join(PEERS, "make_wide_sheet.py"), "12", "5",
                        os.path.join(tmp, "library.xlsx")], check=True)
        for entry in sorted(os.listdir(tmp)):
            path = os.path.join(tmp, entry)
            if os.path.isfile(path) and os.path.getsize(path) <= 200000:
                with open(path, "rb") as f:
                    put("workbook", f.read())
    library = os.path.join(SRC, "data", "LumoKNX.xdev")
    if os.path.getsize(library) <= 400000:
        with open(library, "rb") as f:
            put("workbook", f.read())

    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(["/usr/bin/python3", os.path.join(PEERS, "make_esf.py"), tmp], check=True)
        for entry in sorted(os.listdir(tmp)):
            with open(os.path.join(tmp, entry), "rb") as f:
                put("esf", f.read())
    put("esf", "a/b\r\nx 1/2/3 y\r\n".encode("cp1251"))

    for plain in project_plaintexts():
        put("project_file", plain)
    put("pages", dumps(TREE) + "\0" + dumps(PAGES) + "\0" + PICS)
    put("pages", '{"A.B":{"C":{}},"A":{"B.C":{}},"X":{"C":{}}}\0{}\0')
    put("pages", '{"Z":{"R":{"D":{}}}}\0{"Z.R":{"NAME":"R","VIS":"yes","DEV":{"D":"no"}},"Камеры":{}}\0Z.R{FILE}p')

    knx = "1/1/1 Свет кухня: Вкл\n1.1.5 -> 1/0/1 1\n\n"
    lumo = "Событие: дверь открыта\r\nTEMP 21.5\n"
    for piece in (0, 7, 113):
        put("monitor", bytes([piece * 2]) + knx.encode("utf-8"))
        put("monitor", bytes([piece * 2 + 1]) + lumo.encode("cp1251"))
    put("monitor", b"\x00" + "é".encode("utf-8")[:1] + b"\n\xff\n")

    for option in ["ip|192.0.2.1", "ipm|192.0.2.1,AA:BB:CC:DD:EE:FF", "rgb|1/1/1,1/1/2,1/1/3",
                   "kelv|1/1/1,2700,6500", "mode|1,2,3", "speed|0,1", "macro|1/1/1:1:bit;1/1/2:50:byte",
                   "son|http://a,Радио;http://b,B", "tts|Привет|мир", "1.1.1", "00:11:22:33:44:55"]:
        put("options", option)

    def token(*fields):
        return FERNET.encrypt("{SPLIT}".join(fields).encode("utf-8")) + b"\n"

    messages = [
        token("ID", "Lumo 1", "secret", "Этаж 1,Zone2,Новая", "Multicast:224.0.23.12", "150,TP,VER=2.5"),
        token("DL", dumps(TREE), dumps(PAGES), PICS),
        token("KNX", "Tunnel:192.0.2.3"),
        token("STATE", "Готово"),
    ]
    for piece in (0, 1, 30, 255):
        put("link", bytes([piece]) + b"".join(messages))
    put("link", b"\x05" + b"\n".join(m.encode("utf-8") for m in [
        "ID{SPLIT}Name{SPLIT}pw{SPLIT}A,B", "DL{SPLIT}" + dumps(TREE) + "{SPLIT}{}{SPLIT}", "KNX{SPLIT}x",
        "STATE{SPLIT}y", "DL{SPLIT}[[[1]]]"]) + b"\n")


main()
