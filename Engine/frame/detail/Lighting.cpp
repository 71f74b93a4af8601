// Light assignment per draw and the GPU copies into the lighting slots (see Lighting.h).
#include "Engine/frame/detail/Lighting.h"

#include "Engine/core/Log.h"
#include "Engine/render/Renderable.h"
#include "Engine/scene/Light.h"
#include "Engine/scene/Scene.h"
#include "Engine/vulkan/PipelineFrameData.h"
#include "Engine/frame/detail/Messages.h"
#include "Engine/vulkan/UniformSlotPool.h"

#include <cstring>
#include <string>

namespace zel {

void AddLightCandidate(DrawRecord& d, Light* light, float distance) {
  if (d.lightCount < maxLightsPerDraw) {
    d.lights[d.lightCount++] = {light, distance};
    return;
  }
  int farthest = -1;
  for (int k = 0; k < maxLightsPerDraw; ++k) {
    const float entry = d.lights[k].distance;
    if (entry > distance && entry > 0 && (farthest < 0 || entry > d.lights[farthest].distance)) farthest = k;
  }
  if (farthest >= 0) d.lights[farthest] = {light, distance};
}

void AssignLightsToDraw(DrawRecord& d, Scene& scene, const Vector3& centre, float radius, uint64_t layers) {
  d.lightCount = 0;
  // Directional lights first, capped like every other light.
  for (const auto& handle : scene.lights) {
    Light* light = handle.Get();
    if (light == nullptr || light->type != Light::directional) continue;
    if (d.lightCount >= maxLightsPerDraw) break;
    if ((light->layerMask & layers) == 0) continue;
    d.lights[d.lightCount++] = {light, 0.0f};
  }
  if (!scene.lightMapEnabled) return;
  for (const auto& candidate : scene.lightMap.FindInRadiusCoupledWithDistance(centre, radius)) {
    Light* light = candidate.item;
    if (light == nullptr || (light->layerMask & layers) == 0) continue;
    AddLightCandidate(d, light, candidate.distance);
  }
}

namespace {
void Barrier(VkCommandBuffer commands, VkPipelineStageFlags src, VkAccessFlags srcAccess, VkPipelineStageFlags dst,
             VkAccessFlags dstAccess) {
  VkMemoryBarrier barrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER, nullptr, srcAccess, dstAccess};
  vkCmdPipelineBarrier(commands, src, dst, 0, 1, &barrier, 0, nullptr, 0, nullptr);
}

constexpr VkPipelineStageFlags shaderStages = VK_PIPELINE_STAGE_VERTEX_SHADER_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;

// The draw's lighting slot when it has one with a buffer, that buffer and
// the light count the slot holds; null otherwise.
UniformSlot* SlotOf(const IRenderable* r, VkBuffer& buffer, uint32_t& count) {
  if (r == nullptr || r->lightingSlot < 0) return nullptr;
  UniformSlot* slot = GetLightingUniformSlot(r->lightingSlot);
  buffer = slot->buffer.GetRecord() ? slot->buffer.GetRecord()->buffer : VK_NULL_HANDLE;
  if (buffer == VK_NULL_HANDLE) return nullptr;
  std::memcpy(&count, slot->cpuCopy, sizeof(count));
  return slot;
}

// Records the copies of one draw; true when anything was recorded.
bool UploadOne(VkCommandBuffer commands, DrawRecord& d, bool& barrierDone) {
  auto* r = static_cast<IRenderable*>(d.renderable);
  const uint8_t n = d.lightCount;
  d.lightCount = 0;
  if (r == nullptr || r->lightingSlot < 0) return false;
  if (n > maxLightsPerDraw)
    FatalError(std::string(messages::frame::tooManyLightsStart) + std::to_string(n) +
               messages::frame::tooManyLightsMiddle + std::to_string(maxLightsPerDraw) + messages::frame::tooManyLightsEnd);
  VkBuffer dst = VK_NULL_HANDLE;
  uint32_t count = 0;
  UniformSlot* slot = SlotOf(r, dst, count);
  if (slot == nullptr) return false;
  const bool countChanged = count != n;
  if (!countChanged && n == 0) return false;
  if (!barrierDone) {
    // Earlier passes of this command buffer may still read the slots.
    Barrier(commands, shaderStages, 0, VK_PIPELINE_STAGE_TRANSFER_BIT, 0);
    barrierDone = true;
  }
  if (countChanged) {
    const uint32_t value = n;
    std::memcpy(slot->cpuCopy, &value, sizeof(value));
    VkBuffer table = frameData.lightCountTable.GetRecord()->buffer;
    const VkBufferCopy region{4u * n, 0, 4};
    vkCmdCopyBuffer(commands, table, dst, 1, &region);
  }
  for (uint32_t k = 0; k < n; ++k) {
    const vk::BufferRecord* source = d.lights[k].light->buffer.GetRecord();
    if (source == nullptr || source->buffer == VK_NULL_HANDLE) continue;
    const VkBufferCopy region{0, 16 + 64ull * k, 64};
    vkCmdCopyBuffer(commands, source->buffer, dst, 1, &region);
  }
  return true;
}
} // namespace

void UploadDrawLights(VkCommandBuffer commands, std::vector<DrawRecord>& opaque, std::vector<DrawRecord>& transparent) {
  bool barrierDone = false;
  bool copied = false;
  for (auto* list : {&opaque, &transparent})
    for (DrawRecord& d : *list) copied = UploadOne(commands, d, barrierDone) || copied;
  if (copied) Barrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT, shaderStages,
                      VK_ACCESS_UNIFORM_READ_BIT);
}

bool DrawLightsPending(const std::vector<DrawRecord>& opaque, const std::vector<DrawRecord>& transparent) {
  for (const auto* list : {&opaque, &transparent})
    for (const DrawRecord& d : *list) {
      VkBuffer buffer = VK_NULL_HANDLE;
      uint32_t count = 0;
      if (SlotOf(static_cast<const IRenderable*>(d.renderable), buffer, count) != nullptr &&
          (count != d.lightCount || d.lightCount != 0))
        return true;
    }
  return false;
}

} // namespace zel
