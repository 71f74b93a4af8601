#!/usr/bin/env python3
"""Writes the ASCII FBX fixtures of the FBX conversion tests through the
engine's FBX writer (tools/assets/fbx_ascii.py)."""
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[2] / "tools" / "assets"))
from fbx_ascii import write_fbx  # noqa: E402

# A strip of three triangles over five corners in the z = 0 plane; the middle
# triangle uses material 0, the outer two material 1, so a reader that splits
# meshes by material gives two meshes whose order differs from the polygons'.
positions = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (2, 1, 0)]
triangles = [(0, 1, 2), (0, 2, 3), (1, 4, 2)]
normals = [(0, 0, 1)] * 9
uvs = [(positions[i][0] / 2, positions[i][1]) for t in triangles for i in t]
write_fbx(HERE / "two_materials.fbx", "strip", positions, triangles, normals, uvs, materials=[1, 0, 1])
