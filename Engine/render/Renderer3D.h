// zel::Renderer3D: the component through which a zel::Object3D shows a mesh.
// A renderable of kind 0, listed in its scene's renderable list from
// OnAttach until it is destroyed, and in the global Renderer3D instance list
// while registered.
//
// Known limits: main thread only. Attached to an object that is not an
// Object3D it joins the scene list but no renderer list.
#pragma once

#include "Engine/render/Renderable.h"

#include <vector>

namespace zel {

class Renderer3D : public BaseRenderer {
public:
  Renderer3D();
  ~Renderer3D() override = default;

  void OnAttach(Transform* ownerTransform) override;
  void OnDetach() override;
  void Register() override;
  void Unregister() override;

  // Nothing when the handle shares the material (mesh) already held.
  void SetMaterial(sptr<Material*> newMaterial) override;
  void SetMesh(sptr<Mesh*> newMesh) override;

  // Registered instances, in registration order.
  static std::vector<Renderer3D*>& Instances();
};

} // namespace zel
