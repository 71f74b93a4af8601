// zel::Transform3D: scene membership through the spatial transform map.
#include "Engine/scene/Transform3D.h"

#include "Engine/scene/Object.h"
#include "Engine/scene/Scene.h"

namespace zel {

Transform3D::Transform3D() : Transform3D(false) {}

Transform3D::Transform3D(bool takeGpuSlot) : Transform(takeGpuSlot), scene(Zel::GetBoundScene()) {
  Transform3D::OnPositionChanged(position);
}

Transform3D::~Transform3D() {
  if (KeepsMapEntry()) scene->transformMap.Remove(this, position);
}

bool Transform3D::KeepsMapEntry() const { return scene != nullptr && scene->HasSpatialTransformMap(); }

void Transform3D::SetOwner(BaseObject* object) {
  owner = object;
  scene = object->scene;
  OnPositionChanged(position);
}

void Transform3D::OnPositionChanged(const Vector3& oldPosition) {
  if (KeepsMapEntry()) scene->transformMap.Move(this, oldPosition, position);
}

void Transform3D::BindMaterial(Pipeline* pipeline) {
  if (gpuSlot == -1) return;
  Transform::BindMaterial(pipeline);
}

} // namespace zel
