// zel::Transform: setters, matrix updates, hierarchy walk, re-parenting,
// uniform slots, material binding and the GPU upload.
#include "Engine/scene/Transform.h"

#include "Engine/core/Log.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/detail/Messages.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Transform2D.h"
#include "Engine/vulkan/DeferredDescriptor.h"
#include "Engine/vulkan/Pipeline.h"
#include "Engine/vulkan/UniformSlotPool.h"

#include <cmath>
#include <cstring>
#include <string>

namespace zel {
namespace {

// Bit masks that pick vector components: 1 is x, 2 is y, 4 is z. maskXY (3) is used by the
// two-component setters so that z is left as stored.
constexpr int maskX = 1, maskY = 2, maskZ = 4, maskXY = 3, maskXYZ = 7;

// True when every selected component equals the stored one exactly; unselected components are
// ignored, so SetPositionX(5) compares only x.
bool Unchanged(const Vector3& stored, const Vector3& value, int mask) {
  return (!(mask & maskX) || stored.x == value.x) && (!(mask & maskY) || stored.y == value.y) &&
         (!(mask & maskZ) || stored.z == value.z);
}

// Takes the selected components from value and the rest from stored: stored (1,2,3), value
// (9,0,0), mask 1 gives (9,2,3).
Vector3 Merge(const Vector3& stored, const Vector3& value, int mask) {
  return Vector3((mask & maskX) ? value.x : stored.x, (mask & maskY) ? value.y : stored.y,
                 (mask & maskZ) ? value.z : stored.z);
}

// The matrix holds three basis columns in elements 0..8 and the translation in 9..11, the same
// layout BuildModelMatrix reads.
Vector3 ExtractTranslation(const Matrix3x4& m) { return Vector3(m[9], m[10], m[11]); }

// Each axis scale is the length of its basis column: column (0,2,0) gives 2. The result is never
// negative.
Vector3 ExtractScale(const Matrix3x4& m) {
  Vector3 s;
  float* out[3] = {&s.x, &s.y, &s.z};
  for (int i = 0; i < 3; ++i)
    *out[i] = std::sqrt((m[3 * i] * m[3 * i] + m[3 * i + 1] * m[3 * i + 1]) + m[3 * i + 2] * m[3 * i + 2]);
  return s;
}

Matrix3x4 RotationMatrixOf(const Quaternion& q) { return Matrix3x4(q.ToMatrix4()); }
Quaternion QuaternionOf(const Matrix3x4& r) { return Quaternion(r.ToMatrix4x4()); }

} // namespace

// Copies the three basis columns with a zero fourth row, then sets the translation to the world
// translation minus the linear part applied to origin. With an identity world and origin (1,2,0)
// the translation is (-1,-2,0), so the pivot lands on the position.
void BuildModelMatrix(const Matrix3x4& world, const Vector3& origin, float out[16]) {
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r)
      out[c * 4 + r] = world[c * 3 + r];
    out[c * 4 + 3] = 0.0f;
  }
  for (int r = 0; r < 3; ++r)
    out[12 + r] = world[9 + r] - ((world[r] * origin.x + world[3 + r] * origin.y) + world[6 + r] * origin.z);
  out[15] = 1.0f;
}

Transform::Transform() : Transform(false) {}

// The slot is taken before the matrices are built. Marking the transform dirty makes the first
// upload write the initial matrix.
Transform::Transform(bool takeGpuSlot) {
  if (takeGpuSlot) gpuSlot = AllocateTransformSlot();
  BuildWorldMatrix();
  BuildLocalMatrix();
  SetGpuDirty(true);
  OnPositionChanged(Vector3(0, 0, 0)); // reaches this class's body during construction
}

// Detaches from the parent first, so the parent's children list drops this pointer. Each child is
// then detached through its virtual SetParent.
Transform::~Transform() {
  if (parent != nullptr) ReParent(nullptr);
  while (!children.empty()) {
    Transform* child = children.front();
    child->SetParent(static_cast<Transform*>(nullptr));
    // An override that keeps the link must not make this loop endless.
    if (!children.empty() && children.front() == child) {
      children.erase(children.begin());
      child->parent = nullptr;
    }
  }
  // Returns the slot to the transform pool and hands the descriptor set to QueueDescriptorSetFree.
  if (gpuSlot != -1) FreeTransformSlot(gpuSlot);
  if (descriptorSet != VK_NULL_HANDLE) QueueDescriptorSetFree(&descriptorSet, 1);
}

void Transform::BuildWorldMatrix() { worldMatrix = Matrix3x4::Compose(position, rotationMatrix, scale); }
void Transform::BuildLocalMatrix() { localMatrix = Matrix3x4::Compose(localPosition, localRotationMatrix, localScale); }

// Local matrices are the parent's inverse times the world ones; without a parent they equal the
// world ones. Only the matrices are set here, so each caller extracts the one local value it
// changed.
void Transform::DeriveLocal() {
  if (parent != nullptr) {
    localRotationMatrix = parent->rotationMatrix.Inverse() * rotationMatrix;
    localMatrix = parent->worldMatrix.Inverse() * worldMatrix;
  } else {
    localRotationMatrix = rotationMatrix;
    localMatrix = worldMatrix;
  }
}

// Mirrored means an odd count of negative scale components. (-1,1,1) is mirrored; (-1,-1,1) is
// not, because two flips amount to a rotation.
void Transform::UpdateMirrored() {
  const int negative = (scale.x < 0.0f) + (scale.y < 0.0f) + (scale.z < 0.0f);
  SetMirrored(negative % 2 == 1);
}

// The Local modes rebuild the local matrix and derive the world values from it. The world modes
// build the world matrix and derive the local ones. In every mode the whole subtree is refreshed,
// the GPU copy is marked dirty and the owner is told.
void Transform::UpdateMatrices(TransformUpdateMode mode) {
  auto worldFromLocal = [this] { worldMatrix = parent != nullptr ? parent->worldMatrix * localMatrix : localMatrix; };
  switch (mode) {
  case TransformUpdateMode::LocalPosition: {
    BuildLocalMatrix();
    // The position from before the change is kept for OnPositionChanged, which runs once the world
    // translation is re-extracted.
    const Vector3 old = position;
    worldFromLocal();
    position = ExtractTranslation(worldMatrix);
    OnPositionChanged(old);
    break;
  }
  case TransformUpdateMode::LocalScale:
    BuildLocalMatrix();
    worldFromLocal();
    // The world scale is read from the composed matrix, so it includes the parent's scale: parent
    // 2 and local 3 give 6 when there is no rotation.
    scale = ExtractScale(worldMatrix);
    UpdateMirrored();
    break;
  case TransformUpdateMode::LocalRotation:
    localRotationMatrix = RotationMatrixOf(localRotation);
    BuildLocalMatrix();
    worldFromLocal();
    // The rotation is composed from rotation matrices alone, so the scale held in worldMatrix does
    // not reach the quaternion.
    rotationMatrix = parent != nullptr ? parent->rotationMatrix * localRotationMatrix : localRotationMatrix;
    rotation = QuaternionOf(rotationMatrix);
    break;
  // The position is already stored by AssignPosition; this mode only refreshes localPosition and
  // leaves local scale and rotation as they are.
  case TransformUpdateMode::Position:
    BuildWorldMatrix();
    DeriveLocal();
    localPosition = ExtractTranslation(localMatrix);
    break;
  case TransformUpdateMode::Scale:
    BuildWorldMatrix();
    DeriveLocal();
    localScale = ExtractScale(localMatrix);
    UpdateMirrored();
    break;
  case TransformUpdateMode::Rotation:
    rotationMatrix = RotationMatrixOf(rotation);
    BuildWorldMatrix();
    DeriveLocal();
    localRotation = QuaternionOf(localRotationMatrix);
    break;
  }
  // The walk starts at depth 0, so direct children are visited at depth 1.
  UpdateChildren(0);
  SetGpuDirty(true);
  if (owner != nullptr) owner->OnTransformChanged();
}

// The child's localMatrix stays fixed and every world value follows from it. Local position and
// scale are then re-extracted, which keeps them in step after ReParent rewrote localMatrix. The
// child's hook fires after its whole subtree is updated.
void Transform::UpdateChild(Transform* child, const int& depth) {
  Transform& c = *child;
  const Vector3 old = c.position;
  c.worldMatrix = worldMatrix * c.localMatrix;
  c.position = ExtractTranslation(c.worldMatrix);
  c.scale = ExtractScale(c.worldMatrix);
  c.rotationMatrix = rotationMatrix * c.localRotationMatrix;
  c.rotation = QuaternionOf(c.rotationMatrix);
  c.localPosition = ExtractTranslation(c.localMatrix);
  c.localRotationMatrix = rotationMatrix.Inverse() * c.rotationMatrix;
  c.localRotation = QuaternionOf(c.localRotationMatrix);
  c.localScale = ExtractScale(c.localMatrix);
  c.UpdateMirrored();
  c.SetGpuDirty(true);
  // Depth grows by two per generation (one here, one in UpdateChildren). Generation k below a
  // changed transform checks 2k, so the limit of 128 is first exceeded at generation 65.
  c.UpdateChildren(depth + 1);
  c.OnPositionChanged(old);
}

void Transform::UpdateChildren(const int& depth) {
  // The unsigned compare also treats a negative depth as over the limit.
  if (static_cast<unsigned>(depth) > static_cast<unsigned>(maxChildDepth)) {
    PrintError(messages::scene::childRecursionPrefix + std::to_string(maxChildDepth) + messages::scene::childRecursionSuffix);
    return;
  }
  // The count is fixed before the loop, so children added during the walk are not visited; the
  // size check stops early if children are removed.
  const size_t count = children.size();
  for (size_t i = 0; i < count && i < children.size(); ++i)
    UpdateChild(children[i], depth + 1);
}

// The first occurrence of this transform is removed from the old parent's list. With a new parent
// the world values are kept and the local matrices are recomputed against it, so the element does
// not move. With null the stored values stay as they were.
void Transform::ReParent(Transform* newParent) {
  if (parent != nullptr) {
    auto& siblings = parent->children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
      if (*it == this) {
        siblings.erase(it);
        break;
      }
    }
  }
  parent = newParent;
  if (newParent == nullptr) return;
  // Parent at (10,0,0) and this at world (12,0,0), with no rotation or scale, gives a local
  // translation of (2,0,0).
  localRotationMatrix = newParent->rotationMatrix.Inverse() * rotationMatrix;
  localMatrix = newParent->worldMatrix.Inverse() * worldMatrix;
  newParent->children.push_back(this);
  // Depth 0 makes this transform's own UpdateChildren check 1, and its descendants at generation k
  // check 2k+1.
  newParent->UpdateChild(this, 0);
}

// Each overload reaches ReParent through the parent's transform; a camera parents through its
// ownTransform.
void Transform::SetParent(sptr<Object2D*> parentObject) { ReParent(parentObject->transform); }
void Transform::SetParent(sptr<Camera*> parentCamera) { ReParent(&parentCamera->ownTransform); }
void Transform::SetParent(sptr<Object3D*> parentObject) { ReParent(parentObject->transform); }
void Transform::SetParent(sptr<BaseObject*> parentObject) { ReParent(parentObject->transform); }
void Transform::SetParent(Transform* newParent) { ReParent(newParent); }

// This overload goes through the child's virtual SetParent, so overrides run; the Object3D
// overload below calls Transform::SetParent directly and skips them.
void Transform::AddChild(Transform* child) { child->SetParent(this); }
void Transform::AddChild(sptr<Object3D*> child) { child->transform->Transform::SetParent(this); }

void Transform::AddChild(sptr<Object2D*> child) {
  Object2D& object = *child;
  // Only a Transform2D can parent an Object2D's transform2D.
  if (auto* self2D = dynamic_cast<Transform2D*>(this)) {
    object.transform2D.SetParent(self2D);
    return;
  }
  PrintError(messages::scene::transform2DParent);
}

void Transform::AddChild(sptr<BaseObject*> child) {
  // Is3D picks which handle cast and which AddChild overload are used.
  if (child->Is3D())
    AddChild(child.Cast<Object3D*>());
  else
    AddChild(child.Cast<Object2D*>());
}

// Origin: stored only; the next upload that another change causes carries it.
void Transform::SetOrigin(float x, float y) { origin = Vector3(x, y, origin.z); }
void Transform::SetOrigin(const Vector2& v) { origin = Vector3(v.x, v.y, origin.z); }
void Transform::SetOrigin(const Vector3& v) { origin = v; }
void Transform::SetOrigin(float x, float y, float z) { origin = Vector3(x, y, z); }
void Transform::SetOriginX(float x) { origin.x = x; }
void Transform::SetOriginY(float y) { origin.y = y; }
void Transform::SetOriginZ(float z) { origin.z = z; }

// The hook runs before the matrices are rebuilt, so it sees the new position with the old
// matrices. Position mode does not call the hook again.
bool Transform::AssignPosition(const Vector3& value, int mask) {
  if (Unchanged(position, value, mask)) return false;
  const Vector3 old = position;
  position = Merge(position, value, mask);
  OnPositionChanged(old);
  UpdateMatrices(TransformUpdateMode::Position);
  return true;
}

void Transform::SetPosition(const Vector2& v) { AssignPosition(Vector3(v.x, v.y, 0), maskXY); }
void Transform::SetPosition(float x, float y) { AssignPosition(Vector3(x, y, 0), maskXY); }
void Transform::SetPosition(const Vector3& v) { AssignPosition(v, maskXYZ); }
void Transform::SetPosition(float x, float y, float z) { AssignPosition(Vector3(x, y, z), maskXYZ); }
void Transform::SetPositionX(float x) { AssignPosition(Vector3(x, 0, 0), maskX); }
void Transform::SetPositionY(float y) { AssignPosition(Vector3(0, y, 0), maskY); }
void Transform::SetPositionZ(float z) { AssignPosition(Vector3(0, 0, z), maskZ); }

// Returns false without touching anything when the selected components already match; otherwise
// merges, updates and returns true.
bool Transform::AssignAndUpdate(Vector3& target, const Vector3& value, int mask, TransformUpdateMode mode) {
  if (Unchanged(target, value, mask)) return false;
  target = Merge(target, value, mask);
  UpdateMatrices(mode);
  return true;
}

// The z given here is 0 but masked out, so the current scale z is kept.
void Transform::SetScale(const Vector2& v) {
  AssignAndUpdate(scale, Vector3(v.x, v.y, 0), maskXY, TransformUpdateMode::Scale);
}
void Transform::SetScale(float x, float y) {
  AssignAndUpdate(scale, Vector3(x, y, 0), maskXY, TransformUpdateMode::Scale);
}
void Transform::SetScale(const Vector3& v) { AssignAndUpdate(scale, v, maskXYZ, TransformUpdateMode::Scale); }
void Transform::SetScale(float x, float y, float z) {
  AssignAndUpdate(scale, Vector3(x, y, z), maskXYZ, TransformUpdateMode::Scale);
}
void Transform::SetScaleX(float x) { AssignAndUpdate(scale, Vector3(x, 0, 0), maskX, TransformUpdateMode::Scale); }
void Transform::SetScaleY(float y) { AssignAndUpdate(scale, Vector3(0, y, 0), maskY, TransformUpdateMode::Scale); }
void Transform::SetScaleZ(float z) { AssignAndUpdate(scale, Vector3(0, 0, z), maskZ, TransformUpdateMode::Scale); }

// The missing Euler z is read back from the current rotation through ToEulerDegrees.
void Transform::SetRotation(float x, float y) { Transform::SetRotation(Quaternion(x, y, rotation.ToEulerDegrees().z)); }
void Transform::SetRotation(float x, float y, float z) { Transform::SetRotation(Quaternion(x, y, z)); }
void Transform::SetRotation(const Quaternion& q) {
  if (rotation == q) return;
  rotation = q;
  UpdateMatrices(TransformUpdateMode::Rotation);
}

// Local position: stored, then the local-position mode derives the world position.
void Transform::SetLocalPosition(const Vector2& v) {
  AssignAndUpdate(localPosition, Vector3(v.x, v.y, 0), maskXY, TransformUpdateMode::LocalPosition);
}
void Transform::SetLocalPosition(const Vector3& v) {
  AssignAndUpdate(localPosition, v, maskXYZ, TransformUpdateMode::LocalPosition);
}
void Transform::SetLocalPosition(float x, float y) {
  AssignAndUpdate(localPosition, Vector3(x, y, 0), maskXY, TransformUpdateMode::LocalPosition);
}
void Transform::SetLocalPosition(float x, float y, float z) {
  AssignAndUpdate(localPosition, Vector3(x, y, z), maskXYZ, TransformUpdateMode::LocalPosition);
}
void Transform::SetLocalPositionX(float x) {
  AssignAndUpdate(localPosition, Vector3(x, 0, 0), maskX, TransformUpdateMode::LocalPosition);
}
void Transform::SetLocalPositionY(float y) {
  AssignAndUpdate(localPosition, Vector3(0, y, 0), maskY, TransformUpdateMode::LocalPosition);
}
void Transform::SetLocalPositionZ(float z) {
  AssignAndUpdate(localPosition, Vector3(0, 0, z), maskZ, TransformUpdateMode::LocalPosition);
}

// As with SetRotation, the missing Euler z comes from the current local rotation.
void Transform::SetLocalRotation(float x, float y) {
  Transform::SetLocalRotation(Quaternion(x, y, localRotation.ToEulerDegrees().z));
}
void Transform::SetLocalRotation(float x, float y, float z) { Transform::SetLocalRotation(Quaternion(x, y, z)); }
void Transform::SetLocalRotation(const Quaternion& q) {
  if (localRotation == q) return;
  localRotation = q;
  UpdateMatrices(TransformUpdateMode::LocalRotation);
}

void Transform::SetLocalScale(float x, float y) {
  AssignAndUpdate(localScale, Vector3(x, y, 0), maskXY, TransformUpdateMode::LocalScale);
}
void Transform::SetLocalScale(float x, float y, float z) {
  AssignAndUpdate(localScale, Vector3(x, y, z), maskXYZ, TransformUpdateMode::LocalScale);
}
void Transform::SetLocalScale(const Vector3& v) {
  AssignAndUpdate(localScale, v, maskXYZ, TransformUpdateMode::LocalScale);
}
void Transform::SetLocalScaleX(float x) {
  AssignAndUpdate(localScale, Vector3(x, 0, 0), maskX, TransformUpdateMode::LocalScale);
}
void Transform::SetLocalScaleY(float y) {
  AssignAndUpdate(localScale, Vector3(0, y, 0), maskY, TransformUpdateMode::LocalScale);
}
void Transform::SetLocalScaleZ(float z) {
  AssignAndUpdate(localScale, Vector3(0, 0, z), maskZ, TransformUpdateMode::LocalScale);
}

const Vector3& Transform::GetLocalScale() { return localScale; }
Vector3 Transform::GetLocalPosition() { return localPosition; }
void Transform::OnPositionChanged(const Vector3&) {}

int32_t Transform::AllocateTransformSlot() { return transformSlotPool.Allocate(); }
void Transform::FreeTransformSlot(int32_t index) { transformSlotPool.Free(index); }

void Transform::BindMaterial(Pipeline* pipeline) {
  const Pipeline::ReservedBinding* binding = pipeline != nullptr ? &pipeline->TransformBinding() : nullptr;
  // A missing pipeline, a set slot of 255 or a set slot at or past the pipeline's set count is
  // logged and rejected.
  if (binding == nullptr || binding->setSlot == 255 || binding->setSlot >= pipeline->setCount) {
    PrintError(messages::scene::noTransformBuffer);
    return;
  }
  // Without a GPU slot there is no buffer to bind, so nothing happens and nothing is logged.
  if (gpuSlot == -1) return;
  if (descriptorSet != VK_NULL_HANDLE) {
    // The previous set goes to the free queue first, so binding again replaces the old set.
    QueueDescriptorSetFree(&descriptorSet, 1);
    descriptorSet = VK_NULL_HANDLE;
  }
  descriptorSet = AllocateDescriptorSet(pipeline->setLayouts[binding->setSlot]);
  // A failed allocation leaves the transform unbound: a write into a null set
  // would fail at the flush.
  if (descriptorSet == VK_NULL_HANDLE) return;

  UniformSlot* slot = GetTransformUniformSlot(gpuSlot);
  // The descriptor covers the slot's whole buffer from offset 0.
  const VkDescriptorBufferInfo info{slot->buffer.GetRecord()->buffer, 0, slot->buffer.GetSize()};
  DeferredDescriptorWrite request;
  request.write.dstSet = descriptorSet;
  request.write.dstBinding = binding->binding;
  request.write.dstArrayElement = 0;
  request.write.descriptorCount = 1;
  request.write.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
  request.write.pBufferInfo = &info;
  request.SetBuffer(slot->buffer);
  request.Queue();
  // Marked dirty so the next upload fills the buffer that the new set points at.
  SetGpuDirty(true);
}

void Transform::UploadGpuMatrix() {
  if (!IsGpuDirty()) return;
  // The flag is cleared before the slot check, so a transform without a slot does not stay dirty.
  SetGpuDirty(false);
  if (gpuSlot == -1) return;
  UniformSlot* slot = GetTransformUniformSlot(gpuSlot);
  float model[16];
  BuildModelMatrix(worldMatrix, origin, model);
  // The CPU copy is refreshed first, and that copy is what BufferData receives.
  std::memcpy(slot->cpuCopy, model, sizeof model);
  Graphics::BufferData(&slot->buffer, 0, sizeof model, slot->cpuCopy);
}

} // namespace zel
