#!/usr/bin/env python3
"""The demo's pair of ROMs, for scripts/run and the web page's benchmark:

  demo_roms.py ORIGINAL TRANSLATED

A stand-in for the Japanese ROM: 32 MiB of pseudo-random bytes, the same on every run,
with a cartridge header; and the same ROM "translated": new header title, text blocks
rewritten and scattered bytes changed.
"""
import random
import sys

size = 32 << 20
rng = random.Random(20240611)
original = bytearray(rng.randbytes(size))
original[0xA0:0xB2] = b"ZARVONA\0\0\0\0\0AZVJ01"

translated = bytearray(original)
translated[0xA0:0xAC] = b"ZARVONA EN\0\0"
lines = [b"Welcome to the Zarvona Fan Translation!", b"Press START", b"The storm is coming.",
         b"Boing!", b"Save your progress?"]
for block in range(2000):
    at = rng.randrange(0x100000, size - 256)
    text = rng.choice(lines) + b"\0"
    translated[at:at + len(text)] = text
for _ in range(20000):
    translated[rng.randrange(0x100, size)] ^= rng.randrange(1, 256)

with open(sys.argv[1], "wb") as out:
    out.write(original)
with open(sys.argv[2], "wb") as out:
    out.write(translated)
