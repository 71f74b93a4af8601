// zel::Transform2D and zel::CanvasTransform2D: layout, sync, anchors, scale
// functions and the 2D upload.
#include "Engine/scene/Transform2D.h"

#include "Engine/core/Log.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/detail/Messages.h"
#include "Engine/scene/Object.h"
#include "Engine/vulkan/UniformSlotPool.h"

#include <cstring>

namespace zel {

Transform2D::Transform2D() : Transform2D(false) {}

Transform2D::Transform2D(bool takeGpuSlot)
    : Transform(takeGpuSlot), anchorFunction(AnchorMiddle), scaleFunction(ScaleModeFixed) {}

Transform2D::~Transform2D() {
  scaleFunction = nullptr;
  anchorFunction = nullptr;
}

Vector2 Transform2D::CanvasSize() const { return canvas != nullptr ? canvas->size : Vector2(0, 0); }

void Transform2D::UpdateChild(Transform* child, const int& depth) {
  Transform::UpdateChild(child, depth);
  if (auto* child2D = dynamic_cast<Transform2D*>(child)) child2D->SyncFromTransform();
}

void Transform2D::SetParent(sptr<Object2D*> parentObject) {
  Transform::SetParent(parentObject);
  canvas = parentObject->transform2D.canvas;
  UpdateLayout(true);
}

void Transform2D::SetParent(Transform* newParent) {
  if (newParent != nullptr) FatalError(messages::scene::transform2DParent);
  ReParent(nullptr);
}

void Transform2D::SetParent(Transform2D* newParent) {
  Transform::SetParent(static_cast<Transform*>(newParent));
  canvas = newParent->canvas;
  UpdateLayout(true);
}

void Transform2D::SetOrigin(float x, float y) {
  origin2D = Vector3(x, y, origin2D.z);
  UpdateLayout(true);
}
void Transform2D::SetOrigin(const Vector2& v) {
  origin2D = Vector3(v.x, v.y, 0);
  UpdateLayout(true);
}
void Transform2D::SetOrigin(const Vector3& v) {
  origin2D = v;
  UpdateLayout(true);
}
void Transform2D::SetOrigin(float x, float y, float z) {
  origin2D = Vector3(x, y, z);
  UpdateLayout(true);
}
void Transform2D::SetOriginX(float x) {
  origin2D.x = x;
  UpdateLayout(true);
}
void Transform2D::SetOriginY(float y) {
  origin2D.y = y;
  UpdateLayout(true);
}
void Transform2D::SetOriginZ(float z) {
  origin2D.z = z;
  UpdateLayout(true);
}

void Transform2D::SetPosition2D(float x, float y, float z) {
  position2D.x = x;
  position2D.y = y;
  if (z != keepZ) position2D.z = z;
  UpdateLayout(true);
}

void Transform2D::SetLocalPosition2D(float x, float y, float z) {
  localPosition2D.x = x;
  localPosition2D.y = y;
  if (z != keepZ) localPosition2D.z = z;
  UpdateLayout(parent == nullptr);
}

void Transform2D::SetScale2D(float x, float y) {
  scale2D.x = x;
  scale2D.y = y;
  UpdateLayout(true);
}

void Transform2D::SetLocalScale2D(float x, float y) {
  localScale2D.x = x;
  localScale2D.y = y;
  UpdateLayout(parent == nullptr);
}

void Transform2D::SetOrigin2D(float x, float y, float z) {
  origin2D.x = x;
  origin2D.y = y;
  if (z != keepZ) origin2D.z = z;
  UpdateLayout(true);
}

void Transform2D::SetOriginPreset(const AnchorType& preset) {
  static constexpr float presets[10][2] = {{-0.5f, 0.5f}, {0, 0.5f},      {0.5f, 0.5f}, {-0.5f, 0},    {0, 0},
                                           {0.5f, 0},     {-0.5f, -0.5f}, {0, -0.5f},   {0.5f, -0.5f}, {0, 0}};
  const auto index = static_cast<uint8_t>(preset);
  if (index < 10) SetOrigin2D(presets[index][0], presets[index][1]);
  SetGpuDirty(true);
  UpdateLayout(true);
}

void Transform2D::SetNormalizedPosition(float x, float y) {
  const Vector2 size = CanvasSize();
  SetPosition2D(x * size.x / 2, y * size.y / 2);
}

Vector2 Transform2D::GetNormalizedPosition() const {
  const Vector2 size = CanvasSize();
  return Vector2(position.x / (size.x / 2), position.y / (size.y / 2));
}

Vector2 Transform2D::GetNormalizedScale() const {
  const Vector2 size = CanvasSize();
  return Vector2(scale.x / (size.x / 2), scale.y / (size.y / 2));
}

Vector3 Transform2D::ScreenToCanvasPoint(const Vector2& p) {
  const Vector2 size = CanvasSize();
  Vector3 v(p.x * size.x / 2, p.y * size.y / 2, 0);
  if (anchorFunction) {
    Vector3 layoutPosition = position2D;
    v = v - anchorFunction(*this, Vector2(1, 1), layoutPosition, scale2D);
  }
  return Vector3(v.x, v.y, 0);
}

Vector3 Transform2D::ScreenToLocalPoint(const Vector2& p) const {
  const Vector2 size = CanvasSize();
  return worldMatrix.Inverse() * Vector3(p.x * size.x / 2, p.y * size.y / 2, 0);
}

void Transform2D::UpdateLayout(bool world) {
  Vector3 p = world ? position2D : localPosition2D;
  Vector3 s = world ? scale2D : localScale2D;
  if (world && scaleFunction) s = s * scaleFunction(*this, CanvasSize(), p, s);
  if (world && anchorFunction) p = p + anchorFunction(*this, Vector2(1, 1), p, s);
  if (world) {
    SetPosition(p.x, p.y, p.z);
    SetScale(s);
  } else {
    // Only x takes the pivot term on this path.
    SetLocalPosition(p.x - origin2D.x * localScale2D.x, p.y, p.z);
    SetLocalScale(s.x, s.y, s.z);
  }
  SyncFromTransform();
  const size_t count = children.size();
  for (size_t i = 0; i < count && i < children.size(); ++i)
    if (auto* child = dynamic_cast<Transform2D*>(children[i])) child->UpdateLayout(false);
}

void Transform2D::SyncFromTransform() {
  const Vector3 layoutScale = scale2D;
  position2D = position;
  Vector3 p = position2D;
  if (anchorFunction) position2D = position2D - anchorFunction(*this, Vector2(1, 1), p, layoutScale);
  localPosition2D = localPosition;
  localScale2D = localScale;
  localPosition2D.x = localPosition2D.x + origin2D.x * localScale2D.x;
  scale2D = scale;
  if (scaleFunction) {
    Vector3 s = layoutScale;
    const Vector3 k = scaleFunction(*this, CanvasSize(), p, s);
    scale2D = Vector3(scale2D.x / k.x, scale2D.y / k.y, scale2D.z / k.z);
  }
}

void Transform2D::UploadGpuMatrix() {
  if (!IsGpuDirty()) return;
  SetGpuDirty(false);
  if (descriptorSet == VK_NULL_HANDLE || gpuSlot == -1) return;
  UniformSlot* slot = GetTransformUniformSlot(gpuSlot);
  const Matrix4x4 model = worldMatrix.ToMatrix4x4();
  std::memcpy(slot->cpuCopy, model.m, sizeof model.m);
  Graphics::BufferData(&slot->buffer, 0, sizeof model.m, slot->cpuCopy);
}

// Anchor functions: a = origin2D, s = scale, W and H from the transform's canvas.
namespace {
struct AnchorTerms {
  float pivotX, pivotY, halfW, halfH;
};
AnchorTerms Terms(const Transform2D& t, const Vector3& s) {
  const Vector2 size = t.CanvasSize();
  return {-t.origin2D.x * s.x, -t.origin2D.y * s.y, size.x / 2, size.y / 2};
}
} // namespace

Vector3 AnchorTopLeft(Transform2D& t, const Vector2&, Vector3&, const Vector3& s) {
  const AnchorTerms a = Terms(t, s);
  return Vector3(a.pivotX - a.halfW, a.pivotY + a.halfH, 0);
}
Vector3 AnchorTopMiddle(Transform2D& t, const Vector2&, Vector3&, const Vector3& s) {
  const AnchorTerms a = Terms(t, s);
  return Vector3(0, a.pivotY + a.halfH, 0);
}
Vector3 AnchorTopRight(Transform2D& t, const Vector2&, Vector3&, const Vector3& s) {
  const AnchorTerms a = Terms(t, s);
  return Vector3(a.pivotX + a.halfW, a.pivotY + a.halfH, 0);
}
Vector3 AnchorMiddleLeft(Transform2D& t, const Vector2&, Vector3&, const Vector3& s) {
  const AnchorTerms a = Terms(t, s);
  return Vector3(a.pivotX - a.halfW, 0, 0);
}
Vector3 AnchorMiddle(Transform2D& t, const Vector2&, Vector3&, const Vector3& s) {
  return Vector3(-t.origin2D.x * s.x, -t.origin2D.y * s.y, 0);
}
Vector3 AnchorMiddleRight(Transform2D& t, const Vector2&, Vector3&, const Vector3& s) {
  const AnchorTerms a = Terms(t, s);
  return Vector3(a.pivotX + a.halfW, 0, 0);
}
Vector3 AnchorBottomLeft(Transform2D& t, const Vector2&, Vector3&, const Vector3& s) {
  const AnchorTerms a = Terms(t, s);
  return Vector3(a.pivotX - a.halfW, a.pivotY - a.halfH, 0);
}
Vector3 AnchorBottomMiddle(Transform2D& t, const Vector2&, Vector3&, const Vector3& s) {
  const AnchorTerms a = Terms(t, s);
  return Vector3(0, a.pivotY - a.halfH, 0);
}
Vector3 AnchorBottomRight(Transform2D& t, const Vector2&, Vector3&, const Vector3& s) {
  const AnchorTerms a = Terms(t, s);
  return Vector3(a.pivotX + a.halfW, a.pivotY - a.halfH, 0);
}

Vector3 ScaleModeFixed(Transform2D&, const Vector2&, const Vector3&, Vector3&) { return Vector3(1, 1, 1); }
Vector3 ScaleModeStretchX(Transform2D& t, const Vector2&, const Vector3&, Vector3&) {
  return Vector3(t.CanvasSize().x / 2, 1, 1);
}
Vector3 ScaleModeStretchY(Transform2D& t, const Vector2&, const Vector3&, Vector3&) {
  return Vector3(1, t.CanvasSize().y / 2, 1);
}
Vector3 ScaleModeStretchXY(Transform2D& t, const Vector2&, const Vector3&, Vector3&) {
  const Vector2 size = t.CanvasSize();
  return Vector3(size.x / 2, size.y / 2, 1);
}

void CanvasTransform2D::Relayout() {
  if (ownerCanvas != nullptr) ownerCanvas->RelayoutChildren();
}

// Each setter runs its base operation, then always re-lays out the canvas.
#define ZEL_CANVAS_SETTER(Base, Name, Params, Args)                                                                    \
  void CanvasTransform2D::Name Params {                                                                                \
    Base::Name Args;                                                                                                   \
    Relayout();                                                                                                        \
  }
ZEL_CANVAS_SETTER(Transform2D, SetOrigin, (float x, float y), (x, y))
ZEL_CANVAS_SETTER(Transform2D, SetOrigin, (const Vector2& v), (v))
ZEL_CANVAS_SETTER(Transform2D, SetOrigin, (const Vector3& v), (v))
ZEL_CANVAS_SETTER(Transform2D, SetOrigin, (float x, float y, float z), (x, y, z))
ZEL_CANVAS_SETTER(Transform2D, SetOriginX, (float x), (x))
ZEL_CANVAS_SETTER(Transform2D, SetOriginY, (float y), (y))
ZEL_CANVAS_SETTER(Transform2D, SetOriginZ, (float z), (z))
ZEL_CANVAS_SETTER(Transform, SetPosition, (const Vector2& v), (v))
ZEL_CANVAS_SETTER(Transform, SetPosition, (float x, float y), (x, y))
ZEL_CANVAS_SETTER(Transform, SetPosition, (const Vector3& v), (v))
ZEL_CANVAS_SETTER(Transform, SetPosition, (float x, float y, float z), (x, y, z))
ZEL_CANVAS_SETTER(Transform, SetPositionX, (float x), (x))
ZEL_CANVAS_SETTER(Transform, SetPositionY, (float y), (y))
ZEL_CANVAS_SETTER(Transform, SetPositionZ, (float z), (z))
ZEL_CANVAS_SETTER(Transform, SetScale, (const Vector2& v), (v))
ZEL_CANVAS_SETTER(Transform, SetScale, (float x, float y), (x, y))
ZEL_CANVAS_SETTER(Transform, SetScale, (const Vector3& v), (v))
ZEL_CANVAS_SETTER(Transform, SetScale, (float x, float y, float z), (x, y, z))
ZEL_CANVAS_SETTER(Transform, SetScaleX, (float x), (x))
ZEL_CANVAS_SETTER(Transform, SetScaleY, (float y), (y))
ZEL_CANVAS_SETTER(Transform, SetScaleZ, (float z), (z))
ZEL_CANVAS_SETTER(Transform, SetRotation, (float x, float y), (x, y))
ZEL_CANVAS_SETTER(Transform, SetRotation, (float x, float y, float z), (x, y, z))
ZEL_CANVAS_SETTER(Transform, SetRotation, (const Quaternion& q), (q))
ZEL_CANVAS_SETTER(Transform, SetLocalPosition, (const Vector2& v), (v))
ZEL_CANVAS_SETTER(Transform, SetLocalPosition, (const Vector3& v), (v))
ZEL_CANVAS_SETTER(Transform, SetLocalPosition, (float x, float y), (x, y))
ZEL_CANVAS_SETTER(Transform, SetLocalPosition, (float x, float y, float z), (x, y, z))
ZEL_CANVAS_SETTER(Transform, SetLocalPositionX, (float x), (x))
ZEL_CANVAS_SETTER(Transform, SetLocalPositionY, (float y), (y))
ZEL_CANVAS_SETTER(Transform, SetLocalPositionZ, (float z), (z))
ZEL_CANVAS_SETTER(Transform, SetLocalRotation, (float x, float y), (x, y))
ZEL_CANVAS_SETTER(Transform, SetLocalRotation, (float x, float y, float z), (x, y, z))
ZEL_CANVAS_SETTER(Transform, SetLocalRotation, (const Quaternion& q), (q))
ZEL_CANVAS_SETTER(Transform, SetLocalScale, (float x, float y), (x, y))
ZEL_CANVAS_SETTER(Transform, SetLocalScale, (float x, float y, float z), (x, y, z))
ZEL_CANVAS_SETTER(Transform, SetLocalScale, (const Vector3& v), (v))
ZEL_CANVAS_SETTER(Transform, SetLocalScaleX, (float x), (x))
ZEL_CANVAS_SETTER(Transform, SetLocalScaleY, (float y), (y))
ZEL_CANVAS_SETTER(Transform, SetLocalScaleZ, (float z), (z))
#undef ZEL_CANVAS_SETTER

} // namespace zel
