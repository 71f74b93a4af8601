#!/usr/bin/env python3
"""Writes the engine model data seeds of the model reader's fuzzer."""
import struct
from pathlib import Path

HERE = Path(__file__).resolve().parent


def vertex(x, y, z):
    return struct.pack("<8f", x, y, z, 0, 0, 1, x, y)


def mesh(indices, vertices, wide=None):
    if not indices:
        return b"\0" + struct.pack("<I", 0)
    wide = len(indices) > 65535 if wide is None else wide
    out = bytes([1 if wide else 0]) + struct.pack("<II", len(indices), len(vertices))
    out += struct.pack("<%d%s" % (len(indices), "I" if wide else "H"), *indices)
    return out + b"".join(vertices)


def model(meshes):
    return b"Z3D\0" + struct.pack("<II", 0, len(meshes)) + b"".join(meshes)


quad = [vertex(0, 0, 0), vertex(1, 0, 0), vertex(1, 1, 0), vertex(0, 1, 0)]
(HERE / "triangle.z3d").write_bytes(model([mesh([0, 1, 2], quad[:3])]))
(HERE / "empty_then_quad_wide.z3d").write_bytes(model([mesh([], []), mesh([0, 1, 2, 0, 2, 3], quad, wide=True)]))
(HERE / "two_meshes.z3d").write_bytes(model([mesh([2, 1, 0], quad[:3]), mesh([0, 1, 2, 2, 3, 0], quad)]))
