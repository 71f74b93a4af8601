// zel::Transform2D, the transform of every 2D object, and
// zel::CanvasTransform2D, the transform of a canvas. On top of Transform a 2D
// transform keeps a layout-level placement in canvas units (layout position
// and scale, world and local, and a 2D pivot), an anchor function that offsets
// the position from the canvas centre and a scale function that stretches the
// scale with the canvas size. UpdateLayout turns the layout values into the
// Transform's position and scale; SyncFromTransform turns them back whenever
// the Transform changes, so either side may be set.
//
// Known limits: main thread only. The anchor and scale functions other than
// the defaults read the transform's canvas; without one they see a size of
// (0, 0). Only the non-virtual SetParent(Transform2D*) and the Object2D
// handle overload parent a 2D transform; slot 6 accepts null only.
#pragma once

#include "Engine/scene/Transform.h"

#include <cfloat>
#include <functional>

namespace zel {

class Canvas;

enum class AnchorType : uint8_t {
  TopLeft = 0,
  TopMiddle = 1,
  TopRight = 2,
  MiddleLeft = 3,
  Middle = 4,
  MiddleRight = 5,
  BottomLeft = 6,
  BottomMiddle = 7,
  BottomRight = 8,
  None = 9,
};

class Transform2D : public Transform {
public:
  // (transform, the constant (1, 1), layout position, scale) -> offset added to the position.
  using AnchorFunction = std::function<Vector3(Transform2D&, const Vector2&, Vector3&, const Vector3&)>;
  // (transform, canvas size, layout position, scale) -> factor multiplied into the scale.
  using ScaleFunction = std::function<Vector3(Transform2D&, const Vector2&, const Vector3&, Vector3&)>;

  // Passed as z: keep the stored z.
  static constexpr float keepZ = -FLT_MAX;

  Transform2D();
  explicit Transform2D(bool gpuSlot);
  ~Transform2D() override;

  using Transform::SetOrigin;
  using Transform::SetParent;

  void UpdateChild(Transform* child, const int& depth) override;
  void SetParent(sptr<Object2D*> parent) override;
  // Null detaches; any other parent is a fatal error (use SetParent(Transform2D*)).
  void SetParent(Transform* parent) override;
  void SetOrigin(float x, float y) override;
  void SetOrigin(const Vector2& origin) override;
  void SetOrigin(const Vector3& origin) override;
  void SetOrigin(float x, float y, float z) override;
  void SetOriginX(float x) override;
  void SetOriginY(float y) override;
  void SetOriginZ(float z) override;

  void SetPosition2D(float x, float y, float z = keepZ);
  void SetLocalPosition2D(float x, float y, float z = keepZ);
  void SetScale2D(float x, float y);
  // Lays out like SetLocalPosition2D: from the local values only under a parent.
  void SetLocalScale2D(float x, float y);
  void SetOrigin2D(float x, float y, float z = keepZ);
  void SetOriginPreset(const AnchorType& preset);
  void SetAnchorType(const AnchorType& type) { anchorType = type; }
  void SetAxisFlags(bool x, bool y) {
    axisFlagX = x;
    axisFlagY = y;
  }
  void SetAnchorFunction(AnchorFunction function) { anchorFunction = std::move(function); }
  void SetScaleFunction(ScaleFunction function) { scaleFunction = std::move(function); }
  // Re-parents to another 2D transform and takes its canvas; parent must not be null.
  void SetParent(Transform2D* parent);

  void SetNormalizedPosition(float x, float y);
  Vector2 GetNormalizedPosition() const;
  Vector2 GetNormalizedScale() const;
  // p is a normalized screen point, -1 to 1 on both axes.
  Vector3 ScreenToCanvasPoint(const Vector2& p);
  Vector3 ScreenToLocalPoint(const Vector2& p) const;

  void UpdateLayout(bool world);
  void SyncFromTransform();
  // 2D upload: the world matrix without origin; needs a slot and a descriptor set.
  void UploadGpuMatrix();

  // Width and height of the transform's canvas; (0, 0) without one.
  Vector2 CanvasSize() const;

  bool axisFlagX = true;
  bool axisFlagY = true;
  AnchorType anchorType = AnchorType::None;
  Vector3 position2D{0, 0, 0};
  Vector3 localPosition2D{0, 0, 0};
  Vector3 scale2D{1, 1, 1};
  Vector3 localScale2D{1, 1, 1};
  Vector3 origin2D{0, 0, 0};
  // Width over height that the object's own drawing allows for (the UI button's border slices); 1 unless set.
  float aspect = 1;
  AnchorFunction anchorFunction;
  ScaleFunction scaleFunction;
  Canvas* canvas = nullptr;
};

Vector3 AnchorTopLeft(Transform2D& t, const Vector2& one, Vector3& position, const Vector3& scale);
Vector3 AnchorTopMiddle(Transform2D& t, const Vector2& one, Vector3& position, const Vector3& scale);
Vector3 AnchorTopRight(Transform2D& t, const Vector2& one, Vector3& position, const Vector3& scale);
Vector3 AnchorMiddleLeft(Transform2D& t, const Vector2& one, Vector3& position, const Vector3& scale);
Vector3 AnchorMiddle(Transform2D& t, const Vector2& one, Vector3& position, const Vector3& scale);
Vector3 AnchorMiddleRight(Transform2D& t, const Vector2& one, Vector3& position, const Vector3& scale);
Vector3 AnchorBottomLeft(Transform2D& t, const Vector2& one, Vector3& position, const Vector3& scale);
Vector3 AnchorBottomMiddle(Transform2D& t, const Vector2& one, Vector3& position, const Vector3& scale);
Vector3 AnchorBottomRight(Transform2D& t, const Vector2& one, Vector3& position, const Vector3& scale);

Vector3 ScaleModeFixed(Transform2D& t, const Vector2& canvasSize, const Vector3& position, Vector3& scale);
Vector3 ScaleModeStretchX(Transform2D& t, const Vector2& canvasSize, const Vector3& position, Vector3& scale);
Vector3 ScaleModeStretchY(Transform2D& t, const Vector2& canvasSize, const Vector3& position, Vector3& scale);
Vector3 ScaleModeStretchXY(Transform2D& t, const Vector2& canvasSize, const Vector3& position, Vector3& scale);

// Every setter also makes the owning canvas lay its children out again, even
// when the setter itself changed nothing.
class CanvasTransform2D : public Transform2D {
public:
  CanvasTransform2D() = default;
  ~CanvasTransform2D() override = default;

  using Transform2D::SetParent;

  void SetOrigin(float x, float y) override;
  void SetOrigin(const Vector2& origin) override;
  void SetOrigin(const Vector3& origin) override;
  void SetOrigin(float x, float y, float z) override;
  void SetOriginX(float x) override;
  void SetOriginY(float y) override;
  void SetOriginZ(float z) override;
  void SetPosition(const Vector2& position) override;
  void SetPosition(float x, float y) override;
  void SetPosition(const Vector3& position) override;
  void SetPosition(float x, float y, float z) override;
  void SetPositionX(float x) override;
  void SetPositionY(float y) override;
  void SetPositionZ(float z) override;
  void SetScale(const Vector2& scale) override;
  void SetScale(float x, float y) override;
  void SetScale(const Vector3& scale) override;
  void SetScale(float x, float y, float z) override;
  void SetScaleX(float x) override;
  void SetScaleY(float y) override;
  void SetScaleZ(float z) override;
  void SetRotation(float x, float y) override;
  void SetRotation(float x, float y, float z) override;
  void SetRotation(const Quaternion& rotation) override;
  void SetLocalPosition(const Vector2& position) override;
  void SetLocalPosition(const Vector3& position) override;
  void SetLocalPosition(float x, float y) override;
  void SetLocalPosition(float x, float y, float z) override;
  void SetLocalPositionX(float x) override;
  void SetLocalPositionY(float y) override;
  void SetLocalPositionZ(float z) override;
  void SetLocalRotation(float x, float y) override;
  void SetLocalRotation(float x, float y, float z) override;
  void SetLocalRotation(const Quaternion& rotation) override;
  void SetLocalScale(float x, float y) override;
  void SetLocalScale(float x, float y, float z) override;
  void SetLocalScale(const Vector3& scale) override;
  void SetLocalScaleX(float x) override;
  void SetLocalScaleY(float y) override;
  void SetLocalScaleZ(float z) override;

  Canvas* ownerCanvas = nullptr;

private:
  void Relayout();
};

} // namespace zel
