// zel::Transform: the placement of one scene element, kept at once as world
// values, local values relative to an optional parent, and affine matrices.
// It links transforms into a parent/children hierarchy, carries a pivot (the
// origin) applied when the model matrix goes to the GPU, and may own a slot
// of the transform uniform pool with the descriptor set that binds it to a
// material's pipeline. Setters return early when given the stored value
// (exact comparison); every effective change recomputes the matrices and the
// subtree at once and marks the GPU copy dirty for the once-per-frame upload.
//
// Known limits: main thread only. Nothing prevents a parent cycle. The
// hierarchy walk stops 65 generations below a changed transform (64 below a
// re-parented one) with an error line. Detaching keeps every stored value.
#pragma once

#include "Engine/core/Matrix.h"
#include "Engine/core/Quaternion.h"
#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"

#include <vulkan/vulkan.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zel {

class BaseObject;
class Object2D;
class Object3D;
class Camera;
struct Pipeline;

enum class TransformUpdateMode : uint8_t {
  LocalPosition = 0,
  LocalScale = 1,
  LocalRotation = 2,
  Position = 3,
  Scale = 4,
  Rotation = 5,
};

// Column-major 4x4 model matrix: world × Translation(−origin).
void BuildModelMatrix(const Matrix3x4& world, const Vector3& origin, float out[16]);

class Transform {
public:
  // Every field at its default; no GPU slot.
  Transform();
  // With true, takes a slot of the transform uniform pool first.
  explicit Transform(bool gpuSlot);
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  // Re-derives child's world and local values from this transform's world matrix.
  virtual void UpdateChild(Transform* child, const int& depth);
  virtual ~Transform();
  virtual void SetParent(sptr<Object2D*> parent);
  virtual void SetParent(sptr<Camera*> parent);
  virtual void SetParent(sptr<Object3D*> parent);
  virtual void SetParent(sptr<BaseObject*> parent);
  // Null detaches.
  virtual void SetParent(Transform* parent);
  // Origin setters only store: nothing is recomputed or marked dirty.
  virtual void SetOrigin(float x, float y);
  virtual void SetOrigin(const Vector2& origin);
  virtual void SetOrigin(const Vector3& origin);
  virtual void SetOrigin(float x, float y, float z);
  virtual void SetOriginX(float x);
  virtual void SetOriginY(float y);
  virtual void SetOriginZ(float z);
  virtual void SetPosition(const Vector2& position);
  virtual void SetPosition(float x, float y);
  virtual void SetPosition(const Vector3& position);
  virtual void SetPosition(float x, float y, float z);
  virtual void SetPositionX(float x);
  virtual void SetPositionY(float y);
  virtual void SetPositionZ(float z);
  virtual void SetScale(const Vector2& scale);
  virtual void SetScale(float x, float y);
  virtual void SetScale(const Vector3& scale);
  virtual void SetScale(float x, float y, float z);
  virtual void SetScaleX(float x);
  virtual void SetScaleY(float y);
  virtual void SetScaleZ(float z);
  // Euler degrees; the two-angle forms keep the current Euler z.
  virtual void SetRotation(float x, float y);
  virtual void SetRotation(float x, float y, float z);
  virtual void SetRotation(const Quaternion& rotation);
  virtual void SetLocalPosition(const Vector2& position);
  virtual void SetLocalPosition(const Vector3& position);
  virtual void SetLocalPosition(float x, float y);
  virtual void SetLocalPosition(float x, float y, float z);
  virtual void SetLocalPositionX(float x);
  virtual void SetLocalPositionY(float y);
  virtual void SetLocalPositionZ(float z);
  virtual void SetLocalRotation(float x, float y);
  virtual void SetLocalRotation(float x, float y, float z);
  virtual void SetLocalRotation(const Quaternion& rotation);
  virtual void SetLocalScale(float x, float y);
  virtual void SetLocalScale(float x, float y, float z);
  virtual void SetLocalScale(const Vector3& scale);
  virtual void SetLocalScaleX(float x);
  virtual void SetLocalScaleY(float y);
  virtual void SetLocalScaleZ(float z);
  virtual const Vector3& GetLocalScale();
  virtual Vector3 GetLocalPosition();
  // Hook after the world position moved; nothing here.
  virtual void OnPositionChanged(const Vector3& oldPosition);
  // Binds the GPU slot to the ZEL_TRANSFORM block of a material's pipeline.
  virtual void BindMaterial(Pipeline* pipeline);

  // Detaches (null is ambiguous among the SetParent overloads).
  void SetParent(std::nullptr_t) { SetParent(static_cast<Transform*>(nullptr)); }

  const Vector3& GetPosition() const { return position; }
  float GetPositionX() const { return position.x; }
  float GetPositionY() const { return position.y; }
  float GetPositionZ() const { return position.z; }
  Vector3 GetScale() const { return scale; }
  Quaternion GetRotation() const { return rotation; }
  Vector3 GetForward() const { return rotation.GetForward(); }
  Vector3 GetUp() const { return rotation.GetUp(); }
  Vector3 GetRight() const { return rotation.GetRight(); }
  Matrix4x4 GetMatrix4x4() const { return worldMatrix.ToMatrix4x4(); }
  Transform* GetParent() const { return parent; }
  const std::vector<Transform*>& GetChildren() const { return children; }
  Transform* GetChild(unsigned int index) const { return index < children.size() ? children[index] : nullptr; }

  // child's slot 6 with this transform.
  void AddChild(Transform* child);
  void AddChild(sptr<Object3D*> child);
  // Parents a 2D object's transform here when this is a Transform2D; otherwise logs an error.
  void AddChild(sptr<Object2D*> child);
  void AddChild(sptr<BaseObject*> child);

  void SetGpuDirty(bool dirty) { flags = dirty ? (flags | gpuDirtyBit) : (flags & ~gpuDirtyBit); }
  bool IsGpuDirty() const { return (flags & gpuDirtyBit) != 0; }
  void SetMirrored(bool mirrored) { flags = mirrored ? (flags | mirroredBit) : (flags & ~mirroredBit); }
  bool IsMirrored() const { return (flags & mirroredBit) != 0; }

  void UpdateMatrices(TransformUpdateMode mode);
  void UpdateChildren(const int& depth);
  void ReParent(Transform* newParent);
  // Writes the model matrix into the slot's CPU copy and queues its upload when dirty.
  void UploadGpuMatrix();

  static int32_t AllocateTransformSlot();
  static void FreeTransformSlot(int32_t index);

  static constexpr int maxChildDepth = 128;
  static constexpr uint8_t gpuDirtyBit = 1;
  static constexpr uint8_t mirroredBit = 2;

  Vector3 origin{0, 0, 0};
  Vector3 position{0, 0, 0};
  Vector3 scale{1, 1, 1};
  Quaternion rotation;
  Matrix3x4 rotationMatrix = Matrix3x4::Identity();
  Vector3 localPosition{0, 0, 0};
  Vector3 localScale{1, 1, 1};
  Quaternion localRotation;
  Matrix3x4 worldMatrix = Matrix3x4::Identity();
  Matrix3x4 localMatrix = Matrix3x4::Identity();
  Matrix3x4 localRotationMatrix = Matrix3x4::Identity();
  Transform* parent = nullptr;
  std::vector<Transform*> children;
  uint8_t flags = 0;
  int32_t gpuSlot = -1;
  VkDescriptorSet descriptorSet = VK_NULL_HANDLE;
  BaseObject* owner = nullptr;

protected:
  void BuildWorldMatrix();
  void BuildLocalMatrix();
  void DeriveLocal();
  void UpdateMirrored();

private:
  // Stores the components selected by mask (1 x, 2 y, 4 z) and updates; false when nothing changed.
  bool AssignPosition(const Vector3& value, int mask);
  bool AssignAndUpdate(Vector3& target, const Vector3& value, int mask, TransformUpdateMode mode);
};

} // namespace zel
