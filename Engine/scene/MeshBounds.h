// zel::MeshBounds: the culling bounds of a mesh or an instance renderer, in
// model space. The frustum tests of the cameras read them; meshes fill them.
//
// Known limits: plain data; nothing checks that size is non-negative.
#pragma once

#include "Engine/core/Vector.h"

#include <cmath>
#include <cstdint>

namespace zel {

enum class BoundsType : int32_t {
  None = 0,   // never culled
  Sphere = 1, // centre and radius
  Box = 2,    // box of size around centre
};

struct MeshBounds {
  BoundsType type = BoundsType::Sphere;
  Vector3 size{0, 0, 0}; // full edge lengths
  Vector3 center{0, 0, 0};
  float radius = 0; // centre to the maximum corner

  // Size, centre and radius of the box between the two corners; the type stays.
  void SetFromMinMax(const Vector3& min, const Vector3& max) {
    size = Vector3(std::fabs(max.x - min.x), std::fabs(max.y - min.y), std::fabs(max.z - min.z));
    center = (min + max) * 0.5f;
    radius = center.Distance(max);
  }
};

} // namespace zel
