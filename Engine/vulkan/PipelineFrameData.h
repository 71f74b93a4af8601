// Per-frame data the renderer reads from engine-owned GPU buffers: the
// ZEL_MISC frame record and its binding into every pipeline, the camera
// uniform buffer behind ZEL_CAMERA with its block stride, the light-count
// table, the clear values, the shared descriptor-write template, and the
// frame statistics. Main thread only.
//
// The camera buffer holds 33 blocks of one stride (two per render camera for
// up to 16 cameras, and the blit camera's block in the last one), so no two
// blocks share bytes. The light-count table holds 0..64, so a full light
// list's count can be copied from it too.
#pragma once

#include "Engine/core/Vector.h"
#include "Engine/vulkan/Buffer.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

namespace zel {

// Frame statistics: zeroed by render preparation, counted by draw recording.
struct RenderStats {
  uint64_t drawCalls = 0;
  uint64_t vertices = 0;
  uint64_t indexBufferBinds = 0;
  float renderTime = 0.0f; // milliseconds, written by the frame loop after the present
};
RenderStats* GetRenderStats();

// The ZEL_MISC block (16 bytes).
struct MiscUniformData {
  float time = 0.0f;
  float unused = 0.0f; // nothing writes it
  Vector2 builtSize;   // the main window's size at its last swapchain build
};
static_assert(sizeof(MiscUniformData) == 16, "ZEL_MISC is 16 bytes");

// Block size of ZEL_CAMERA and the number of blocks the camera buffer holds.
inline constexpr uint32_t cameraBlockSize = 144;
inline constexpr uint32_t cameraBlockCount = 33;
inline constexpr uint32_t lightCountTableEntries = 65;

// Stride and size of the camera buffer for a minUniformBufferOffsetAlignment.
struct CameraBufferLayout {
  uint32_t stride = 0; // the block stride T
  uint32_t size = 0;   // cameraBlockCount blocks of that stride; the blit block starts at size - stride
};
constexpr CameraBufferLayout CameraBufferLayoutFor(uint32_t alignment) {
  if (alignment == 0) alignment = 1;
  const uint32_t stride = (cameraBlockSize + alignment - 1) / alignment * alignment;
  return {stride, stride * cameraBlockCount};
}

// Module state the per-frame renderer reads. It lives for the whole process
// and is never destroyed: a buffer handle released during static destruction
// would report itself after the log is gone.
struct FrameData {
  std::vector<VkClearValue> clearValues;
  VkWriteDescriptorSet writeTemplate{};
  VkDescriptorBufferInfo writeBufferInfo{};
  vk::Buffer cameraBuffer;
  std::vector<uint8_t> cameraData; // CPU copy, uploaded whole once per frame
  CameraBufferLayout camera;
  uint32_t currentCameraOffset = 0;
  vk::Buffer lightCountTable;
  vk::Buffer miscBuffer;
  MiscUniformData misc;
};
extern FrameData& frameData;

void CreateMiscUniformBuffer();
// Fills the ZEL_MISC record from the frame loop's time and the main window, and uploads it.
void UpdateMiscBuffer();
// Points the ZEL_MISC binding of every registered pipeline at the misc buffer.
void BindMiscBufferToPipelines();

} // namespace zel

// Start-up step "VkRender_Init" and the shutdowns of its objects and of the misc buffer.
void VkRender_Init();
void VkRender_Shutdown();
void MiscBuffer_Shutdown();
