#!/usr/bin/env python3
"""Reference values of the interface scale, straight from Python's float arithmetic.

  scale_reference.py steps FROM TO    -> "step repr(1.0 + step / 10)" per line
  scale_reference.py heights FROM TO  -> "height int((height / 720 - 1) * 10)" per line
"""
import sys

kind, low, high = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for n in range(low, high + 1):
    if kind == "steps":
        print(n, repr(1.0 + n / 10))
    else:
        print(n, int((n / 720 - 1) * 10))
