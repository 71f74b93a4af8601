#!/usr/bin/env python3
"""Writes the small PNG files in this folder (fuzzer seeds and fixtures).

Each is 8-bit, made from a fixed pseudo-random picture, with the rows'
filters cycling through None, Sub, Up, Average and Paeth.
Run from this folder: python3 make_seeds.py
"""
import random
import struct
import zlib

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_rows(rows, bpp, first_filter):
    out = bytearray()
    prev = bytes(len(rows[0])) if rows else b""
    for i, row in enumerate(rows):
        f = (first_filter + i) % 5
        out.append(f)
        for x, v in enumerate(row):
            a = row[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            pred = [0, a, b, (a + b) // 2, paeth(a, b, c)][f]
            out.append((v - pred) & 0xFF)
        prev = row
    return bytes(out)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def make(name, width, height, colour, interlace, seed):
    rng = random.Random(seed)
    ch = CHANNELS[colour]
    pixels = [[bytes(rng.randrange(256) if rng.random() < 0.5 else (x * 9 + y * 5 + c * 40) & 0xFF
                     for c in range(ch)) for x in range(width)] for y in range(height)]
    raw = bytearray()
    if interlace:
        for p, (x0, y0, dx, dy) in enumerate(ADAM7):
            rows = [b"".join(pixels[y][x] for x in range(x0, width, dx)) for y in range(y0, height, dy)]
            rows = [r for r in rows if r]
            if rows:
                raw += filter_rows(rows, ch, p)
    else:
        raw += filter_rows([b"".join(r) for r in pixels], ch, 0)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, interlace)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
    stream = zlib.compress(bytes(raw), 9)
    half = len(stream) // 2
    data += chunk(b"IDAT", stream[:half]) + chunk(b"IDAT", stream[half:]) + chunk(b"IEND", b"")
    with open(name, "wb") as f:
        f.write(data)


make("grey_5x5.png", 5, 5, 0, 0, 1)
make("grey_alpha_9x7_adam7.png", 9, 7, 4, 1, 2)
make("rgb_6x5.png", 6, 5, 2, 0, 3)
make("rgb_3x10_adam7.png", 3, 10, 2, 1, 4)
make("rgba_1x1.png", 1, 1, 6, 0, 5)
make("rgba_10x9_adam7.png", 10, 9, 6, 1, 6)
