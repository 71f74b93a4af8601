// zel::Renderer2D: the component through which a zel::Object2D (UI or 2D)
// shows a mesh; a renderable of kind 2, kept only in its object's renderer
// list and drawn through the canvas. Also the UI hit test.
//
// Known limits: main thread only; the hit test ignores rotation.
// GetUVCoordOfScreenPoint is not implemented: it ends in a fatal error.
#pragma once

#include "Engine/core/Vector.h"
#include "Engine/render/Renderable.h"

#include <vector>

namespace zel {

class Renderer2D : public BaseRenderer {
public:
  Renderer2D();
  Renderer2D(sptr<Material*> newMaterial, sptr<Mesh*> newMesh);
  explicit Renderer2D(sptr<Material*> newMaterial);
  ~Renderer2D() override = default;

  void OnAttach(Transform* ownerTransform) override;
  void OnDetach() override;
  void Register() override;
  void Unregister() override;

  // The point in the canvas's normalised units (as Transform2D::GetNormalizedPosition);
  // edges included.
  bool HitTest(const Vector2& point) const;
  [[noreturn]] Vector2 GetUVCoordOfScreenPoint(const Vector2& screenPoint) const;

  static std::vector<Renderer2D*>& Instances();
};

} // namespace zel
