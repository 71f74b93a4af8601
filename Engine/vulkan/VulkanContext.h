// The graphics module's process-wide state: instance, devices, queues,
// dynamic-state entry points, descriptor pool, the window list and fence
// list, the swapchain settings and rebuild queue, the transfer objects, the
// command objects and the shutdown flags. One instance, `zel::vkContext`,
// used on the main thread only.
#pragma once

#include "Engine/vulkan/Window.h"

#include <vulkan/vulkan.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace zel {

struct VulkanContext {
  // 0 = Vulkan 1.1 (the only value ever set), 1 = OpenGL 4.3.
  uint8_t graphicsApi = 0;
  // 3 on every platform this system runs on; 1 would convert sizes by the content scale.
  uint8_t platformCode = 0;

  VkInstance instance = VK_NULL_HANDLE;
  VkDebugUtilsMessengerEXT debugMessenger = VK_NULL_HANDLE;

  VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
  VkPhysicalDeviceProperties deviceProperties{};
  VkDevice device = VK_NULL_HANDLE;
  VkQueue graphicsQueue = VK_NULL_HANDLE;
  VkQueue presentQueue = VK_NULL_HANDLE;

  // Extended-dynamic-state commands used by the draw recording.
  PFN_vkCmdSetDepthWriteEnableEXT cmdSetDepthWriteEnable = nullptr;
  PFN_vkCmdSetDepthCompareOpEXT cmdSetDepthCompareOp = nullptr;
  PFN_vkCmdSetCullModeEXT cmdSetCullMode = nullptr;
  PFN_vkCmdSetFrontFaceEXT cmdSetFrontFace = nullptr;
  PFN_vkCmdSetStencilTestEnableEXT cmdSetStencilTestEnable = nullptr;
  PFN_vkCmdSetStencilOpEXT cmdSetStencilOp = nullptr;
  PFN_vkCmdSetStencilWriteMask cmdSetStencilWriteMask = nullptr;
  PFN_vkCmdSetStencilCompareMask cmdSetStencilCompareMask = nullptr;
  PFN_vkCmdSetStencilReference cmdSetStencilReference = nullptr;

  VkDescriptorPool descriptorPool = VK_NULL_HANDLE;
  uint32_t descriptorsPerType = 1000000;
  uint32_t maxDescriptorSets = 1000000;

  // Windows, in creation order; the list owns the records.
  std::vector<Window*> windows;
  Window* mainWindow = nullptr;
  int32_t windowCount = 0;
  std::vector<VkFence> fenceList;
  int32_t nextWindowId = 0;
  bool vulkanUp = false;

  // Window render passes (clear/load colour x clear/load depth, twice).
  VkRenderPass windowRenderPasses[8]{};

  // Swapchain state.
  uint32_t swapchainImageCount = 0;
  int32_t currentPresentMode = VK_PRESENT_MODE_FIFO_KHR;
  VkFence transferFence = VK_NULL_HANDLE;
  VkSemaphore transferSemaphore = VK_NULL_HANDLE;

  // Render settings and the rebuild queue.
  std::vector<SwapchainRebuildRequest> rebuildQueue;
  bool vsync = true;
  bool faceCullOverrideEnabled = false;
  int32_t faceCullOverrideMode = 0;

  // Command objects (created once, after the main window).
  VkCommandPool renderPool = VK_NULL_HANDLE;
  VkCommandPool transferPool = VK_NULL_HANDLE;
  VkCommandBuffer renderCommandBuffer = VK_NULL_HANDLE;
  VkCommandBuffer transferCommandBuffer = VK_NULL_HANDLE;
  VkCommandBuffer* currentCommandBuffer = nullptr;

  bool shuttingDown = false;
  bool applicationClosed = false;
};

extern VulkanContext vkContext;

} // namespace zel
