// The two command pools (render and transfer, both on the graphics family),
// their long-lived command buffers, and one-shot command buffers for rare
// work outside the frame (they idle the queue).
#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>

namespace zel {
struct Window;

bool CreateCommandPools(Window* window);
bool CreateCommandBuffers();
void BeginCommandBuffer(VkCommandBuffer commands);
void EndCommandBuffer(VkCommandBuffer commands);
VkCommandBuffer BeginOneShotCommands(bool fromRenderPool = false);
void EndOneShotCommands(VkCommandBuffer commands, const VkSemaphore* waitSemaphores = nullptr, uint32_t waitCount = 0,
                        const VkSemaphore* signalSemaphores = nullptr, uint32_t signalCount = 0,
                        VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT);
} // namespace zel
