// Ray against box (slab test) and the list casts.
#include "Engine/scene/Raycast.h"

#include "Engine/core/Matrix.h"
#include "Engine/scene/Camera.h"

#include <algorithm>
#include <cmath>

namespace zel {

float RayIntersectsAABB(const Vector3& o, const Vector3& d, const AABB& box, Vector3& normal) {
  constexpr float epsilon = 0.0001f;
  const float origin[3] = {o.x, o.y, o.z};
  const float dir[3] = {d.x, d.y, d.z};
  const float lower[3] = {box.min.x, box.min.y, box.min.z};
  const float upper[3] = {box.max.x, box.max.y, box.max.z};

  // slab[2a] = tMin of axis a, slab[2a + 1] = tMax.
  float slab[6];
  float nearT = -INFINITY;
  float farT = INFINITY;
  for (int a = 0; a < 3; ++a) {
    const float widen = epsilon * (1 - dir[a]);
    slab[2 * a] = (lower[a] - widen - origin[a]) / dir[a];
    slab[2 * a + 1] = (upper[a] + widen - origin[a]) / dir[a];
    const float entry = std::min(slab[2 * a], slab[2 * a + 1]);
    const float exit = std::max(slab[2 * a], slab[2 * a + 1]);
    nearT = a == 0 ? entry : std::max(nearT, entry);
    farT = a == 0 ? exit : std::min(farT, exit);
  }

  if (farT < 0 || nearT > farT) return -1;
  const float t = nearT < 0 ? farT : nearT;

  static const Vector3 faceNormals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
  for (int i = 0; i < 6; ++i) {
    if (slab[i] == t) {
      normal = faceNormals[i];
      break;
    }
  }
  return t;
}

bool Raycast(const Vector3& origin, const Vector3& direction, const std::vector<GenericCollider*>& colliders,
             std::vector<RaycastHit>& hits, bool all) {
  for (size_t i = 0; i < colliders.size(); ++i) {
    const GenericCollider* collider = colliders[i];
    if (collider == nullptr || collider->GetType() != AABB::type) continue;
    Vector3 normal(0, 0, 0);
    const float t = RayIntersectsAABB(origin, direction, *static_cast<const AABB*>(collider), normal);
    if (t < 0) continue;
    hits.push_back({i, t, origin + direction * t, normal});
    if (!all) break;
  }
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return !hits.empty();
}

bool RaycastFromScreen(sptr<Camera*> camera, const Vector2& screenPoint, const std::vector<GenericCollider*>& colliders,
                       std::vector<RaycastHit>& hits, bool all) {
  Vector4 eye = MultiplyColumn(camera->projection.Inverse(), Vector4{screenPoint.x, screenPoint.y, -1, 1});
  eye.z = -1;
  eye.w = 0;
  Vector4 world = MultiplyColumn(camera->view.Inverse(), eye);
  const double length = std::sqrt(static_cast<double>(world.x) * world.x + static_cast<double>(world.y) * world.y +
                                  static_cast<double>(world.z) * world.z + static_cast<double>(world.w) * world.w);
  const double inverse = 1.0 / length;
  world = Vector4{static_cast<float>(world.x * inverse), static_cast<float>(world.y * inverse),
                  static_cast<float>(world.z * inverse), static_cast<float>(world.w * inverse)};
  Vector3 direction(world.x, world.y, world.z);
  if (world.w != 0) direction = direction / world.w;
  return Raycast(camera->GetPosition(), direction, colliders, hits, all);
}

} // namespace zel
