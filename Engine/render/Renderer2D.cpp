// zel::Renderer2D: attach, detach, instance list and the UI hit test.
#include "Engine/render/Renderer2D.h"

#include "Engine/core/Log.h"
#include "Engine/core/Registries.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/detail/Messages.h"
#include "Engine/scene/Object.h"

#include <algorithm>

namespace zel {

namespace {

// Keeps the global list of registered 2D renderers, whose Update runs through the Renderer2D
// component update slot. OnAttach joins the owner's scene and, for an Object2D, its renderer list,
// and binds the material's pipeline on the transform. HitTest checks a point against the
// renderer's axis-aligned box in the canvas's normalised units. UpdateAll re-reads the list size
// on every step of its loop.
void UpdateAll() {
  auto& list = Renderer2D::Instances();
  for (size_t i = 0; i < list.size(); ++i)
    list[i]->Update();
}

// This namespace-scope object registers UpdateAll for the Renderer2D slot during static
// initialisation.
const ComponentUpdateRegistration registration(ComponentUpdateSlot::Renderer2D, &UpdateAll);

} // namespace

std::vector<Renderer2D*>& Renderer2D::Instances() {
  // Function-local static, built on first call, so other static initialisers can reach it.
  static std::vector<Renderer2D*> instances;
  return instances;
}

// Both handles are empty, so Init leaves no mesh and selects the error material.
Renderer2D::Renderer2D() { Init(sptr<Mesh*>(), sptr<Material*>()); }

// Parameters come material first, mesh second, the reverse of Init's order.
Renderer2D::Renderer2D(sptr<Material*> newMaterial, sptr<Mesh*> newMesh) {
  Init(std::move(newMesh), std::move(newMaterial));
}

Renderer2D::Renderer2D(sptr<Material*> newMaterial) { Init(sptr<Mesh*>(), std::move(newMaterial)); }

void Renderer2D::OnAttach(Transform* /*ownerTransform*/) {
  scene = owner->scene;
  // As Sprite2D the renderer stays out of the scene list but may still take a lighting slot.
  Setup(Component::transform, Sprite2D);
  if (Object2D* object = owner->As2D()) object->renderers.push_back(this);
  if (material != nullptr && Component::transform != nullptr)
    Component::transform->BindMaterial(material->GetPipeline());
}

void Renderer2D::OnDetach() {
  // The owner may be null at detach, and only an Object2D owner has a list to leave.
  Object2D* object = owner != nullptr ? owner->As2D() : nullptr;
  if (object == nullptr) return;
  auto& list = object->renderers;
  if (auto it = std::find(list.begin(), list.end(), this); it != list.end()) list.erase(it);
}

// No duplicate check; Unregister removes one occurrence.
void Renderer2D::Register() { Instances().push_back(this); }

void Renderer2D::Unregister() {
  auto& list = Instances();
  if (auto it = std::find(list.begin(), list.end(), this); it != list.end()) list.erase(it);
}

bool Renderer2D::HitTest(const Vector2& point) const {
  Vector2 half(0.5f, 0.5f);
  // Half extents of 0.5 assume a unit quad when there is no mesh; otherwise half the mesh bounds.
  if (mesh != nullptr) half = Vector2(mesh->bounds.size.x / 2, mesh->bounds.size.y / 2);
  const auto* placed = dynamic_cast<const Transform2D*>(Component::transform);
  if (placed == nullptr) return false;
  const Vector2 centre = placed->GetNormalizedPosition();
  const Vector2 scale = placed->GetNormalizedScale();
  const float extentX = half.x * scale.x;
  const float extentY = half.y * scale.y;
  // Example: centre (0.5, 0.5), scale (0.2, 0.1) and half extents 0.5 give x in [0.4, 0.6] and y
  // in [0.45, 0.55].
  return centre.x - extentX <= point.x && point.x <= centre.x + extentX && centre.y - extentY <= point.y &&
         point.y <= centre.y + extentY;
}

Vector2 Renderer2D::GetUVCoordOfScreenPoint(const Vector2& /*screenPoint*/) const {
  // Every call ends here in a fatal error.
  FatalError(messages::render::uvOfScreenPoint);
}

} // namespace zel
