// Graphics bring-up and the teardown of the device-level objects (see Graphics.h).
#include "Engine/vulkan/Graphics.h"

#include "Engine/core/Log.h"
#include "Engine/vulkan/detail/Messages.h"
#include "Engine/vulkan/RenderPass.h"
#include "Engine/vulkan/shader/ShaderLibrary.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/VulkanInit.h"

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

namespace zel {

namespace VulkanInit {
namespace {
// Shows the report box for the failed step, with the init-error prefix before the step's name, and
// gives false, so each step in InitWindow can fail in one statement.
bool Fail(const char* step) {
  Debug::ShowErrorReport(std::string(messages::vulkan::initErrorPrefix) + step, messages::vulkan::reportCaption);
  return false;
}
} // namespace

// The first window (vulkanUp false) also builds the instance, the physical and logical device and
// the descriptor pool. Later windows reuse those and build only their surface, swapchain, views,
// sync objects and depth buffer. A failed CreateInstance returns false without a report box.
bool InitWindow(Window* window, bool vulkanUp) {
  if (!vulkanUp && !CreateInstance()) return false;
  if (!CreateSurface(window)) return Fail(messages::vulkan::stepSurface);
  if (!vulkanUp && !PickPhysicalDevice(window)) return Fail(messages::vulkan::stepDevice);
  if (!vulkanUp && !CreateLogicalDevice(window)) return Fail(messages::vulkan::stepLogicalDevice);
  if (!CreateSwapchain(window, vulkanUp, window->swapchain)) return Fail(messages::vulkan::stepSwapchain);
  if (!CreateImageViews(window)) return Fail(messages::vulkan::stepImageViews);
  if (!CreateSyncObjects(window, !vulkanUp)) return Fail(messages::vulkan::stepSync);
  if (!vulkanUp && !CreateDescriptorPool(vkContext.descriptorsPerType, vkContext.maxDescriptorSets))
    return Fail(messages::vulkan::stepDescriptorPool);
  if (!CreateDepthBuffer(window)) return Fail(messages::vulkan::stepDepth);
  // Device properties are read again after every window. GpuAllocator::Init takes its alignment
  // and range limits from them, so at least one window must be initialised before it.
  vkGetPhysicalDeviceProperties(vkContext.physicalDevice, &vkContext.deviceProperties);
  return true;
}
} // namespace VulkanInit

// The device handle is copied once. The callback skips a null device or a null module.
void ShaderModules_Shutdown() {
  VkDevice device = vkContext.device;
  ClearShaderModules([device](VkShaderModule module) {
    if (device && module) vkDestroyShaderModule(device, module, nullptr);
  });
}

void CreateWindowRenderPasses() {
  // (colour load, depth load, depth-only first subpass), twice over; 1 = clear.
  constexpr int table[4][3] = {{1, 1, 0}, {0, 1, 0}, {1, 0, 1}, {0, 0, 1}};
  // Eight passes come from four rows: i % 4 gives slots 0–3 and 4–7 the same settings. For
  // example, slot 6 uses row {1, 0, 1}: colour cleared, depth loaded, depth-only first subpass.
  for (int i = 0; i < 8; ++i) {
    const int* row = table[i % 4];
    CreateRenderPass(&vkContext.windowRenderPasses[i], row[0], row[1], row[2] != 0, false);
  }
}

} // namespace zel

using namespace zel;

void Graphics_Init() {
  vkContext.platformCode = 3;
  // Graphics_Shutdown frees the render command buffer through this pointer, so it must point at
  // the slot that holds it.
  vkContext.currentCommandBuffer = &vkContext.renderCommandBuffer;
}

void Graphics_Shutdown() {
  VkDevice device = vkContext.device;
  // Device children are destroyed only when instance creation set graphicsApi to 0 and a device
  // exists. Every handle is nulled after its destroy, so a second call destroys nothing. Command
  // buffers go before their pools, and the messenger and device before the instance.
  if (vkContext.graphicsApi == 0 && device) {
    for (int i : {0, 1, 3, 2, 4, 5, 7, 6}) {
      if (vkContext.windowRenderPasses[i]) vkDestroyRenderPass(device, vkContext.windowRenderPasses[i], nullptr);
      vkContext.windowRenderPasses[i] = VK_NULL_HANDLE;
    }
    if (vkContext.transferCommandBuffer)
      vkFreeCommandBuffers(device, vkContext.transferPool, 1, &vkContext.transferCommandBuffer);
    if (vkContext.currentCommandBuffer && *vkContext.currentCommandBuffer)
      vkFreeCommandBuffers(device, vkContext.renderPool, 1, vkContext.currentCommandBuffer);
    vkContext.transferCommandBuffer = VK_NULL_HANDLE;
    vkContext.renderCommandBuffer = VK_NULL_HANDLE;
    if (vkContext.transferPool) vkDestroyCommandPool(device, vkContext.transferPool, nullptr);
    if (vkContext.renderPool) vkDestroyCommandPool(device, vkContext.renderPool, nullptr);
    vkContext.transferPool = vkContext.renderPool = VK_NULL_HANDLE;
    if (vkContext.descriptorPool) vkDestroyDescriptorPool(device, vkContext.descriptorPool, nullptr);
    vkContext.descriptorPool = VK_NULL_HANDLE;
  }
  if (vkContext.instance && vkContext.debugMessenger)
    VulkanInit::DestroyDebugUtilsMessenger(vkContext.instance, vkContext.debugMessenger, nullptr);
  vkContext.debugMessenger = VK_NULL_HANDLE;
  if (device) vkDestroyDevice(device, nullptr);
  vkContext.device = VK_NULL_HANDLE;
  if (vkContext.instance) vkDestroyInstance(vkContext.instance, nullptr);
  vkContext.instance = VK_NULL_HANDLE;
}
