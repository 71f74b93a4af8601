#!/usr/bin/env python3
"""Draws the engine's splash logos, resources/.engine/Splash Screen/zel.png and
zel_snow.png: the letters "ZEL" in blocky pixel type on a transparent
background, with a margin that leaves room for the splash's outline shader.
zel.png is ember-coloured with a darker lower half, zel_snow.png pale blue
with snow caps. Standard library only; run it from anywhere."""
import os
import struct
import zlib

# 5 x 7 pixel letters; '#' is ink.
LETTERS = {
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
}
CELL = 6     # image pixels per letter pixel
MARGIN = 8   # transparent border, wider than the thickest outline
GAP = 1      # letter pixels between letters


def glyph_mask(text):
    rows = 7
    cols = len(text) * 5 + (len(text) - 1) * GAP
    mask = [[False] * cols for _ in range(rows)]
    for i, ch in enumerate(text):
        for y, line in enumerate(LETTERS[ch]):
            for x, c in enumerate(line):
                if c == "#":
                    mask[y][i * (5 + GAP) + x] = True
    return mask


def render(mask, colour_of):
    rows, cols = len(mask), len(mask[0])
    width, height = cols * CELL + 2 * MARGIN, rows * CELL + 2 * MARGIN
    pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]
    for y in range(height):
        for x in range(width):
            gx, gy = (x - MARGIN) // CELL, (y - MARGIN) // CELL
            if 0 <= gx < cols and 0 <= gy < rows and x >= MARGIN and y >= MARGIN and mask[gy][gx]:
                # Is the letter pixel above this one empty? Then this is a top edge.
                top = gy == 0 or not mask[gy - 1][gx]
                pixels[y][x] = colour_of(gy, (y - MARGIN) % CELL, top, rows)
    return width, height, pixels


def ember(gy, sub, top, rows):
    t = gy / (rows - 1)
    return (int(250 - 70 * t), int(170 - 120 * t), int(60 - 30 * t), 255)


def snow(gy, sub, top, rows):
    if top and sub < CELL // 2:
        return (250, 252, 255, 255)
    t = gy / (rows - 1)
    return (int(170 - 60 * t), int(200 - 60 * t), int(235 - 30 * t), 255)


def write_png(path, width, height, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    out = os.path.join(root, "resources", ".engine", "Splash Screen")
    os.makedirs(out, exist_ok=True)
    mask = glyph_mask("ZEL")
    for name, colour in (("zel.png", ember), ("zel_snow.png", snow)):
        width, height, pixels = render(mask, colour)
        write_png(os.path.join(out, name), width, height, pixels)


if __name__ == "__main__":
    main()
