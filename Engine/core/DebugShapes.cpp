// The installed debug-shape functions and their forwarders (see DebugShapes.h).
#include "Engine/core/DebugShapes.h"

namespace zel::Debug {

namespace {
ShapeFunctions installed;
const Vector4 magenta{1, 0, 1, 1};
} // namespace

void InstallShapeFunctions(const ShapeFunctions& functions) { installed = functions; }
const ShapeFunctions& InstalledShapeFunctions() { return installed; }

Vector4 ShapeColor() { return installed.getColor ? installed.getColor() : Vector4{1, 1, 1, 1}; }

void SetShapeColor(const Vector4& color) {
  if (installed.setColor) installed.setColor(color);
}

void ShapeLine(const Vector3& a, const Vector3& b) {
  if (installed.drawLine) installed.drawLine(a, b);
}

void ShapeCube(const Vector3& position, const Vector3& scale, const Vector3& eulerDegrees) {
  if (installed.drawCube) installed.drawCube(position, scale, eulerDegrees);
}

void ShapeSphere(const Vector3& center, float radius) {
  if (installed.drawSphere) installed.drawSphere(center, radius);
}

void ShapeBoundsBox(const Vector3& center, const Vector3& size) {
  if (size == Vector3(0, 0, 0)) return;
  const Vector4 saved = ShapeColor();
  SetShapeColor(magenta);
  ShapeCube(center, size, Vector3(0, 0, 0));
  SetShapeColor(saved);
}

void ShapeBoundsSphere(const Vector3& center, const Vector3& size, float radius) {
  if (size == Vector3(0, 0, 0)) return;
  const Vector4 saved = ShapeColor();
  SetShapeColor(magenta);
  ShapeSphere(center, radius);
  SetShapeColor(saved);
}

} // namespace zel::Debug
