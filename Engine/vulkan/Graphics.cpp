// Graphics bring-up and shutdown (see Graphics.h). Module shutdowns of
// subsystems that are not part of the engine yet are called from here as
// they join; their place in the order is marked.
#include "Engine/vulkan/Graphics.h"

#include "Engine/assets/Texture.h"
#include "Engine/core/Callbacks.h"
#include "Engine/core/Log.h"
#include "Engine/core/Task.h"
#include "Engine/debug/CommandConsole.h"
#include "Engine/debug/Debug.h"
#include "Engine/render/Blitting.h"
#include "Engine/render/Material.h"
#include "Engine/render/MeshDefaults.h"
#include "Engine/scene/FactoryHub.h"
#include "Engine/scene/Physics.h"
#include "Engine/scene/Scene.h"
#include "Engine/vulkan/Messages.h"
#include "Engine/vulkan/DeferredDescriptor.h"
#include "Engine/vulkan/DeferredDestruction.h"
#include "Engine/vulkan/Memory.h"
#include "Engine/vulkan/PipelineFrameData.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "Engine/vulkan/RenderPass.h"
#include "Engine/vulkan/UniformSlotPool.h"
#include "Engine/vulkan/shader/ShaderLibrary.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/VulkanInit.h"

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

namespace zel {

namespace VulkanInit {
namespace {
bool Fail(const char* step) {
  Debug::ShowErrorReport(std::string(vkmessages::initErrorPrefix) + step, vkmessages::reportCaption);
  return false;
}
} // namespace

bool InitWindow(Window* window, bool vulkanUp) {
  if (!vulkanUp && !CreateInstance()) return false;
  if (!CreateSurface(window)) return Fail(vkmessages::stepSurface);
  if (!vulkanUp && !PickPhysicalDevice(window)) return Fail(vkmessages::stepDevice);
  if (!vulkanUp && !CreateLogicalDevice(window)) return Fail(vkmessages::stepLogicalDevice);
  if (!CreateSwapchain(window, vulkanUp, window->swapchain)) return Fail(vkmessages::stepSwapchain);
  if (!CreateImageViews(window)) return Fail(vkmessages::stepImageViews);
  if (!CreateSyncObjects(window, !vulkanUp)) return Fail(vkmessages::stepSync);
  if (!vulkanUp && !CreateDescriptorPool(vkContext.descriptorsPerType, vkContext.maxDescriptorSets))
    return Fail(vkmessages::stepDescriptorPool);
  if (!CreateDepthBuffer(window)) return Fail(vkmessages::stepDepth);
  vkGetPhysicalDeviceProperties(vkContext.physicalDevice, &vkContext.deviceProperties);
  return true;
}
} // namespace VulkanInit

void ShaderModules_Shutdown() {
  VkDevice device = vkContext.device;
  ClearShaderModules([device](VkShaderModule module) {
    if (device && module) vkDestroyShaderModule(device, module, nullptr);
  });
}

void CreateWindowRenderPasses() {
  // (colour load, depth load, depth-only first subpass), twice over; 1 = clear.
  constexpr int table[4][3] = {{1, 1, 0}, {0, 1, 0}, {1, 0, 1}, {0, 0, 1}};
  for (int i = 0; i < 8; ++i) {
    const int* row = table[i % 4];
    CreateRenderPass(&vkContext.windowRenderPasses[i], row[0], row[1], row[2] != 0, false);
  }
}

} // namespace zel

using namespace zel;

void Graphics_Init() {
  vkContext.platformCode = 3;
  vkContext.currentCommandBuffer = &vkContext.renderCommandBuffer;
}

void Graphics_Shutdown() {
  vkContext.shuttingDown = true;
  if (callbacks::shutdown && !callbacks::splashScreenRunning) callbacks::shutdown();
  VkDevice device = vkContext.device;
  if (vkContext.graphicsApi != 1 && device) vkDeviceWaitIdle(device);
  if (vkContext.graphicsApi == 0) VkRender_Shutdown();
  // Writes still queued (materials made after the last frame, or with no
  // frame at all) name sets and views the shutdowns below destroy.
  DiscardDescriptorWrites();
  DestroyAllScenesAndCameras();
  while (!vkContext.windows.empty()) Window::Destroy(vkContext.windows.front());
  // Module shutdowns, in this order: console, debug, meshes, default texture,
  // uniform slot pools, pipelines, shader modules, the ZEL_MISC buffer,
  // blitting, materials, physics; then the deferred destruction, the pending
  // buffer operations, the descriptor queues and the GPU allocator. Those of
  // modules not yet in the engine join in their place.
  CommandConsole_Shutdown();
  Debug_Shutdown();
  Mesh_Shutdown();
  Texture_Shutdown();
  ShutdownUniformSlotPools();
  DestroyAllPipelines();
  ShaderModules_Shutdown();
  MiscBuffer_Shutdown();
  Blitting::Shutdown();
  Material_Shutdown();
  Physics::Destroy();
  Graphics::FlushDeferredDestruction();
  FlushPendingBufferOps();
  FlushDescriptorQueues();
  GpuAllocator::Shutdown(); // also the transfer semaphore and fence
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
  vkContext.applicationClosed = true;
  Task_Shutdown();
  FactoryHub::Shutdown();
  glfwMakeContextCurrent(nullptr);
  glfwPollEvents();
  glfwTerminate();
  vkContext.vulkanUp = false;
  vkContext.mainWindow = nullptr;
  Print(vkmessages::bye);
}
