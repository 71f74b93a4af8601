// zel::FontRenderer: renderer and material set-up, text mesh rebuilds and the
// global list with its per-frame update.
#include "Engine/render/FontRenderer.h"

#include "Engine/assets/Font.h"
#include "Engine/assets/Texture.h"
#include "Engine/core/Log.h"
#include "Engine/core/Registries.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/Renderer2D.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/render/TextLayout.h"
#include "Engine/render/detail/Messages.h"
#include "Engine/vulkan/PipelineRegistry.h"

#include <algorithm>

namespace zel {

namespace {

// Indexes by position and rereads the size on each step, so the loop stays within bounds if the
// list changes while it runs.
void UpdateAll() {
  auto& list = FontRenderer::Instances();
  for (size_t i = 0; i < list.size(); ++i)
    list[i]->Update();
}

// A namespace-scope object, so UpdateAll is registered for the FontRenderer slot during static
// initialisation.
const ComponentUpdateRegistration registration(ComponentUpdateSlot::FontRenderer, &UpdateAll);

} // namespace

std::vector<FontRenderer*>& FontRenderer::Instances() {
  // A function-local static, so the list exists before its first use, even from code that runs at
  // static initialisation.
  static std::vector<FontRenderer*> instances;
  return instances;
}

void FontRenderer::OnAttach(Transform* /*ownerTransform*/) {
  if (font == nullptr) font = GetDefaultFont();
  // The renderer type follows the owner's dimension. Only a raw pointer is kept; the owner holds
  // the component.
  if (owner->Is3D())
    renderer = owner->AddComponent<Renderer3D>().Get();
  else
    renderer = owner->AddComponent<Renderer2D>().Get();
  renderer->SetMaterial(sptr<Material*>(new Material(GetPipeline(messages::render::fontPipeline))));
  BindAtlas();
}

void FontRenderer::OnDetach() {
  // Removes the renderer that OnAttach added, so detaching leaves the owner without it.
  if (renderer != nullptr && owner != nullptr) owner->RemoveComponent(static_cast<Component*>(renderer));
  renderer = nullptr;
}

void FontRenderer::Register() { Instances().push_back(this); }

void FontRenderer::Unregister() {
  auto& list = Instances();
  if (auto it = std::find(list.begin(), list.end(), this); it != list.end()) list.erase(it);
}

void FontRenderer::SetFont(sptr<Font*> newFont) {
  font = std::move(newFont);
  if (renderer == nullptr) return;
  // A new empty mesh drops the text laid out with the old font, and nothing shows until UpdateMesh
  // runs.
  renderer->SetMesh(sptr<Mesh*>(new Mesh()));
  BindAtlas();
}

void FontRenderer::BindAtlas() {
  if (renderer == nullptr || font == nullptr) return;
  sptr<Material*> material = renderer->GetMaterial();
  if (material != nullptr) material->SetTexture(messages::render::atlasSampler, font->atlas, true);
}

void FontRenderer::UpdateMesh() {
  // Only OnAttach makes a renderer, so calling this while detached is fatal.
  if (renderer == nullptr) FatalError(messages::render::updateDetached);
  sptr<Mesh*> mesh = renderer->GetMesh();
  if (mesh == nullptr) {
    mesh = sptr<Mesh*>(new Mesh());
    renderer->SetMesh(mesh);
  }
  BuildTextMesh(mesh, text, font, size, colourTags, horizontal, vertical, wrapWidth);
  mesh->Apply(true);
}

} // namespace zel
