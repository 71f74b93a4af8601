// zel::IRenderable: scene list, lighting slot and set, material binding.
#include "Engine/render/Renderable.h"

#include "Engine/core/Zel.h"
#include "Engine/render/Material.h"
#include "Engine/scene/Scene.h"
#include "Engine/vulkan/DeferredDescriptor.h"
#include "Engine/vulkan/Pipeline.h"
#include "Engine/vulkan/UniformSlotPool.h"

namespace zel {

namespace {
// Implements the stencil presets, a renderable's place in its scene's list, material binding and
// teardown. Setup appends kinds 0 and 1 to scene->renderables and stores the position as
// sceneIndex; the destructor erases that position and renumbers later entries, so each index stays
// equal to its position. A lighting uniform slot is taken at Setup, or in SetMaterial if lighting
// was off at Setup, and is freed on destruction. SetMaterial replaces the lighting descriptor set
// and queues a deferred write pointing it at the slot's uniform buffer.
constexpr int32_t compareEqual = 2;
constexpr int32_t stencilKeep = 0;
constexpr int32_t stencilReplace = 2;
} // namespace

// Reference 255 is written through writeMask wherever (255 & compareMask) equals (stencil &
// compareMask). With compareMask 0 both sides are 0, so the test always passes. With writeMask 1,
// bit 0 is set.
void RenderState::StencilWrite(int compareMask, int writeMask, bool setOrder, float order) {
  stencilTestEnabled = true;
  stencilCompareOp = compareEqual;
  stencilCompareMask = static_cast<uint8_t>(compareMask);
  stencilPassOp = stencilReplace;
  stencilFailOp = stencilKeep;
  stencilDepthFailOp = stencilKeep;
  stencilReference = 255;
  stencilWriteMask = static_cast<uint8_t>(writeMask);
  // The owner is set by IRenderable's constructor; a RenderState with no owner only gets the
  // stencil values.
  if (setOrder && owner != nullptr) owner->sortOrder = order;
}

void RenderState::StencilTest(int reference) {
  stencilTestEnabled = true;
  stencilCompareOp = compareEqual;
  // Narrowed to 8 bits, so 256 tests against 0; the full compare mask and a zero write mask make
  // it test only.
  stencilReference = static_cast<uint8_t>(reference);
  stencilCompareMask = 255;
  stencilWriteMask = 0;
  stencilPassOp = stencilKeep;
  stencilFailOp = stencilKeep;
  stencilDepthFailOp = stencilKeep;
}

void IRenderable::Setup(Transform* renderTransform, uint8_t kind) {
  transform = renderTransform;
  renderKind = kind;
  // Sprites never enter the scene list, and with no scene nothing is added and sceneIndex stays
  // -1.
  if (kind != Sprite2D && scene != nullptr) {
    // The size before the push is the new entry's position.
    sceneIndex = static_cast<int32_t>(scene->renderables.size());
    scene->renderables.push_back(this);
  }
  if (Zel::IsLightingEnabled()) lightingSlot = AllocateLightingUniformSlot();
}

void IRenderable::SetMaterial(sptr<Material*> newMaterial) {
  // A null handle falls back to the error material, which GetMaterial then hides from callers.
  material = newMaterial != nullptr ? std::move(newMaterial) : materialDefaults.errorMaterial;
  Pipeline* pipeline = material != nullptr ? material->GetPipeline() : nullptr;
  if (transform != nullptr && pipeline != nullptr) transform->BindMaterial(pipeline);
  // The old set is queued for freeing even when the new material has no lighting binding, leaving
  // the renderable with no set.
  if (lightingSet != VK_NULL_HANDLE) {
    QueueDescriptorSetFree(&lightingSet, 1);
    lightingSet = VK_NULL_HANDLE;
  }
  if (!Zel::IsLightingEnabled() || pipeline == nullptr) return;
  const Pipeline::ReservedBinding& lighting = pipeline->LightingBinding();
  // A pipeline whose lighting binding names a set beyond its layouts gets no lighting set.
  if (lighting.setSlot >= pipeline->setLayouts.size()) return;
  // Set up while lighting was off: the slot is taken now.
  if (lightingSlot == -1) lightingSlot = AllocateLightingUniformSlot();
  lightingSet = AllocateDescriptorSet(pipeline->setLayouts[lighting.setSlot]);
  // If allocation fails the set stays null and no write is queued.
  if (lightingSet == VK_NULL_HANDLE) return;
  const vk::Buffer& buffer = GetLightingUniformSlot(lightingSlot)->buffer;
  const VkDescriptorBufferInfo info{VK_NULL_HANDLE, 0, buffer.GetSize()}; // buffer resolved at the flush
  DeferredDescriptorWrite request;
  request.write.dstSet = lightingSet;
  request.write.dstBinding = lighting.binding;
  request.write.descriptorCount = 1;
  request.write.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
  request.write.pBufferInfo = &info; // copied by the queue
  // SetBuffer supplies the buffer left null in info above.
  request.SetBuffer(buffer);
  request.Queue();
}

sptr<Material*> IRenderable::GetMaterial() const {
  // Compared by handle, so only the shared error material instance reads as empty.
  if (material == materialDefaults.errorMaterial) return {};
  return material;
}

// Unlike SetMaterial, nothing is bound and no lighting set is made here; OnAttach binds the
// pipeline later.
void BaseRenderer::Init(sptr<Mesh*> newMesh, sptr<Material*> newMaterial) {
  scene = Zel::GetBoundScene();
  IRenderable::enabled = true;
  mesh = std::move(newMesh);
  material = newMaterial != nullptr ? std::move(newMaterial) : materialDefaults.errorMaterial;
}

IRenderable::~IRenderable() {
  // Skipped for sprites, never-listed renderables (index -1), a null scene, or a scene being
  // destroyed.
  if (renderKind != Sprite2D && sceneIndex != -1 && scene != nullptr && !scene->destroying) {
    auto& list = scene->renderables;
    if (static_cast<size_t>(sceneIndex) < list.size()) {
      list.erase(list.begin() + sceneIndex);
      // Example: destroying A from [A, B, C] leaves [B, C], and B and C are renumbered to 0 and 1.
      for (size_t p = static_cast<size_t>(sceneIndex); p < list.size(); ++p)
        list[p]->sceneIndex = static_cast<int32_t>(p);
    }
  }
  if (lightingSet != VK_NULL_HANDLE) {
    QueueDescriptorSetFree(&lightingSet, 1);
    lightingSet = VK_NULL_HANDLE;
  }
  // The slot taken in Setup or SetMaterial goes back to the pool.
  if (lightingSlot != -1) FreeLightingUniformSlot(lightingSlot);
  material = nullptr;
  mesh = nullptr;
}

} // namespace zel
