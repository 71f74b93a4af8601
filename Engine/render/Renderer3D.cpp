// zel::Renderer3D: attach, detach, instance list and the handle setters.
#include "Engine/render/Renderer3D.h"

#include "Engine/core/Registries.h"
#include "Engine/render/Material.h"
#include "Engine/scene/Object.h"

#include <algorithm>

namespace zel {

namespace {

// Keeps the global list of registered 3D renderers, whose Update runs through the Renderer3D
// component update slot. OnAttach joins the owner's scene and its renderable list as kind Mesh3D,
// adds the renderer to an Object3D's renderer list, and binds the material's pipeline. The setters
// skip work when the same handle is passed again.
void UpdateAll() {
  auto& list = Renderer3D::Instances();
  for (size_t i = 0; i < list.size(); ++i)
    list[i]->Update();
}

const ComponentUpdateRegistration registration(ComponentUpdateSlot::Renderer3D, &UpdateAll);

} // namespace

std::vector<Renderer3D*>& Renderer3D::Instances() {
  static std::vector<Renderer3D*> instances;
  return instances;
}

Renderer3D::Renderer3D() { Init(sptr<Mesh*>(), sptr<Material*>()); }

void Renderer3D::OnAttach(Transform* /*ownerTransform*/) {
  scene = owner->scene;
  // As Mesh3D this adds the renderer to the scene's renderable list, so the scene must already be
  // set.
  Setup(Component::transform, Mesh3D);
  if (Object3D* object = owner->As3D()) object->renderers.push_back(this);
  if (material != nullptr && Component::transform != nullptr)
    Component::transform->BindMaterial(material->GetPipeline());
}

void Renderer3D::OnDetach() {
  Object3D* object = owner != nullptr ? owner->As3D() : nullptr;
  if (object == nullptr) return;
  auto& list = object->renderers;
  if (auto it = std::find(list.begin(), list.end(), this); it != list.end()) list.erase(it);
}

void Renderer3D::Register() { Instances().push_back(this); }

void Renderer3D::Unregister() {
  auto& list = Instances();
  if (auto it = std::find(list.begin(), list.end(), this); it != list.end()) list.erase(it);
}

void Renderer3D::SetMaterial(sptr<Material*> newMaterial) {
  // The same handle skips the pipeline rebind and the lighting set rebuild that
  // IRenderable::SetMaterial would do.
  if (newMaterial == material) return;
  IRenderable::SetMaterial(std::move(newMaterial));
}

void Renderer3D::SetMesh(sptr<Mesh*> newMesh) {
  // The same handle leaves the mesh as it is.
  if (newMesh == mesh) return;
  IRenderable::SetMesh(std::move(newMesh));
}

} // namespace zel
