"""Writes one triangle mesh as an ASCII FBX 7.4 file: the subset the engine's
model conversion reads (geometry with per-corner normals and uvs, a model
holding it, its materials, and the connections between them).
Standard library only."""


def _numbers(values):
    out = []
    for v in values:
        if isinstance(v, int):
            out.append(str(v))
        else:
            text = ("%.6f" % v).rstrip("0").rstrip(".")
            out.append(text if text not in ("", "-0") else "0")
    return ",".join(out)


def _array(name, values, indent):
    pad = "\t" * indent
    return "%s%s: *%d {\n%s\ta: %s\n%s} \n" % (pad, name, len(values), pad, _numbers(values), pad)


def write_fbx(path, name, positions, triangles, normals, uvs, materials=None):
    """positions: [(x, y, z)]; triangles: [(i, j, k)] into positions;
    normals and uvs: one entry per triangle corner, in triangle order;
    materials: None (one material for the mesh) or one material number per
    triangle (a LayerElementMaterial mapped by polygon, with that many
    materials connected to the model)."""
    vertices = [c for p in positions for c in p]
    polygon = []
    for a, b, c in triangles:
        polygon += [a, b, -c - 1]  # the last corner of a polygon is stored as -(index + 1)
    corner_normals = [c for n in normals for c in n]
    corner_uvs = [c for uv in uvs for c in uv]
    uv_index = list(range(len(uvs)))

    text = "; FBX 7.4.0 project file\n"
    text += "FBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
    text += "GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n"
    for prop, value in (("UpAxis", 1), ("UpAxisSign", 1), ("FrontAxis", 2), ("FrontAxisSign", 1),
                        ("CoordAxis", 0), ("CoordAxisSign", 1)):
        text += '\t\tP: "%s", "int", "Integer", "",%d\n' % (prop, value)
    text += '\t\tP: "UnitScaleFactor", "double", "Number", "",1\n\t}\n}\n'
    text += "Objects:  {\n"
    text += '\tGeometry: 1000, "Geometry::%s", "Mesh" {\n' % name
    text += _array("Vertices", vertices, 2)
    text += _array("PolygonVertexIndex", polygon, 2)
    text += "\t\tGeometryVersion: 124\n"
    text += '\t\tLayerElementNormal: 0 {\n\t\t\tVersion: 101\n\t\t\tName: ""\n'
    text += '\t\t\tMappingInformationType: "ByPolygonVertex"\n\t\t\tReferenceInformationType: "Direct"\n'
    text += _array("Normals", corner_normals, 3)
    text += "\t\t}\n"
    text += '\t\tLayerElementUV: 0 {\n\t\t\tVersion: 101\n\t\t\tName: "UVMap"\n'
    text += '\t\t\tMappingInformationType: "ByPolygonVertex"\n\t\t\tReferenceInformationType: "IndexToDirect"\n'
    text += _array("UV", corner_uvs, 3)
    text += _array("UVIndex", uv_index, 3)
    text += "\t\t}\n"
    kinds = ("LayerElementNormal", "LayerElementUV")
    if materials is not None:
        text += '\t\tLayerElementMaterial: 0 {\n\t\t\tVersion: 101\n\t\t\tName: ""\n'
        text += '\t\t\tMappingInformationType: "ByPolygon"\n\t\t\tReferenceInformationType: "IndexToDirect"\n'
        text += _array("Materials", list(materials), 3)
        text += "\t\t}\n"
        kinds += ("LayerElementMaterial",)
    text += "\t\tLayer: 0 {\n\t\t\tVersion: 100\n"
    for kind in kinds:
        text += '\t\t\tLayerElement:  {\n\t\t\t\tType: "%s"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n' % kind
    text += "\t\t}\n\t}\n"
    text += '\tModel: 2000, "Model::%s", "Mesh" {\n\t\tVersion: 232\n\t\tProperties70:  {\n\t\t}\n' % name
    text += '\t\tShading: T\n\t\tCulling: "CullingOff"\n\t}\n'
    material_count = 1 if materials is None else max(materials) + 1
    for m in range(material_count):
        label = name if m == 0 else "%s%d" % (name, m)
        text += '\tMaterial: %d, "Material::%s", "" {\n\t\tVersion: 102\n\t\tShadingModel: "phong"\n' % (3000 + m, label)
        text += "\t\tMultiLayer: 0\n\t\tProperties70:  {\n\t\t}\n\t}\n"
    text += "}\n"
    text += 'Connections:  {\n\tC: "OO",2000,0\n\tC: "OO",1000,2000\n'
    for m in range(material_count):
        text += '\tC: "OO",%d,2000\n' % (3000 + m)
    text += "}\n"
    with open(path, "w", newline="\n") as f:
        f.write(text)
