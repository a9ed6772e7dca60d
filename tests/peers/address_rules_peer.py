#!/usr/bin/python3
"""Independent peer of the address and code cell rules: Python's ipaddress and re.

stdin: a JSON list of texts. stdout: {"ipv4": [...], "mac": [...], "code": [...]}, one verdict
per text for the device address (dotted IPv4, first and last number not 0), the MAC address
(six two-digit hexadecimal parts) and the code (a whole number from 0 to 255).
"""
import ipaddress
import json
import re
import sys

# A whole number: optional blanks, an optional sign, decimal digits, optional blanks.
NUMBER = re.compile(r"[ \t]*[+-]?[0-9]+[ \t]*")
MAC = re.compile(r"[0-9A-Fa-f]{2}(?::[0-9A-Fa-f]{2}){5}")


def number(text):
    return int(text) if NUMBER.fullmatch(text) else None


def ipv4(text):
    parts = text.split(".")
    if len(parts) != 4:
        return False
    numbers = [number(p) for p in parts]
    if any(n is None for n in numbers):
        return False
    try:
        address = ipaddress.IPv4Address(".".join(str(n) for n in numbers))
    except ValueError:
        return False
    packed = address.packed
    return packed[0] != 0 and packed[3] != 0


def mac(text):
    return MAC.fullmatch(text) is not None


def code(text):
    n = number(text)
    return n is not None and 0 <= n <= 255


def main():
    texts = json.loads(sys.stdin.buffer.read().decode("utf-8"))
    report = {
        "ipv4": [ipv4(t) for t in texts],
        "mac": [mac(t) for t in texts],
        "code": [code(t) for t in texts],
    }
    sys.stdout.write(json.dumps(report))


if __name__ == "__main__":
    main()
