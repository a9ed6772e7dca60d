#!/usr/bin/python3
"""Makes the ETS export fixtures in tests/data: one export in windows-1251 with CRLF, the
same with LF, and the ETS address entries expected of it (UTF-8, one per line), worked out
here by the reading rules independently of the program.

    /usr/bin/python3 tests/peers/make_esf.py tests/data
"""
import os
import sys

LINES = [
    "Проект «Дом» v1.2",
    "Освещение.Первый этаж\t1/0/1\tСвет кухня\tEIS 1 'Switching' (1 Bit)\tLow\t1.1.5",
    "Освещение.Первый этаж\t1/0/2\tСвет кухня статус\tEIS 1 'Switching' (1 Bit)\tLow\t",
    "Освещение.Первый этаж\t1/0/10\tДиммер гостиная\tEIS 2 'Dimming' (4 Bit)\tLow\t1.1.7 1.1.8",
    "Климат.Второй этаж\t0/0/0\tУставка №1\tEIS 5 'Value' (2 Byte)\tLow\t",
    "Климат.Второй этаж\t31/7/255\tТемпература — спальня, €\tEIS 5 'Value' (2 Byte)\tAlarm\t",
    "",
    "Шторы\t\t\t\t",
    "Шторы.Все\t2/1/0\tВверх/вниз Ёё\tEIS 1 'Switching' (1 Bit)\tLow\t",
    "   ",
    "Шторы.Все\t2/1/0\tВверх/вниз Ёё\tEIS 1 'Switching' (1 Bit)\tLow\t",
]


def normalise(text):
    text = text.replace("\n", "\r")
    while "\r\r" in text:
        text = text.replace("\r\r", "\r")
    text = text.replace("\t", " ").replace(".", " ")
    while "  " in text:
        text = text.replace("  ", " ")
    return text


def entries(text):
    out = []
    for line in normalise(text).split("\r"):
        if "/" not in line:
            continue
        pieces = line.split("/")
        address = pieces[0].split(" ")[-1] + "/" + pieces[1] + "/" + pieces[2].split(" ")[0]
        around = line.split(address)
        out.append(address + " " + around[0] + around[1])
    return out


def main():
    folder = sys.argv[1]
    text = "\n".join(LINES) + "\n"
    with open(os.path.join(folder, "ets_export_crlf.esf"), "wb") as f:
        f.write(text.replace("\n", "\r\n").encode("cp1251"))
    with open(os.path.join(folder, "ets_export_lf.esf"), "wb") as f:
        f.write(text.encode("cp1251"))
    with open(os.path.join(folder, "ets_export_entries.txt"), "wb") as f:
        f.write("\n".join(entries(text)).encode("utf-8") + b"\n")


if __name__ == "__main__":
    main()
