// An engine device of a test's own on lavapipe, without a window: an
// instance with the validation layer and a messenger that collects its
// warnings and errors, the one physical device, a logical device with the
// features and extended dynamic state the engine enables, the graphics queue, the transfer pool,
// command buffer, fence and semaphore, and the GPU memory pools. Also the GPU
// part of the per-frame flush, for tests that upload without rendering, and
// the read-back of an image level.
//
// Header only: include it from test programs linked with the engine (ENGINE).
// Known limits: one device per process at a time; fills and clears vkContext.
#pragma once

#include "Engine/platform/Platform.h"
#include "Engine/vulkan/Buffer.h"
#include "Engine/vulkan/CommandBuffers.h"
#include "Engine/vulkan/DeferredDescriptor.h"
#include "Engine/vulkan/DeferredDestruction.h"
#include "Engine/vulkan/Image.h"
#include "Engine/vulkan/Memory.h"
#include "Engine/vulkan/detail/MemoryDevice.h"
#include "Engine/vulkan/Staging.h"
#include "Engine/vulkan/VulkanContext.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zel::test {

// Validation warnings and errors seen since the last clear.
inline std::vector<std::string>& ValidationMessages() {
  static std::vector<std::string> messages;
  return messages;
}

namespace detail {
inline VKAPI_ATTR VkBool32 VKAPI_CALL OnValidation(VkDebugUtilsMessageSeverityFlagBitsEXT,
                                                   VkDebugUtilsMessageTypeFlagsEXT,
                                                   const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
  ValidationMessages().emplace_back(data->pMessage);
  return VK_FALSE;
}
} // namespace detail

// Brings everything up on the calling thread, which becomes the main thread.
// Use inside ASSERT_NO_FATAL_FAILURE.
inline void CreateVulkanTestDevice() {
  BecomeMainThread();
  VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
  app.apiVersion = VK_API_VERSION_1_1;
  const char* layers[] = {"VK_LAYER_KHRONOS_validation"};
  const char* extensions[] = {VK_EXT_DEBUG_UTILS_EXTENSION_NAME};
  VkDebugUtilsMessengerCreateInfoEXT messenger{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
  messenger.messageSeverity =
      VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
  messenger.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
  messenger.pfnUserCallback = detail::OnValidation;
  VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
  info.pNext = &messenger;
  info.pApplicationInfo = &app;
  info.enabledLayerCount = 1;
  info.ppEnabledLayerNames = layers;
  info.enabledExtensionCount = 1;
  info.ppEnabledExtensionNames = extensions;
  platform::KeepVulkanLibrariesLoaded(); // as the engine's instance does in sanitizer builds
  ASSERT_EQ(vkCreateInstance(&info, nullptr, &vkContext.instance), VK_SUCCESS);
  auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
      vkGetInstanceProcAddr(vkContext.instance, "vkCreateDebugUtilsMessengerEXT"));
  ASSERT_NE(create, nullptr);
  ASSERT_EQ(create(vkContext.instance, &messenger, nullptr, &vkContext.debugMessenger), VK_SUCCESS);

  uint32_t count = 1;
  vkEnumeratePhysicalDevices(vkContext.instance, &count, &vkContext.physicalDevice);
  ASSERT_EQ(count, 1u);
  vkGetPhysicalDeviceProperties(vkContext.physicalDevice, &vkContext.deviceProperties);
  // As the engine's device: anisotropic filtering and non-solid fill when there.
  VkPhysicalDeviceFeatures supported{};
  vkGetPhysicalDeviceFeatures(vkContext.physicalDevice, &supported);
  VkPhysicalDeviceFeatures enabled{};
  enabled.samplerAnisotropy = supported.samplerAnisotropy;
  enabled.fillModeNonSolid = supported.fillModeNonSolid;
  // The extended dynamic state the pipelines declare, when the device has it.
  uint32_t extensionCount = 0;
  vkEnumerateDeviceExtensionProperties(vkContext.physicalDevice, nullptr, &extensionCount, nullptr);
  std::vector<VkExtensionProperties> available(extensionCount);
  vkEnumerateDeviceExtensionProperties(vkContext.physicalDevice, nullptr, &extensionCount, available.data());
  bool dynamicStateAvailable = false;
  for (const VkExtensionProperties& e : available)
    if (std::string(e.extensionName) == VK_EXT_EXTENDED_DYNAMIC_STATE_EXTENSION_NAME) dynamicStateAvailable = true;
  VkPhysicalDeviceExtendedDynamicStateFeaturesEXT dynamicState{
      VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_EXTENDED_DYNAMIC_STATE_FEATURES_EXT};
  dynamicState.extendedDynamicState = VK_TRUE;
  const char* deviceExtensions[] = {VK_EXT_EXTENDED_DYNAMIC_STATE_EXTENSION_NAME};
  const float priority = 1.0f;
  VkDeviceQueueCreateInfo queue{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
  queue.queueCount = 1;
  queue.pQueuePriorities = &priority;
  VkDeviceCreateInfo device{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
  device.queueCreateInfoCount = 1;
  device.pQueueCreateInfos = &queue;
  device.pEnabledFeatures = &enabled;
  if (dynamicStateAvailable) {
    device.pNext = &dynamicState;
    device.enabledExtensionCount = 1;
    device.ppEnabledExtensionNames = deviceExtensions;
  }
  ASSERT_EQ(vkCreateDevice(vkContext.physicalDevice, &device, nullptr, &vkContext.device), VK_SUCCESS);
  vkGetDeviceQueue(vkContext.device, 0, 0, &vkContext.graphicsQueue);

  VkCommandPoolCreateInfo pool{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
  pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
  ASSERT_EQ(vkCreateCommandPool(vkContext.device, &pool, nullptr, &vkContext.transferPool), VK_SUCCESS);
  VkCommandBufferAllocateInfo commands{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
  commands.commandPool = vkContext.transferPool;
  commands.commandBufferCount = 1;
  ASSERT_EQ(vkAllocateCommandBuffers(vkContext.device, &commands, &vkContext.transferCommandBuffer), VK_SUCCESS);
  VkFenceCreateInfo fence{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
  fence.flags = VK_FENCE_CREATE_SIGNALED_BIT;
  ASSERT_EQ(vkCreateFence(vkContext.device, &fence, nullptr, &vkContext.transferFence), VK_SUCCESS);
  VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
  ASSERT_EQ(vkCreateSemaphore(vkContext.device, &semaphore, nullptr, &vkContext.transferSemaphore), VK_SUCCESS);
  GpuAllocator::Init();
}

// The GPU part of the per-frame flush, in its order; nothing is rendered, so
// the frame's transfer signal is consumed by an empty submission.
inline void RunGpuFlush() {
  MemoryDevice().WaitForFrames();
  FlushDescriptorQueues();
  MemoryDevice().BeginTransfer();
  FlushPendingBufferOps();
  Graphics::FlushDeferredDestruction();
  SubmitStaging(true, false, true);
  if (QueuedTextureUploadCount() > 0) ProcessTextureUploads();
  frameScratch.Rewind();
  ConsumeTransferSignal();
}

// One mip level of a sampled RGBA8 image, read through a host buffer of its
// own; the image is left as it was found (SHADER_READ_ONLY_OPTIMAL).
inline std::vector<uint8_t> ReadImageLevel(VkImage image, uint32_t level, uint32_t width, uint32_t height) {
  const VkDeviceSize size = VkDeviceSize{width} * height * 4;
  VkBufferCreateInfo bufferInfo{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
  bufferInfo.size = size;
  bufferInfo.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
  VkBuffer buffer = VK_NULL_HANDLE;
  vkCreateBuffer(vkContext.device, &bufferInfo, nullptr, &buffer);
  VkMemoryRequirements needs;
  vkGetBufferMemoryRequirements(vkContext.device, buffer, &needs);
  VkMemoryAllocateInfo allocation{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
  allocation.allocationSize = needs.size;
  allocation.memoryTypeIndex =
      FindMemoryType(needs.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
  VkDeviceMemory memory = VK_NULL_HANDLE;
  vkAllocateMemory(vkContext.device, &allocation, nullptr, &memory);
  vkBindBufferMemory(vkContext.device, buffer, memory, 0);

  VkCommandBuffer commands = BeginOneShotCommands();
  ImageBarrier(commands, image, level, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
               VK_ACCESS_SHADER_READ_BIT, VK_ACCESS_TRANSFER_READ_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
               VK_PIPELINE_STAGE_TRANSFER_BIT);
  VkBufferImageCopy copy{};
  copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, 0, 1};
  copy.imageExtent = {width, height, 1};
  vkCmdCopyImageToBuffer(commands, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, buffer, 1, &copy);
  ImageBarrier(commands, image, level, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
               VK_ACCESS_TRANSFER_READ_BIT, VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
               VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
  EndOneShotCommands(commands);

  std::vector<uint8_t> bytes(size);
  void* mapped = nullptr;
  vkMapMemory(vkContext.device, memory, 0, size, 0, &mapped);
  std::memcpy(bytes.data(), mapped, size);
  vkUnmapMemory(vkContext.device, memory);
  vkDestroyBuffer(vkContext.device, buffer, nullptr);
  vkFreeMemory(vkContext.device, memory, nullptr);
  return bytes;
}

// Flushes what is left and tears everything down; vkContext is cleared.
inline void DestroyVulkanTestDevice() {
  RunGpuFlush();
  vkDeviceWaitIdle(vkContext.device);
  Graphics::FlushDeferredDestruction();
  FlushPendingBufferOps();
  FlushDescriptorQueues();
  GpuAllocator::Shutdown(); // also the transfer fence and semaphore
  vkFreeCommandBuffers(vkContext.device, vkContext.transferPool, 1, &vkContext.transferCommandBuffer);
  vkDestroyCommandPool(vkContext.device, vkContext.transferPool, nullptr);
  vkDestroyDevice(vkContext.device, nullptr);
  auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
      vkGetInstanceProcAddr(vkContext.instance, "vkDestroyDebugUtilsMessengerEXT"));
  destroy(vkContext.instance, vkContext.debugMessenger, nullptr);
  vkDestroyInstance(vkContext.instance, nullptr);
  vkContext = VulkanContext{};
}

} // namespace zel::test
