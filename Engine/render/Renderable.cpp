// zel::IRenderable: scene list and lighting slot bookkeeping.
#include "Engine/render/Renderable.h"

#include "Engine/core/Zel.h"
#include "Engine/scene/Scene.h"
#include "Engine/vulkan/DeferredDescriptor.h"
#include "Engine/vulkan/UniformSlotPool.h"

namespace zel {

void IRenderable::Setup(Transform* renderTransform, uint8_t kind) {
  transform = renderTransform;
  renderKind = kind;
  if (kind != Sprite2D && scene != nullptr) {
    sceneIndex = static_cast<int32_t>(scene->renderables.size());
    scene->renderables.push_back(this);
  }
  if (Zel::IsLightingEnabled()) lightingSlot = AllocateLightingUniformSlot();
}

void IRenderable::SetMaterial(sptr<Material*> newMaterial) { material = std::move(newMaterial); }

IRenderable::~IRenderable() {
  if (renderKind != Sprite2D && sceneIndex != -1 && scene != nullptr && !scene->destroying) {
    auto& list = scene->renderables;
    if (static_cast<size_t>(sceneIndex) < list.size()) {
      list.erase(list.begin() + sceneIndex);
      for (size_t p = static_cast<size_t>(sceneIndex); p < list.size(); ++p)
        list[p]->sceneIndex = static_cast<int32_t>(p);
    }
  }
  if (lightingSet != VK_NULL_HANDLE) {
    QueueDescriptorSetFree(&lightingSet, 1);
    lightingSet = VK_NULL_HANDLE;
  }
  if (lightingSlot != -1) FreeLightingUniformSlot(lightingSlot);
  material = nullptr;
  mesh = nullptr;
}

} // namespace zel
