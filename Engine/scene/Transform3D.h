// zel::Transform3D: the transform of everything in 3D space (objects,
// cameras, lights, batch and instance renderers). It belongs to a scene and
// keeps one entry (itself at its world position) in that scene's spatial
// transform map: inserted at construction, moved with every change of its
// world position (by a setter or through a parent), removed at destruction.
//
// Known limits: main thread only. SetOwner with an object of another scene
// enters the new scene's map and leaves the entry in the old one.
#pragma once

#include "Engine/scene/Transform.h"

namespace zel {

class Scene;

class Transform3D : public Transform {
public:
  Transform3D();
  explicit Transform3D(bool gpuSlot);
  ~Transform3D() override;

  // Sets the owner and takes the owner's scene, entering its map.
  void SetOwner(BaseObject* object);
  void OnPositionChanged(const Vector3& oldPosition) override;
  // Ignored without a GPU slot (no message either).
  void BindMaterial(Pipeline* pipeline) override;

  Scene* scene = nullptr; // null when no scene was bound at construction

private:
  bool KeepsMapEntry() const;
};

} // namespace zel
