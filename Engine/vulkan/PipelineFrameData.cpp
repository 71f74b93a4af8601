// Frame uniform data and statistics.
#include "Engine/vulkan/PipelineFrameData.h"

#include "Engine/core/Time.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "Engine/vulkan/VulkanContext.h"

#include <numeric>

namespace zel {

// Bound to a heap object that is never deleted, so no destructor runs on these buffers at exit;
// VkRender_Shutdown and MiscBuffer_Shutdown free them explicitly instead.
FrameData& frameData = *new FrameData;

namespace {
// File-local, so other code reaches the statistics only through the pointer GetRenderStats
// returns.
RenderStats renderStats;
}

RenderStats* GetRenderStats() { return &renderStats; }

void CreateMiscUniformBuffer() {
  frameData.miscBuffer = vk::Buffer();
  // Sized for exactly one MiscUniformData, so the range written by WriteMiscDescriptor covers the
  // whole 16-byte block.
  Graphics::CreateBuffer(sizeof(MiscUniformData), frameData.miscBuffer, BufferType::UniformHost);
}

void UpdateMiscBuffer() {
  frameData.misc.time = shaderTime; // the application time, wrapped above 65536
  frameData.misc.unused = 0.0f;
  // Without a main window builtSize keeps its previous value and is uploaded unchanged.
  if (vkContext.mainWindow) frameData.misc.builtSize = vkContext.mainWindow->swapchainSize;
  Graphics::BufferData(frameData.miscBuffer, 0, sizeof(MiscUniformData), &frameData.misc);
}

// Returns without writing when either module is missing, neither stage reflects ZEL_MISC, the slot
// lies beyond the allocated sets or its set is null, or the misc buffer has no record yet.
// Descriptor sets must therefore be allocated and CreateMiscUniformBuffer called before this does
// anything.
void Pipeline::WriteMiscDescriptor() {
  if (!vertexModule || !fragmentModule) return;
  const ShaderReflection::Buffer* entry = vertexModule->reflection.Reserved(vertexModule->reflection.misc);
  if (!entry) entry = fragmentModule->reflection.Reserved(fragmentModule->reflection.misc);
  const uint8_t slot = MiscBinding().setSlot;
  if (!entry || slot >= descriptorSets.size() || descriptorSets[slot] == VK_NULL_HANDLE) return;
  const vk::BufferRecord* record = frameData.miscBuffer.GetRecord();
  if (!record || record->buffer == VK_NULL_HANDLE) return;

  // The buffer info and write live in frameData so pBufferInfo stays valid through
  // vkUpdateDescriptorSets; every caller shares this one template.
  frameData.writeBufferInfo = {record->buffer, 0, record->size};
  VkWriteDescriptorSet& write = frameData.writeTemplate;
  write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
  write.dstSet = descriptorSets[slot];
  write.dstBinding = entry->binding;
  write.descriptorCount = 1;
  write.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
  write.pBufferInfo = &frameData.writeBufferInfo;
  vkUpdateDescriptorSets(vkContext.device, 1, &write, 0, nullptr);
}

void BindMiscBufferToPipelines() {
  // A pipeline whose sets are not yet allocated is skipped by WriteMiscDescriptor, so this must
  // run again after new pipelines allocate theirs.
  for (Pipeline* pipeline : pipelineList) pipeline->WriteMiscDescriptor();
}

} // namespace zel

using namespace zel;

void VkRender_Init() {
  // Colour first and depth second; these indices are the clear order every render pass receives.
  frameData.clearValues.clear();
  frameData.clearValues.reserve(2);
  VkClearValue colour{};
  colour.color = {{0.2f, 0.1f, 0.6f, 1.0f}};
  VkClearValue depth{};
  depth.depthStencil = {1.0f, 0};
  frameData.clearValues.push_back(colour);
  frameData.clearValues.push_back(depth);

  frameData.writeTemplate = {};
  frameData.writeTemplate.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
  frameData.writeBufferInfo.offset = 0;

  // Example: an alignment of 256 gives a stride of (144 + 255) / 256 * 256 = 256 and a buffer of
  // 256 * 33 = 8448 bytes; an alignment of 64 gives 192 and 6336.
  const auto alignment = static_cast<uint32_t>(vkContext.deviceProperties.limits.minUniformBufferOffsetAlignment);
  frameData.camera = CameraBufferLayoutFor(alignment);
  frameData.cameraBuffer = vk::Buffer();
  Graphics::CreateBuffer(frameData.camera.size, frameData.cameraBuffer, BufferType::UniformHost);
  frameData.cameraData.assign(frameData.camera.size, 0);

  // iota makes entry i hold i, so the 65 entries of 4 bytes (260 bytes) hold the counts 0 to 64,
  // and any count can be copied from offset count * 4.
  std::vector<uint32_t> counts(lightCountTableEntries);
  std::iota(counts.begin(), counts.end(), 0u);
  frameData.lightCountTable = vk::Buffer();
  const auto tableSize = static_cast<uint32_t>(counts.size() * sizeof(uint32_t));
  Graphics::CreateBuffer(tableSize, frameData.lightCountTable, BufferType::UniformCopySrc);
  Graphics::BufferData(frameData.lightCountTable, 0, tableSize, counts.data());
}

void VkRender_Shutdown() {
  // Each buffer is freed only if it was created; the misc buffer is left to MiscBuffer_Shutdown.
  if (frameData.cameraBuffer != nullptr) Graphics::FreeBuffer(frameData.cameraBuffer);
  frameData.cameraData.clear();
  frameData.cameraData.shrink_to_fit();
  if (frameData.lightCountTable != nullptr) Graphics::FreeBuffer(frameData.lightCountTable);
}

void MiscBuffer_Shutdown() {
  if (frameData.miscBuffer != nullptr) Graphics::FreeBuffer(frameData.miscBuffer);
}
