// 2D box colliders: zel::Collider2D (base of 2D colliders) and
// zel::BoxCollider2D, a component of 2D objects. A box is axis-aligned,
// centred at offset and sized in the local units of its placement transform
// (local position and local scale), and can push a moving box out against
// other boxes one axis at a time (ResolveAxis, MoveAgainst). Both kinds keep
// an instance list walked by their per-frame update in the component-update
// registry.
//
// Ownership: the owning object holds the collider as a component; attaching
// appends it to the object's collider list, detaching takes it out of that
// list and out of its canvas's collider list. A canvas registers only an
// object's first collider: when the object joins it (zel::Canvas::AddChild)
// or when that collider is attached to an object already on it.
//
// Known limits: main thread only. The boxes ignore rotation and parents: only
// the placement's local values place them. A box pushed out stops 0.00025
// short of the face it met; boxes already overlapping are never pushed apart.
#pragma once

#include "Engine/core/Vector.h"
#include "Engine/scene/Object.h"

#include <cstdint>
#include <vector>

namespace zel {

class Canvas;

class Collider2D : public Component {
public:
  // Runs Update on every instance (count taken first). Nothing fills the list.
  static void UpdateAll();
  static std::vector<Collider2D*>& Instances();
};

class BoxCollider2D : public Collider2D {
public:
  // Distance left between a pushed-out box and the face it met.
  static constexpr double skin = 0.00025;

  BoxCollider2D() = default;
  ~BoxCollider2D() override;

  void OnAttach(Transform* ownerTransform) override;
  void OnDetach() override;
  void Register() override;
  void Unregister() override;

  // Push-out of this box against other along one axis; dx is resolved first
  // (the y test sees this box moved by dx). Returns -1 or 1 when dx (or dy)
  // was cut to stop at other's face, else the movement truncated toward zero.
  int ResolveAxis(const BoxCollider2D& other, float& dx, float& dy, const bool& xAxis) const;
  // Resolves x against every box in order, then y; delta holds the corrected
  // movement afterwards. Each result component is the first non-zero answer.
  Vector2 MoveAgainst(const std::vector<BoxCollider2D*>& others, float delta[2]) const;
  Vector2 MoveAgainstCanvas(const Canvas& canvas, float delta[2]) const;

  // The transform that places the box: placement, else the owner's transform.
  const Transform* PlacementTransform() const { return placement != nullptr ? placement : transform; }

  static void UpdateAll();
  static std::vector<BoxCollider2D*>& Instances();

  int32_t canvasIndex = -1;
  float offsetX = 0;
  float offsetY = 0;
  float sizeX = 1;
  float sizeY = 1;
  Transform* placement = nullptr; // not owned
};

} // namespace zel
