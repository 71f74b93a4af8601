// Render settings and the swapchain-rebuild queue (see RenderSettings.h).
// A request whose window no longer exists is dropped.
#include "Engine/vulkan/RenderSettings.h"

#include "Engine/core/Log.h"
#include "Engine/vulkan/detail/Messages.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/VulkanInit.h"

#include <climits>

namespace zel {
namespace Graphics {

void SetVSync(bool enabled) {
  vkContext.vsync = enabled;
  // With vsync on, the rebuild requests FIFO presentation. With vsync off, it requests IMMEDIATE.
  QueueSwapchainRebuild(enabled ? VK_PRESENT_MODE_FIFO_KHR : VK_PRESENT_MODE_IMMEDIATE_KHR);
  Print(enabled ? messages::vulkan::vsyncOn : messages::vulkan::vsyncOff);
}

void SetFaceCullOverride(int32_t cullMode) {
  vkContext.faceCullOverrideEnabled = cullMode != INT_MAX;
  // Turning the override off leaves the previous mode stored but unused.
  if (vkContext.faceCullOverrideEnabled) vkContext.faceCullOverrideMode = cullMode;
}

void SetFullscreen(bool fullscreen, int32_t) {
  // The window id is ignored, and turning full screen off does nothing.
  if (fullscreen) PrintError(messages::vulkan::fullscreenDisabled);
}

void QueueSwapchainRebuild(int32_t presentMode) {
  // The mode is stored even when there is no window, so the next rebuild of any window uses it.
  vkContext.currentPresentMode = presentMode;
  if (vkContext.windows.empty()) return;
  const SwapchainRebuildRequest request{0, vkContext.windows.front()->windowId};
  // Requests always target the first window, and a request that is already queued is not added
  // again.
  if (!request.IsQueued()) vkContext.rebuildQueue.push_back(request);
}

void ProcessSwapchainRebuilds() {
  auto& queue = vkContext.rebuildQueue;
  const size_t count = queue.size();
  // Requests are first marked for removal and then erased from the back, so the indices still to
  // be erased stay valid.
  std::vector<bool> remove(count, false);
  for (size_t i = 0; i < count; ++i) {
    const SwapchainRebuildRequest request = queue[i];
    if (request.kind == 0) {
      Window* window = FindWindow(request.windowId);
      if (!window) {
        remove[i] = true;
        continue;
      }
      // While the window is still settling after a resize, its request stays queued for a later
      // pass. The same holds if the window starts settling while the present queue drains.
      if (window->resizeSettleTime != 0) continue;
      vkQueueWaitIdle(vkContext.presentQueue);
      if (window->resizeSettleTime != 0) continue;
      window->RebuildSwapchain();
      remove[i] = true;
    } else if (request.kind == 1) {
      // A full-screen request is never removed, so this error repeats on every pass.
      PrintError(messages::vulkan::fullscreenDisabled);
    } else {
      remove[i] = true;
    }
  }
  for (size_t i = count; i-- > 0;)
    if (remove[i]) queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
}

std::string PresentModeName(int32_t mode) {
  switch (mode) {
  case VK_PRESENT_MODE_IMMEDIATE_KHR: return "IMMEDIATE_KHR";
  case VK_PRESENT_MODE_MAILBOX_KHR: return "MAILBOX_KHR";
  case VK_PRESENT_MODE_FIFO_KHR: return "FIFO_KHR";
  case VK_PRESENT_MODE_FIFO_RELAXED_KHR: return "FIFO_RELAXED_KHR";
  default: return "Unknown";
  }
}

} // namespace Graphics

void Window::RebuildSwapchain() {
  // The function returns before waiting on the device. The caller still removes the request, so a
  // minimised window is not rebuilt until another rebuild is queued.
  if (size.x == 0.0f || size.y == 0.0f) {
    Print(messages::vulkan::zeroDimension);
    return;
  }
  // The depth buffer is remade only when the size differs from the current extent. For example,
  // with an extent of 800 x 600 and a size of 1024 x 768 it is remade. A change of present mode
  // alone keeps it.
  const bool sizeChanged = static_cast<float>(extent.width) != size.x || static_cast<float>(extent.height) != size.y;
  vkDeviceWaitIdle(vkContext.device);
  if (sizeChanged) VulkanInit::DestroyDepthBuffer(this);
  VulkanInit::DestroySwapchainViews(this);
  const bool secondary = vkContext.windows.empty() || vkContext.windows.front() != this;
  // The current swapchain is passed in as well, and any window other than the first is built as
  // secondary.
  VulkanInit::CreateSwapchain(this, secondary, swapchain);
  VulkanInit::CreateImageViews(this);
  if (sizeChanged) VulkanInit::CreateDepthBuffer(this);
  // The framebuffers are always built against the first window render pass, the same one every
  // registered pipeline uses.
  VulkanInit::CreateFramebuffers(this, &vkContext.windowRenderPasses[0]);
  swapchainSize = size;
  Print(messages::vulkan::rebuiltSwapchain + std::to_string(windowId) + " : " + std::to_string(static_cast<int>(swapchainSize.x)) +
        " x " + std::to_string(static_cast<int>(swapchainSize.y)) + " : " +
        Graphics::PresentModeName(vkContext.currentPresentMode));
}

} // namespace zel
