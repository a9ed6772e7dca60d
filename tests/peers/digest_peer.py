#!/usr/bin/python3
"""The library digest computed by Python itself, as the independent side of the digest tests.

stdin: JSON {"tables": [DEVICES, OPT_SW, OPT_DEF, PARA, MIX, CODE], "picture": path, "suffix": text}
stdout: MD5 hex of repr of each table, then the picture's byte size, then the suffix (UTF-8).
"""
import hashlib
import json
import os
import sys

request = json.loads(sys.stdin.read())
check = "".join(repr(table) for table in request["tables"]) + str(os.path.getsize(request["picture"]))
sys.stdout.write(hashlib.md5((check + request["suffix"]).encode("utf-8")).hexdigest())
