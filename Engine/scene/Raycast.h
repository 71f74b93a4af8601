// Scene ray casts against plain collider shapes: zel::GenericCollider and its
// box zel::AABB, the slab test zel::RayIntersectsAABB, and zel::Raycast /
// zel::RaycastFromScreen, which return the hits of a caller's collider list
// sorted by distance. These shapes share nothing with the rigid-body library.
//
// Known limits: only boxes are tested (other collider types are skipped). The
// slab test widens each box by 0.0001 * (1 - d) per axis; a zero direction
// gives infinite or NaN slab values and no reliable answer. Main thread only.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"

#include <cstdint>
#include <vector>

namespace zel {

class Camera;

class GenericCollider {
public:
  virtual uint8_t GetType() const { return 0; }
  virtual ~GenericCollider() = default;
};

// Box in world space between two corners (not reordered).
class AABB : public GenericCollider {
public:
  static constexpr uint8_t type = 1;

  AABB() = default;
  AABB(const Vector3& lower, const Vector3& upper) : min(lower), max(upper) {}
  uint8_t GetType() const override { return type; }

  Vector3 min{0, 0, 0};
  Vector3 max{0, 0, 0};
};

struct RaycastHit {
  uint64_t index = 0; // position of the collider in the list cast against
  float distance = 0; // ray parameter: point = origin + direction * distance
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0}; // outward normal of the face hit
};

// Distance along the ray to the box (the exit distance when the origin is
// inside), or -1 for a miss. On a hit, normal is set to the face's normal.
float RayIntersectsAABB(const Vector3& origin, const Vector3& direction, const AABB& box, Vector3& normal);

// Appends the hits to hits (which is not cleared) and sorts the whole list by
// distance. With all false the loop stops at the first collider hit in list
// order, which need not be the nearest. True when hits is not empty.
bool Raycast(const Vector3& origin, const Vector3& direction, const std::vector<GenericCollider*>& colliders,
             std::vector<RaycastHit>& hits, bool all);

// The ray from the camera's position through screenPoint (normalised device
// coordinates, -1 to 1 across the view).
bool RaycastFromScreen(sptr<Camera*> camera, const Vector2& screenPoint, const std::vector<GenericCollider*>& colliders,
                       std::vector<RaycastHit>& hits, bool all);

} // namespace zel
