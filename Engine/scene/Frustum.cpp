// zel::Frustum: plane construction and the culling tests.
#include "Engine/scene/Frustum.h"

#include "Engine/core/Bounds.h"
#include "Engine/scene/MeshBounds.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace zel {

// Builds a frustum's six inward-facing planes from a camera or a shape, and tests spheres and
// boxes against them; an object is visible only while it lies in front of every plane. FromCamera
// gathers the camera's transform axes and projection values into a FrustumShape and hands it to
// FromShape. TestBounds picks the sphere or box test by the bounds' type, and each of those moves
// the bounds into world space before looping over the planes. The box test uses the box's reach
// along each normal: for normal (0, 1, 0) and extents (1, 2, 3) the reach is 2, so a centre 2
// behind the plane still counts as in front.
bool Plane::IsBoxInFront(const FrustumBox& box) const {
  const Vector3& e = box.extents;
  const float reach = (std::fabs(normal.x) * e.x + std::fabs(normal.y) * e.y) + std::fabs(normal.z) * e.z;
  return SignedDistance(box.center) >= -reach;
}

Frustum Frustum::FromShape(const FrustumShape& s) {
  Frustum f;
  const Vector3& p = s.position;
  const Vector3& R = s.right;
  const Vector3& U = s.up;
  const Vector3& F = s.forward;
  const Vector3 farVector = F * s.farPlane;
  // Near and far face each other along the view direction, near at nearPlane with normal F and far
  // at farPlane with -F, so points between them are at a positive distance from both.
  f.planes[Near] = Plane(p + F * s.nearPlane, F);
  f.planes[Far] = Plane(p + farVector, -F);

  if (s.orthographic) {
    const float halfW = s.orthoWidth / 2;
    const float halfH = s.orthoHeight / 2;
    f.planes[Right] = Plane(p + R * halfW, -R);
    f.planes[Left] = Plane(p - R * halfW, R);
    f.planes[Top] = Plane(p + U * halfH, -U);
    f.planes[Bottom] = Plane(p - U * halfH, U);
    return f;
  }

  // fov is horizontal, and the vertical angle follows from aspect: with fov 80 and aspect 16/9,
  // tan 40° ≈ 0.839 divided by 1.778 ≈ 0.472 gives fovY ≈ 50.5°, so halfV is farPlane × 0.472 and
  // halfH is farPlane × 0.839, the half extents of the far face.
  const float fovY = std::fabs(2 * std::atan(std::tan(s.fov * degToRad / 2) / s.aspect));
  const float halfV = s.farPlane * std::tan(fovY * 0.5f);
  const float halfH = halfV * s.aspect;
  // Each side plane passes through the camera position, and its normal is the cross product of a
  // far-face edge vector with U or R, normalised so SignedDistance gives true distances.
  f.planes[Right] = Plane(p, Vector3::Cross(farVector - R * halfH, U).Normalized());
  f.planes[Left] = Plane(p, Vector3::Cross(U, farVector + R * halfH).Normalized());
  f.planes[Top] = Plane(p, Vector3::Cross(R, farVector - U * halfV).Normalized());
  f.planes[Bottom] = Plane(p, Vector3::Cross(farVector + U * halfV, R).Normalized());
  return f;
}

Frustum Frustum::FromCamera(const Camera& camera, bool orthographic) {
  const Transform& t = *camera.transform;
  FrustumShape shape;
  shape.position = t.GetPosition();
  shape.right = t.GetRight();
  shape.up = t.GetUp();
  shape.forward = t.GetForward();
  shape.nearPlane = camera.nearPlane;
  shape.farPlane = camera.farPlane;
  shape.fov = camera.fov;
  shape.aspect = camera.resolution.x / camera.resolution.y;
  shape.orthoWidth = camera.orthoWidth;
  shape.orthoHeight = camera.orthoHeight;
  shape.orthographic = orthographic;
  return FromShape(shape);
}

bool Frustum::TestBounds(const Camera&, const Transform& transform, const MeshBounds& bounds) const {
  switch (bounds.type) {
  case BoundsType::Sphere:
    return TestSphere(transform, bounds);
  case BoundsType::Box:
    return TestBox(transform, bounds);
  default:
    return true;
  }
}

bool Frustum::TestSphere(const Transform& transform, const MeshBounds& bounds) const {
  // The full world matrix moves the bounds' centre, so an off-origin centre follows the object's
  // rotation and scale.
  const Vector3 centre = transform.worldMatrix * bounds.center;
  // Absolute values: a mirrored (negatively scaled) object keeps its size.
  const Vector3 s = Vector3::Abs(transform.GetScale());
  return IsSphereVisible(centre, bounds.radius * std::max({s.x, s.y, s.z}));
}

bool Frustum::TestBox(const Transform& transform, const MeshBounds& bounds) const {
  FrustumBox box;
  CalculateWorldAabb(bounds.center, bounds.size, transform.rotationMatrix, transform.GetScale(),
                     transform.GetPosition(), box.center, box.extents);
  return IsBoxVisible(box);
}

bool Frustum::IsSphereVisible(const Vector3& centre, float radius) const {
  // Every plane must pass, so the order only decides how early a culled object is rejected, never
  // the result.
  for (Slot slot : {Far, Near, Left, Right, Top, Bottom})
    if (!planes[slot].IsSphereInFront(centre, radius)) return false;
  return true;
}

bool Frustum::IsBoxVisible(const FrustumBox& box) const {
  for (Slot slot : {Left, Right, Top, Bottom, Far, Near})
    if (!planes[slot].IsBoxInFront(box)) return false;
  return true;
}

} // namespace zel
