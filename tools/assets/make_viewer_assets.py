#!/usr/bin/env python3
"""Draws the viewer's images in resources/: "icons.png" (the icon atlas),
"pan_camera.png" (the pan cursor) and "fink.png" (the placeholder screen).
Standard library only; run from anywhere: python3 tools/assets/make_viewer_assets.py

icons.png: 8 x 4 cells of 16 x 16 pixels, white shapes on transparent black
(the icon shader tints each layer). Cells (column, row), row 0 at the top:
  (0,0) room exit (also the marker at an exit's end of a shortcut)
  (1,0) shortcut entrance: an arrow into the pipe, pointing up
  (2,0) second feature (a ring)        (3,0) shortcut tile (a small diamond)
  (4,0) third feature (a cross; drawn turned 90 degrees)
  (0,1) (1,1) (2,1) (3,1) solid tile edges: top, right, bottom, left
  (4,1) (5,1) slope diagonals "/" and "\\"
  (6,1) (7,1) beams: vertical, horizontal
  (0,2) platform bar, (1,2) (2,2) its left and right end caps
  (0,3) a shortcut path's dot

ui/*.png: the side panel's images for "ui.txt": panel.png (its dark
background), arrow_left.png and arrow_right.png (the steppers), open.png (a
folder), filter.png, neuron.png and aura.png (the toggles and the ring shown
around a toggle that is on).

fink.png: the placeholder the viewer shows after a failed room load and for a
screen whose image is missing or does not decode: a 1400 x 800 screen in the
game's coding (see resources/Shaders/room.shader) that comes out nearly black
whatever the palette, with a light crossed-out box in its middle (the usual
sign of a missing picture), so it never passes for a room, and the side
panel's white labels stay legible over it (the box keeps clear of the panel). It uses only the bytes 0 and 255, which read alike through the
sRGB and the UNORM view.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "..", "resources")


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), y from the top."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# ---- icons ----

def cell_shapes():
    """{(column, row): inside(x, y)} with x, y in 0..15 from the cell's top-left."""
    def ring(x, y):
        d = (x - 7.5) ** 2 + (y - 7.5) ** 2
        return 16 <= d <= 42

    def exit_icon(x, y):  # a door: an arch with an opening
        outer = 3 <= x <= 12 and 2 <= y <= 13 and not (5 <= x <= 10 and 5 <= y <= 13)
        return outer

    def arrow_up(x, y):  # a chevron and a stem pointing to the top edge
        stem = 7 <= x <= 8 and 5 <= y <= 13
        head = y >= 2 and y <= 8 and abs(x - 7.5) <= (y - 1.5) and abs(x - 7.5) >= (y - 4.5)
        return stem or head

    def diamond(x, y):
        return abs(x - 7.5) + abs(y - 7.5) <= 4.5

    def cross(x, y):
        return (6 <= x <= 9 and 2 <= y <= 13) or (2 <= x <= 13 and 6 <= y <= 9)

    def dot(x, y):
        return (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 9

    return {
        (0, 0): exit_icon, (1, 0): arrow_up, (2, 0): ring, (3, 0): diamond, (4, 0): cross,
        (0, 1): lambda x, y: y <= 1, (1, 1): lambda x, y: x >= 14,
        (2, 1): lambda x, y: y >= 14, (3, 1): lambda x, y: x <= 1,
        (4, 1): lambda x, y: abs((15 - y) - x) <= 1, (5, 1): lambda x, y: abs(y - x) <= 1,
        (6, 1): lambda x, y: 6 <= x <= 9, (7, 1): lambda x, y: 6 <= y <= 9,
        (0, 2): lambda x, y: 1 <= y <= 3, (1, 2): lambda x, y: x <= 1 and y <= 6,
        (2, 2): lambda x, y: x >= 14 and y <= 6,
        (0, 3): dot,
    }


def icons():
    shapes = cell_shapes()

    def pixel(x, y):
        inside = shapes.get((x // 16, y // 16))
        return (255, 255, 255, 255) if inside and inside(x % 16, y % 16) else (0, 0, 0, 0)

    write_png(os.path.join(RESOURCES, "icons.png"), 128, 64, pixel)


# ---- pan cursor: four arrows around a ring ----

def pan_camera():
    def pixel(x, y):
        cx, cy = x - 15.5, y - 15.5
        d = (cx * cx + cy * cy) ** 0.5
        ring = 4.5 <= d <= 6.5
        ax, ay = abs(cx), abs(cy)
        arrow = (ay <= 1.5 and 8 <= ax <= 13) or (ax <= 1.5 and 8 <= ay <= 13)
        head = (ax >= 10 and ax <= 15 and ay <= 15 - ax) or (ay >= 10 and ay <= 15 and ax <= 15 - ay)
        if ring or arrow or head:
            return (255, 255, 255, 255)
        edge = 3.5 <= d <= 7.5 or (ay <= 2.5 and 7 <= ax <= 14) or (ax <= 2.5 and 7 <= ay <= 14)
        return (20, 20, 20, 200) if edge else (0, 0, 0, 0)

    write_png(os.path.join(RESOURCES, "pan_camera.png"), 32, 32, pixel)


# ---- side panel images ----

def ui_images():
    folder = os.path.join(RESOURCES, "ui")
    os.makedirs(folder, exist_ok=True)
    white = (235, 235, 235, 255)
    clear = (0, 0, 0, 0)

    def save(name, size, inside, colour=white):
        write_png(os.path.join(folder, name), size, size,
                  lambda x, y: colour if inside(x - (size - 1) / 2, y - (size - 1) / 2) else clear)

    write_png(os.path.join(folder, "panel.png"), 4, 4, lambda x, y: (16, 16, 20, 190))
    save("arrow_left.png", 32, lambda x, y: x >= -9 and x <= 7 and abs(y) <= (x + 9) * 0.75)
    save("arrow_right.png", 32, lambda x, y: -x >= -9 and -x <= 7 and abs(y) <= (-x + 9) * 0.75)
    save("open.png", 32, lambda x, y: (abs(x) <= 13 and -5 <= y <= 10) or (-13 <= x <= -2 and -9 <= y <= -5))
    save("filter.png", 32, lambda x, y: -10 <= y <= 4 and abs(x) <= (4 - y) * 0.8 + 1 or (abs(x) <= 2 and 4 <= y <= 12))
    save("neuron.png", 32, lambda x, y: x * x + y * y <= 25 or
         any(abs(x * dy - y * dx) <= 1.2 and 0 <= x * dx + y * dy <= 13 for dx, dy in
             ((1, 0), (-1, 0), (0.6, 0.8), (-0.6, 0.8), (0.6, -0.8), (-0.6, -0.8))))
    save("aura.png", 32, lambda x, y: 12 <= (x * x + y * y) ** 0.5 <= 15.5, (255, 210, 90, 255))


# ---- placeholder screen ----

# The room shader takes most of a pixel's colour from the palette, which may
# be anything (the engine's white default texture before any room loaded, so
# plain surface codes and the sky come out white). Decals are the exception:
# their colour stands in the image's own top row, at column 255 - blue, and a
# black decal on the nearest layer (depth 0, no fog) keeps a tenth of 0.3
# times the surface colour: at most 8 of 255, whatever the palette.
# Codes whose bytes are only 0 and 255 read the same through an image's sRGB
# and UNORM views, so the placeholder looks alike whichever view binds it:
#   green 255 is a platform (16) and a decal (8), no effect colour;
#   red 0 is the nearest layer in shade; red 255 a sunlit surface facing up,
#   which the shader lightens towards white under a decal.
BACKGROUND = (0, 255, 255, 255)  # blue 255: the decal colour of column 0
LINE = (255, 255, 0, 255)        # blue 0: the decal colour of column 255
DECAL_BLACK = (0, 0, 0, 255)     # top row, column 0
DECAL_WHITE = (255, 255, 255, 255)  # top row, column 255


def fink():
    width, height = 1400, 800
    box_width, box_height, half = 600, 340, 3  # the crossed-out box, half a line's width
    left, right = (width - box_width) // 2, (width + box_width) // 2 - 1
    top, bottom = (height - box_height) // 2, (height + box_height) // 2 - 1
    slope = (bottom - top) / (right - left)

    def on_line(x, y):
        inside = left - half <= x <= right + half and top - half <= y <= bottom + half
        if not inside:
            return False
        frame = min(abs(x - left), abs(x - right), abs(y - top), abs(y - bottom)) <= half
        # Distance to each diagonal, measured across the line.
        across = (1 + slope * slope) ** 0.5
        down = abs((y - top) - slope * (x - left)) / across
        up = abs((y - top) - slope * (right - x)) / across
        return frame or min(down, up) <= half

    def pixel(x, y):
        if y == 0 and x == 0:
            return DECAL_BLACK
        if y == 0 and x == 255:
            return DECAL_WHITE
        return LINE if on_line(x, y) else BACKGROUND

    write_png(os.path.join(RESOURCES, "fink.png"), width, height, pixel)


if __name__ == "__main__":
    icons()
    pan_camera()
    ui_images()
    fink()
