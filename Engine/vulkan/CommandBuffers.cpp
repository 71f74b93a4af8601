// Command pools and command buffers (see CommandBuffers.h).
#include "Engine/vulkan/CommandBuffers.h"

#include "Engine/core/Log.h"
#include "Engine/vulkan/detail/Messages.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/VulkanInit.h"

#include <vector>

namespace zel {

bool CreateCommandPools(Window* window) {
  const QueueFamilyIndices families = VulkanInit::FindQueueFamilies(vkContext.physicalDevice, window);
  VkCommandPoolCreateInfo info{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
  info.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
  info.queueFamilyIndex = families.graphicsFamily.value_or(0);
  for (VkCommandPool* pool : {&vkContext.renderPool, &vkContext.transferPool}) {
    if (vkCreateCommandPool(vkContext.device, &info, nullptr, pool) != VK_SUCCESS) {
      *pool = VK_NULL_HANDLE;
      PrintError(messages::vulkan::commandPoolFailed);
      return false;
    }
  }
  return true;
}

namespace {
VkCommandBuffer AllocatePrimary(VkCommandPool pool) {
  VkCommandBufferAllocateInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
  info.commandPool = pool;
  info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  info.commandBufferCount = 1;
  VkCommandBuffer commands = VK_NULL_HANDLE;
  if (!pool || vkAllocateCommandBuffers(vkContext.device, &info, &commands) != VK_SUCCESS) return VK_NULL_HANDLE;
  return commands;
}
} // namespace

bool CreateCommandBuffers() {
  for (auto [pool, out] : {std::pair{vkContext.renderPool, &vkContext.renderCommandBuffer},
                           std::pair{vkContext.transferPool, &vkContext.transferCommandBuffer}}) {
    *out = AllocatePrimary(pool);
    if (!*out) {
      PrintError(messages::vulkan::commandBufferFailed);
      return false;
    }
  }
  return true;
}

void BeginCommandBuffer(VkCommandBuffer commands) {
  VkCommandBufferBeginInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
  if (!commands || vkBeginCommandBuffer(commands, &info) != VK_SUCCESS) PrintError(messages::vulkan::beginFailed);
}

void EndCommandBuffer(VkCommandBuffer commands) {
  if (!commands || vkEndCommandBuffer(commands) != VK_SUCCESS) PrintError(messages::vulkan::endFailed);
}

VkCommandBuffer BeginOneShotCommands(bool fromRenderPool) {
  VkCommandBuffer commands = AllocatePrimary(fromRenderPool ? vkContext.renderPool : vkContext.transferPool);
  VkCommandBufferBeginInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
  info.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  if (commands) vkBeginCommandBuffer(commands, &info);
  return commands;
}

void EndOneShotCommands(VkCommandBuffer commands, const VkSemaphore* waitSemaphores, uint32_t waitCount,
                        const VkSemaphore* signalSemaphores, uint32_t signalCount, VkPipelineStageFlags waitStage) {
  if (!commands) return;
  vkEndCommandBuffer(commands);
  const std::vector<VkPipelineStageFlags> stages(waitCount, waitStage);
  VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
  submit.waitSemaphoreCount = waitCount;
  submit.pWaitSemaphores = waitSemaphores;
  submit.pWaitDstStageMask = stages.data();
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &commands;
  submit.signalSemaphoreCount = signalCount;
  submit.pSignalSemaphores = signalSemaphores;
  vkQueueSubmit(vkContext.graphicsQueue, 1, &submit, VK_NULL_HANDLE);
  vkQueueWaitIdle(vkContext.graphicsQueue);
  // One-shot buffers always go back to the transfer pool (every caller takes them from there).
  vkFreeCommandBuffers(vkContext.device, vkContext.transferPool, 1, &commands);
}

} // namespace zel
