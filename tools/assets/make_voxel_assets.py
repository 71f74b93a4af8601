#!/usr/bin/env python3
"""Makes the voxel sample's assets in resources/. Standard library only, and
deterministic (fixed seeds); run from anywhere:
python3 tools/assets/make_voxel_assets.py

finkie.png: the block texture, 64 x 64 grey stone: cells of slightly
different greys with fine grain and darker seams, neutral in hue so that a
rendered block reads as grey.
roughnessMap.png: 64 x 64 grey noise for the blocks' roughness.
blep.png: 64 x 64 the creature's skin: warm orange with lighter spots.
blep.fbx: the creature, one mesh: a squashed sphere of a body with two ear
bumps, about one block tall, standing on y = 0, uvs from longitude and
latitude (ASCII FBX; the pack builder converts it to engine model data).
"""
import sys

sys.dont_write_bytecode = True  # keep tools/assets free of __pycache__

import math
import os
import random

from fbx_ascii import write_fbx
from make_viewer_assets import RESOURCES, write_png


def finkie():
    rng = random.Random(1701)
    cell = {(cx, cy): rng.randint(118, 150) for cx in range(8) for cy in range(8)}
    grain = [[rng.randint(-10, 10) for _ in range(64)] for _ in range(64)]

    def pixel(x, y):
        # Bricks of 16 x 8 with every other row shifted by half a brick.
        row = y // 8
        bx = (x + (8 if row % 2 else 0)) % 64
        seam = y % 8 == 7 or bx % 16 == 15
        v = cell[(bx // 16 * 2 % 8, row)] + grain[y][x]
        if seam:
            v -= 45
        v = max(0, min(255, v))
        return (v, v, v, 255)

    write_png(os.path.join(RESOURCES, "finkie.png"), 64, 64, pixel)


def roughness_map():
    rng = random.Random(4242)
    coarse = [[rng.randint(90, 220) for _ in range(9)] for _ in range(9)]

    def pixel(x, y):
        # Bilinear blend of a coarse 8 x 8 grid of values.
        fx, fy = x / 8.0, y / 8.0
        ix, iy = int(fx), int(fy)
        tx, ty = fx - ix, fy - iy
        top = coarse[iy][ix] * (1 - tx) + coarse[iy][ix + 1] * tx
        bottom = coarse[iy + 1][ix] * (1 - tx) + coarse[iy + 1][ix + 1] * tx
        v = int(round(top * (1 - ty) + bottom * ty))
        return (v, v, v, 255)

    write_png(os.path.join(RESOURCES, "roughnessMap.png"), 64, 64, pixel)


def blep_skin():
    rng = random.Random(77)
    spots = [(rng.uniform(0, 64), rng.uniform(0, 64), rng.uniform(3, 7)) for _ in range(9)]

    def pixel(x, y):
        for sx, sy, r in spots:
            dx = min(abs(x - sx), 64 - abs(x - sx))
            if dx * dx + (y - sy) ** 2 < r * r:
                return (250, 200, 140, 255)
        return (230, 120, 50, 255)

    write_png(os.path.join(RESOURCES, "blep.png"), 64, 64, pixel)


def sphere(center, radii, columns, rows, u_range=(0.0, 1.0)):
    """Triangles of an ellipsoid: (positions, triangles, normals, uvs) per corner."""
    positions, triangles, normals, uvs = [], [], [], []
    grid = {}
    for r in range(rows + 1):
        lat = math.pi * r / rows
        for c in range(columns + 1):
            lon = 2 * math.pi * c / columns
            n = (math.sin(lat) * math.cos(lon), math.cos(lat), math.sin(lat) * math.sin(lon))
            grid[(r, c)] = len(positions)
            positions.append(tuple(center[i] + radii[i] * n[i] for i in range(3)))

    def normal(r, c):
        lat = math.pi * r / rows
        lon = 2 * math.pi * c / columns
        n = [math.sin(lat) * math.cos(lon) / radii[0], math.cos(lat) / radii[1], math.sin(lat) * math.sin(lon) / radii[2]]
        length = math.sqrt(sum(v * v for v in n)) or 1.0
        return tuple(v / length for v in n)

    def uv(r, c):
        return (u_range[0] + (u_range[1] - u_range[0]) * c / columns, 1.0 - r / rows)

    for r in range(rows):
        for c in range(columns):
            a, b, d, e = (r, c), (r + 1, c), (r + 1, c + 1), (r, c + 1)
            # Counter-clockwise seen from outside.
            for tri in ((a, e, d), (a, d, b)):
                if len({grid[k] for k in tri}) < 3:
                    continue
                triangles.append(tuple(grid[k] for k in tri))
                normals.extend(normal(*k) for k in tri)
                uvs.extend(uv(*k) for k in tri)
    return positions, triangles, normals, uvs


def blep():
    parts = [
        sphere((0.0, 0.45, 0.0), (0.5, 0.45, 0.45), 16, 10),
        sphere((-0.25, 0.9, 0.0), (0.12, 0.16, 0.12), 8, 6),
        sphere((0.25, 0.9, 0.0), (0.12, 0.16, 0.12), 8, 6),
    ]
    positions, triangles, normals, uvs = [], [], [], []
    for p, t, n, u in parts:
        base = len(positions)
        positions += p
        triangles += [(a + base, b + base, c + base) for a, b, c in t]
        normals += n
        uvs += u
    write_fbx(os.path.join(RESOURCES, "blep.fbx"), "blep", positions, triangles, normals, uvs)


if __name__ == "__main__":
    finkie()
    roughness_map()
    blep_skin()
    blep()
