#!/usr/bin/env python3
"""Draws the tile sample's images and writes its models in resources/.
Standard library only; run from anywhere: python3 tools/assets/make_tile_assets.py

Images (PNG, RGBA):
  stone.png            32 x 32 floor and wall stone, tileable (every chunk's "mainTex")
  plr.png              16 x 16 the player's sprite, feet on the bottom row
  tile_highlight.png   32 x 16 the hover marker: two 16 x 16 frames side by side
  tile_select.png     480 x 16 the selection marker: 30 frames of a turning dash
  tile_select_fade.png 16 x 16 the glow above a selected floor tile (alpha falls upwards)
  props/props.png      64 x 64 the props' wood: table top (left half), chair (right half)
  zel.png             256 x 256 the logo sprite: a 48 x 16 mark in its top-left corner

Models (ASCII FBX 7.5, meshes in file order, units of one tile, y up):
  tileHighlight.fbx  mesh 0 "fade": four walls around a tile, 0.5 high (v = 0 at the
                     foot, 1 at the top); mesh 1 "floor": a flat square at y = 0.51
                     (the marker object stands 0.5 below the floor); mesh 2 "wall":
                     the same square on top of a wall plus its four sides, a little
                     larger than the wall block
  axle.fbx           mesh 0: an axle along x with a wheel at each end, on the floor
  props/table.fbx    mesh 0: a table, mesh 1: a chair facing +z
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_viewer_assets import write_png as write_rgba_png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "..", "resources")


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), y from the top; channels clamped to bytes."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    write_rgba_png(path, width, height, lambda x, y: bytes(max(0, min(255, int(c))) for c in pixel(x, y)))


def noise(x, y, seed):
    """A fixed pseudo-random value in 0..1 for integer (x, y)."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


# ---- images ----

def stone(x, y):
    # Four slabs per tile in a running bond, with dark joints and speckles.
    row = y // 16
    sx = (x + (8 if row % 2 else 0)) % 32
    joint = y % 16 in (0, 15) or sx % 16 in (0, 15)
    slab = (sx // 16) + 2 * row
    base = 118 + 22 * noise(slab, row, 3)
    speck = 18 * (noise(x, y, 1) - 0.5)
    v = (base * 0.55 if joint else base + speck)
    return (v * 0.96, v, v * 1.06, 255)


PLAYER = [
    "................",
    "......####......",
    ".....#oooo#.....",
    "....#oooooo#....",
    "....#o#oo#o#....",
    "....#oooooo#....",
    ".....#oooo#.....",
    "....##cccc##....",
    "...#cccccccc#...",
    "...#cc#cc#cc#...",
    "...#cccccccc#...",
    "....#cccccc#....",
    "....#cc##cc#....",
    "....#bb#.#bb#...",
    "...#bbb#..#bb#..",
    "...####...####..",
]
PLAYER_COLOURS = {"#": (28, 22, 36, 255), "o": (236, 214, 180, 255), "c": (62, 128, 170, 255),
                  "b": (96, 64, 44, 255), ".": (0, 0, 0, 0)}


def player(x, y):
    return PLAYER_COLOURS[PLAYER[y][x]]


def bracket(x, y, inset):
    """A square outline of corner brackets, inset pixels from the frame's edge."""
    lo, hi = inset, 15 - inset
    on_edge = (x in (lo, hi) and lo <= y <= hi) or (y in (lo, hi) and lo <= x <= hi)
    near_corner = min(abs(x - lo), abs(x - hi)) <= 4 and min(abs(y - lo), abs(y - hi)) <= 4
    return on_edge and near_corner


def highlight(x, y):
    frame, fx = divmod(x, 16)
    if bracket(fx, y, frame):
        return (255, 255, 255, 230)
    return (255, 255, 255, 0)


def select(x, y):
    # An outline with a bright dash running once around it over 30 frames.
    frame, fx = divmod(x, 16)
    if not (fx in (1, 14) or y in (1, 14)) or not (1 <= fx <= 14 and 1 <= y <= 14):
        return (255, 255, 255, 0)
    # Position along the outline, 0..52, clockwise from the top-left corner.
    if y == 1:
        s = fx - 1
    elif fx == 14:
        s = 13 + (y - 1)
    elif y == 14:
        s = 26 + (14 - fx)
    else:
        s = 39 + (14 - y)
    head = frame * 52 / 30
    d = (s - head) % 52
    glow = max(0.0, 1 - d / 10)
    return (255, 220 + 35 * glow, 120 + 135 * glow, 120 + 135 * glow)


def select_fade(x, y):
    # Rows from the top: transparent at the top, strongest at the foot.
    a = 200 * (y / 15) ** 2
    return (255, 236, 170, a)


def props(x, y):
    if x < 32:  # table: planks along x
        plank = y // 8
        v = 120 + 30 * noise(plank, 0, 5) + 14 * math.sin(x * 0.7 + plank * 2) + 10 * (noise(x, y, 6) - 0.5)
        if y % 8 == 0:
            v *= 0.6
        return (v * 1.05, v * 0.72, v * 0.45, 255)
    # chair: darker wood, grain along y
    v = 92 + 20 * noise(x // 4, 0, 7) + 10 * math.sin(y * 0.9 + x) + 8 * (noise(x, y, 8) - 0.5)
    return (v * 1.0, v * 0.62, v * 0.4, 255)


LOGO = [
    "................................................",
    ".##########..##########..###....................",
    ".##########..##########..###....................",
    "........###..###.........###....................",
    ".......###...###.........###.........####.......",
    "......###....#######.....###........######......",
    ".....###.....#######.....###.......###..###.....",
    "....###......###.........###.......###..###.....",
    "...###.......###.........###........######......",
    "..###........###.........###.........####.......",
    ".##########..##########..##########.............",
    ".##########..##########..##########.............",
    "................................................",
    "................................................",
    "................................................",
    "................................................",
]


def logo(x, y):
    # The sprite stretches the image over its quad: the mark keeps to the top-left
    # corner of a clear square, so it stays small in the picture's corner.
    if 4 <= x < 52 and 4 <= y < 20 and LOGO[y - 4][x - 4] == "#":
        return (236, 196, 92, 255)
    return (0, 0, 0, 0)


# ---- models ----

class Mesh:
    def __init__(self, name):
        self.name = name
        self.positions = []
        self.normals = []
        self.uvs = []
        self.faces = []

    def quad(self, corners, normal, uvs=((0, 0), (1, 0), (1, 1), (0, 1))):
        """Four corners counter-clockwise seen from the side the normal points to."""
        base = len(self.positions)
        for c, uv in zip(corners, uvs):
            self.positions.append(c)
            self.normals.append(normal)
            self.uvs.append(uv)
        self.faces.append([base, base + 1, base + 2, base + 3])

    def box(self, lo, hi, uv_rect=(0, 0, 1, 1), sides=("+x", "-x", "+y", "-y", "+z", "-z")):
        (x0, y0, z0), (x1, y1, z1) = lo, hi
        u0, v0, u1, v1 = uv_rect
        uvs = ((u0, v0), (u1, v0), (u1, v1), (u0, v1))
        faces = {
            "+x": ([(x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1)], (1, 0, 0)),
            "-x": ([(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)], (-1, 0, 0)),
            "+y": ([(x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0)], (0, 1, 0)),
            "-y": ([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], (0, -1, 0)),
            "+z": ([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], (0, 0, 1)),
            "-z": ([(x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0)], (0, 0, -1)),
        }
        for side in sides:
            corners, normal = faces[side]
            self.quad(corners, normal, uvs)

    def prism_x(self, x0, x1, centre, radius, sides, uv_rect):
        """A prism along x with `sides` faces, capped at both ends."""
        cy, cz = centre
        u0, v0, u1, v1 = uv_rect
        ring = [(cy + radius * math.cos(2 * math.pi * k / sides), cz + radius * math.sin(2 * math.pi * k / sides))
                for k in range(sides)]
        for k in range(sides):
            (ya, za), (yb, zb) = ring[k], ring[(k + 1) % sides]
            mid = 2 * math.pi * (k + 0.5) / sides
            normal = (0, math.cos(mid), math.sin(mid))
            self.quad([(x0, ya, za), (x0, yb, zb), (x1, yb, zb), (x1, ya, za)], normal,
                      ((u0, v0), (u1, v0), (u1, v1), (u0, v1)))
        for x, sign in ((x0, -1), (x1, 1)):
            base = len(self.positions)
            for y, z in ring:
                self.positions.append((x, y, z))
                self.normals.append((sign, 0, 0))
                self.uvs.append((u0 + (u1 - u0) * (0.5 + (y - cy) / (2 * radius)),
                                 v0 + (v1 - v0) * (0.5 + (z - cz) / (2 * radius))))
            order = list(range(sides)) if sign < 0 else list(reversed(range(sides)))
            self.faces.append([base + i for i in order])


def fmt(values):
    return ",".join("%.6f" % v if isinstance(v, float) else str(v) for v in values)


def write_fbx(path, meshes):
    out = ["; FBX 7.5.0 project file", "; The tile sample's model, written by tools/assets/make_tile_assets.py", "",
           "FBXHeaderExtension:  {", "\tFBXHeaderVersion: 1003", "\tFBXVersion: 7500", "}",
           "GlobalSettings:  {", "\tVersion: 1000", "\tProperties70:  {",
           '\t\tP: "UpAxis", "int", "Integer", "", 1', '\t\tP: "UpAxisSign", "int", "Integer", "", 1',
           '\t\tP: "FrontAxis", "int", "Integer", "", 2', '\t\tP: "FrontAxisSign", "int", "Integer", "", 1',
           '\t\tP: "CoordAxis", "int", "Integer", "", 0', '\t\tP: "CoordAxisSign", "int", "Integer", "", 1',
           '\t\tP: "UnitScaleFactor", "double", "Number", "", 1', "\t}", "}", "", "Objects:  {"]
    connections = []
    next_id = 1000001
    material_id = next_id
    next_id += 1
    out += ['\tMaterial: %d, "Material::", "" {' % material_id, "\t\tVersion: 102", '\t\tShadingModel: "lambert"',
            "\t}"]
    for mesh in meshes:
        geometry_id, model_id = next_id, next_id + 1
        next_id += 2
        vertices = [float(c) for p in mesh.positions for c in p]
        polygon = []
        for face in mesh.faces:
            polygon += face[:-1] + [-face[-1] - 1]
        corner_order = [i for face in mesh.faces for i in face]
        normals = [float(c) for i in corner_order for c in mesh.normals[i]]
        uvs = [float(c) for uv in mesh.uvs for c in uv]
        out += ['\tGeometry: %d, "Geometry::%s", "Mesh" {' % (geometry_id, mesh.name),
                "\t\tVertices: *%d {" % len(vertices), "\t\t\ta: " + fmt(vertices), "\t\t}",
                "\t\tPolygonVertexIndex: *%d {" % len(polygon), "\t\t\ta: " + fmt(polygon), "\t\t}",
                "\t\tGeometryVersion: 124",
                "\t\tLayerElementNormal: 0 {", "\t\t\tVersion: 101", '\t\t\tName: ""',
                '\t\t\tMappingInformationType: "ByPolygonVertex"', '\t\t\tReferenceInformationType: "Direct"',
                "\t\t\tNormals: *%d {" % len(normals), "\t\t\t\ta: " + fmt(normals), "\t\t\t}", "\t\t}",
                "\t\tLayerElementUV: 0 {", "\t\t\tVersion: 101", '\t\t\tName: ""',
                '\t\t\tMappingInformationType: "ByPolygonVertex"', '\t\t\tReferenceInformationType: "IndexToDirect"',
                "\t\t\tUV: *%d {" % len(uvs), "\t\t\t\ta: " + fmt(uvs), "\t\t\t}",
                "\t\t\tUVIndex: *%d {" % len(corner_order), "\t\t\t\ta: " + fmt(corner_order), "\t\t\t}", "\t\t}",
                "\t\tLayerElementMaterial: 0 {", "\t\t\tVersion: 101", '\t\t\tName: ""',
                '\t\t\tMappingInformationType: "AllSame"', '\t\t\tReferenceInformationType: "IndexToDirect"',
                "\t\t\tMaterials: *1 {", "\t\t\t\ta: 0", "\t\t\t}", "\t\t}",
                "\t\tLayer: 0 {", "\t\t\tVersion: 100",
                "\t\t\tLayerElement:  {", '\t\t\t\tType: "LayerElementNormal"', "\t\t\t\tTypedIndex: 0", "\t\t\t}",
                "\t\t\tLayerElement:  {", '\t\t\t\tType: "LayerElementMaterial"', "\t\t\t\tTypedIndex: 0", "\t\t\t}",
                "\t\t\tLayerElement:  {", '\t\t\t\tType: "LayerElementUV"', "\t\t\t\tTypedIndex: 0", "\t\t\t}",
                "\t\t}", "\t}",
                '\tModel: %d, "Model::%s", "Mesh" {' % (model_id, mesh.name), "\t\tVersion: 232",
                "\t\tShading: T", '\t\tCulling: "CullingOff"', "\t}"]
        connections += ['\tC: "OO", %d, 0' % model_id, '\tC: "OO", %d, %d' % (geometry_id, model_id),
                        '\tC: "OO", %d, %d' % (material_id, model_id)]
    out += ["}", "", "Connections:  {"] + connections + ["}", ""]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(out))


def tile_highlight():
    h, lift = 0.5, 0.51
    fade = Mesh("fade")
    for corners, normal in (
            ([(-h, -h, h), (h, -h, h), (h, 0, h), (-h, 0, h)], (0, 0, 1)),
            ([(h, -h, -h), (-h, -h, -h), (-h, 0, -h), (h, 0, -h)], (0, 0, -1)),
            ([(h, -h, h), (h, -h, -h), (h, 0, -h), (h, 0, h)], (1, 0, 0)),
            ([(-h, -h, -h), (-h, -h, h), (-h, 0, h), (-h, 0, -h)], (-1, 0, 0))):
        fade.quad(corners, normal)
    floor = Mesh("floor")
    floor.quad([(-h, lift, h), (h, lift, h), (h, lift, -h), (-h, lift, -h)], (0, 1, 0))
    wall = Mesh("wall")
    w = 0.52
    wall.box((-w, -h, -w), (w, lift, w), sides=("+y", "+x", "-x", "+z", "-z"))
    return [fade, floor, wall]


def axle():
    m = Mesh("axle")
    m.prism_x(-0.7, 0.7, (0.3, 0.0), 0.06, 8, (0.5, 0.0, 0.75, 1.0))
    for x in (-0.7, 0.58):
        m.prism_x(x, x + 0.12, (0.3, 0.0), 0.3, 12, (0.5, 0.0, 1.0, 0.5))
    return [m]


def table_and_chair():
    table = Mesh("table")
    left = (0.0, 0.0, 0.5, 1.0)
    table.box((-0.45, 0.62, -0.35), (0.45, 0.7, 0.35), left)
    for sx in (-1, 1):
        for sz in (-1, 1):
            x, z = 0.38 * sx, 0.28 * sz
            table.box((x - 0.04, 0, z - 0.04), (x + 0.04, 0.62, z + 0.04), left, sides=("+x", "-x", "+z", "-z"))
    chair = Mesh("chair")
    right = (0.5, 0.0, 1.0, 1.0)
    chair.box((-0.22, 0.38, -0.22), (0.22, 0.44, 0.22), right)
    chair.box((-0.22, 0.44, -0.22), (0.22, 0.9, -0.17), right)
    for sx in (-1, 1):
        for sz in (-1, 1):
            x, z = 0.18 * sx, 0.18 * sz
            chair.box((x - 0.03, 0, z - 0.03), (x + 0.03, 0.38, z + 0.03), right, sides=("+x", "-x", "+z", "-z"))
    return [table, chair]


def main():
    r = os.path.normpath(RESOURCES)
    write_png(os.path.join(r, "stone.png"), 32, 32, stone)
    write_png(os.path.join(r, "plr.png"), 16, 16, player)
    write_png(os.path.join(r, "tile_highlight.png"), 32, 16, highlight)
    write_png(os.path.join(r, "tile_select.png"), 480, 16, select)
    write_png(os.path.join(r, "tile_select_fade.png"), 16, 16, select_fade)
    write_png(os.path.join(r, "props", "props.png"), 64, 64, props)
    write_png(os.path.join(r, "zel.png"), 256, 256, logo)
    write_fbx(os.path.join(r, "tileHighlight.fbx"), tile_highlight())
    write_fbx(os.path.join(r, "axle.fbx"), axle())
    write_fbx(os.path.join(r, "props", "table.fbx"), table_and_chair())


if __name__ == "__main__":
    main()
