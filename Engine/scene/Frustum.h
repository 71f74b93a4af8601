// zel::Frustum: the six planes of a camera's view volume, and the sphere and
// box tests the renderer culls draws with. zel::Plane is one plane (normal
// and distance from the origin along it); zel::FrustumBox the box test's input.
//
// Normals point into the visible volume. Slots: 0 top, 1 bottom, 2 left,
// 3 right, 4 near, 5 far. The perspective side planes are named after the
// formulas that build them, so the plane in the right slot bounds the volume
// on the camera's left (the volume is symmetric; the tests do not care).
//
// Known limits: the box test deliberately tests a box twice the world box
// (full size as extents), so culling errs towards drawing. Degenerate
// cameras (zero height, near equal to far) give infinite or NaN planes.
#pragma once

#include "Engine/core/Vector.h"

#include <cstdint>

namespace zel {

class Camera;
class Transform;
struct MeshBounds;

struct FrustumBox {
  Vector3 extents{0, 0, 0};
  Vector3 center{0, 0, 0};
};

struct Plane {
  Vector3 normal{0, 1, 0};
  float distance = 0;

  Plane() = default;
  // The plane through point with that normal (stored as given).
  Plane(const Vector3& point, const Vector3& planeNormal) : normal(planeNormal), distance(planeNormal.Dot(point)) {}

  float SignedDistance(const Vector3& x) const { return normal.Dot(x) - distance; }
  // Strict: a sphere touching the plane from behind is outside.
  bool IsSphereInFront(const Vector3& centre, float radius) const { return SignedDistance(centre) > -radius; }
  // Non-strict: a box touching the plane from behind is inside.
  bool IsBoxInFront(const FrustumBox& box) const;
};

// What a frustum is built from: the camera's placement and projection values.
struct FrustumShape {
  Vector3 position{0, 0, 0};
  Vector3 right{1, 0, 0};
  Vector3 up{0, 1, 0};
  Vector3 forward{0, 0, -1};
  float nearPlane = 0.1f;
  float farPlane = 1000;
  float fov = 80; // horizontal, degrees
  float aspect = 16.0f / 9.0f;
  float orthoWidth = 2;
  float orthoHeight = 2;
  bool orthographic = false;
};

class Frustum {
public:
  enum Slot : uint8_t { Top = 0, Bottom = 1, Left = 2, Right = 3, Near = 4, Far = 5 };

  Frustum() = default;

  static Frustum FromShape(const FrustumShape& shape);
  // The camera's placement, resolution and projection values; orthographic chooses the side planes.
  static Frustum FromCamera(const Camera& camera, bool orthographic);

  // True when visible. Bounds of type None are always visible.
  bool TestBounds(const Camera& camera, const Transform& transform, const MeshBounds& bounds) const;
  // The bounds' sphere under the transform (radius times the largest absolute world scale).
  bool TestSphere(const Transform& transform, const MeshBounds& bounds) const;
  // The world box of the bounds under the transform, tested with its full size as extents.
  bool TestBox(const Transform& transform, const MeshBounds& bounds) const;

  // World-space tests; planes in the order far, near, left, right, top, bottom.
  bool IsSphereVisible(const Vector3& centre, float radius) const;
  // Planes in the order left, right, top, bottom, far, near.
  bool IsBoxVisible(const FrustumBox& box) const;

  Plane planes[6];
};

} // namespace zel
