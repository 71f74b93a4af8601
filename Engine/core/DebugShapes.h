// The debug shapes as the engine's lower folders draw them: the octree's leaf
// cubes, the physics facade's boxes and contacts, the instance renderers'
// bounds. Those folders sit below the debug module (Engine/debug), which owns
// the drawing record, so they draw through these functions and the debug
// module installs its own at Debug_Init and removes them at Debug_Shutdown.
// Without installed functions every call draws nothing and the colour reads
// as white.
//
// Known limits: main thread only, like the debug drawing itself.
#pragma once

#include "Engine/core/Vector.h"

namespace zel::Debug {

struct ShapeFunctions {
  Vector4 (*getColor)() = nullptr;
  void (*setColor)(const Vector4& color) = nullptr;
  void (*drawLine)(const Vector3& a, const Vector3& b) = nullptr;
  void (*drawCube)(const Vector3& position, const Vector3& scale, const Vector3& eulerDegrees) = nullptr;
  void (*drawSphere)(const Vector3& center, float radius) = nullptr;
};

// All members null: nothing installed.
void InstallShapeFunctions(const ShapeFunctions& functions);
const ShapeFunctions& InstalledShapeFunctions();

Vector4 ShapeColor();
void SetShapeColor(const Vector4& color);
void ShapeLine(const Vector3& a, const Vector3& b);
void ShapeCube(const Vector3& position, const Vector3& scale, const Vector3& eulerDegrees);
void ShapeSphere(const Vector3& center, float radius);

// Bounds in magenta (1, 0, 1, 1), the colour restored afterwards; a zero size
// draws nothing. The box is a cube of that size at that centre, never
// rotated; the sphere has that radius.
void ShapeBoundsBox(const Vector3& center, const Vector3& size);
void ShapeBoundsSphere(const Vector3& center, const Vector3& size, float radius);

} // namespace zel::Debug
