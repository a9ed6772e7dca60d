#!/usr/bin/python3
"""Independent Fernet peer for the token-cipher tests (Debian's python3-cryptography).

  fernet_peer.py encrypt KEY [TIME]   plaintext on stdin -> token on stdout (TIME: time stamp)
  fernet_peer.py decrypt KEY          token on stdin -> plaintext on stdout; exit 3 if invalid
  fernet_peer.py timestamp KEY        token on stdin -> its time stamp
"""
import sys

from cryptography.fernet import Fernet, InvalidToken


def main():
    mode, key = sys.argv[1], sys.argv[2].encode("ascii")
    f = Fernet(key)
    data = sys.stdin.buffer.read()
    if mode == "encrypt":
        if len(sys.argv) > 3:
            token = f.encrypt_at_time(data, int(sys.argv[3]))
        else:
            token = f.encrypt(data)
        sys.stdout.buffer.write(token)
    elif mode == "decrypt":
        try:
            sys.stdout.buffer.write(f.decrypt(data))
        except InvalidToken:
            sys.stdout.write("InvalidToken")
            return 3
    elif mode == "timestamp":
        sys.stdout.write(str(f.extract_timestamp(data)))
    else:
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
