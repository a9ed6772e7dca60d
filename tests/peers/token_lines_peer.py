#!/usr/bin/python3
"""Many Base64 texts and Fernet tokens in one run of Debian's Python (base64, python3-cryptography).

  token_lines_peer.py KEY     one request per stdin line, one answer per stdout line:
    "b64 <hex>"     -> the URL-safe Base64 of the bytes
    "open <token>"  -> the hex of the plaintext, or "invalid"
    "seal <hex>"    -> a token of the bytes
"""
import base64
import sys

from cryptography.fernet import Fernet, InvalidToken


def main():
    f = Fernet(sys.argv[1].encode("ascii"))
    for line in sys.stdin:
        mode, _, data = line.rstrip("\n").partition(" ")
        if mode == "b64":
            print(base64.urlsafe_b64encode(bytes.fromhex(data)).decode("ascii"))
        elif mode == "open":
            try:
                print(f.decrypt(data.encode("ascii")).hex())
            except InvalidToken:
                print("invalid")
        elif mode == "seal":
            print(f.encrypt(bytes.fromhex(data)).decode("ascii"))
        else:
            return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
