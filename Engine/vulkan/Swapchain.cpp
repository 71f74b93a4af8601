// One window's swapchain and frame resources: surface format, present mode,
// extent and image count choices, image views, depth buffer, framebuffers,
// per-image semaphores and the in-flight fence, plus the transfer fence and
// semaphore that the first window creates. The semaphore pairs follow the
// window's real image count, which may differ between windows.
#include "Engine/core/Log.h"
#include "Engine/vulkan/Image.h"
#include "Engine/vulkan/detail/Messages.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/VulkanInit.h"

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

#include <algorithm>
#include <climits>
#include <limits>

namespace zel::VulkanInit {

// Asks the surface for its capabilities, formats and present modes, each list by the usual two
// calls (count first, then data); an empty list is left empty rather than resized to zero entries.
SwapchainSupportDetails QuerySwapchainSupport(VkPhysicalDevice device, Window* window) {
  SwapchainSupportDetails details;
  vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device, window->surface, &details.capabilities);
  uint32_t count = 0;
  vkGetPhysicalDeviceSurfaceFormatsKHR(device, window->surface, &count, nullptr);
  if (count > 0) {
    details.formats.resize(count);
    vkGetPhysicalDeviceSurfaceFormatsKHR(device, window->surface, &count, details.formats.data());
    // The second call may report fewer entries than the first did, so the vector is cut back to
    // the count it actually filled.
    details.formats.resize(count);
  }
  count = 0;
  vkGetPhysicalDeviceSurfacePresentModesKHR(device, window->surface, &count, nullptr);
  if (count > 0) {
    details.presentModes.resize(count);
    vkGetPhysicalDeviceSurfacePresentModesKHR(device, window->surface, &count, details.presentModes.data());
    details.presentModes.resize(count);
  }
  return details;
}

// Prefers 8-bit BGRA in sRGB with the sRGB nonlinear colour space; failing that, the surface's
// first format. An empty list yields that preferred pair anyway, so the caller always gets a
// format.
VkSurfaceFormatKHR ChooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats) {
  for (const auto& format : formats) {
    if (format.format == VK_FORMAT_B8G8R8A8_SRGB && format.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR)
      return format;
  }
  return formats.empty() ? VkSurfaceFormatKHR{VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}
                         : formats.front();
}

// INT_MAX stands for "keep the context's current mode". Only the main window records its outcome
// in vkContext.currentPresentMode; secondary windows leave it alone. An unsupported request falls
// back to FIFO, which Vulkan requires every surface to offer.
VkPresentModeKHR ChoosePresentMode(const std::vector<VkPresentModeKHR>& modes, bool secondary,
                                   int32_t requestedMode) {
  if (requestedMode == INT_MAX) requestedMode = vkContext.currentPresentMode;
  const auto wanted = static_cast<VkPresentModeKHR>(requestedMode);
  if (std::find(modes.begin(), modes.end(), wanted) != modes.end()) {
    if (!secondary) vkContext.currentPresentMode = requestedMode;
    return wanted;
  }
  PrintError(messages::vulkan::presentModeUnsupported);
  if (!secondary) vkContext.currentPresentMode = VK_PRESENT_MODE_FIFO_KHR;
  return VK_PRESENT_MODE_FIFO_KHR;
}

// A current width of UINT32_MAX means the surface lets the swapchain pick its size. The
// framebuffer size is then clamped per axis; for example, 3000 with limits 1..2048 gives 2048.
VkExtent2D ChooseSwapExtent(const VkSurfaceCapabilitiesKHR& capabilities, VkExtent2D framebufferSize) {
  if (capabilities.currentExtent.width != std::numeric_limits<uint32_t>::max()) return capabilities.currentExtent;
  return {std::clamp(framebufferSize.width, capabilities.minImageExtent.width, capabilities.maxImageExtent.width),
          std::clamp(framebufferSize.height, capabilities.minImageExtent.height, capabilities.maxImageExtent.height)};
}

// With no GLFW handle the size stays 0 x 0, which the clamp lifts to the surface's minimum extent.
VkExtent2D ChooseSwapExtent(const VkSurfaceCapabilitiesKHR& capabilities, Window* window) {
  int width = 0, height = 0;
  if (window->handle) glfwGetFramebufferSize(window->handle, &width, &height);
  // Negative sizes are raised to 0 before the unsigned cast so they cannot wrap to huge values.
  return ChooseSwapExtent(capabilities, VkExtent2D{static_cast<uint32_t>(std::max(width, 0)),
                                                   static_cast<uint32_t>(std::max(height, 0))});
}

// Takes exactly the surface's minimum image count, lowered to the maximum only when a maximum
// exists (0 means no limit).
uint32_t ChooseImageCount(const VkSurfaceCapabilitiesKHR& capabilities) {
  uint32_t count = capabilities.minImageCount;
  if (capabilities.maxImageCount > 0 && capabilities.maxImageCount < count) count = capabilities.maxImageCount;
  return count;
}

// Waits for the device so the old swapchain's images are idle, picks format, mode, extent and
// count, and creates the new swapchain with the old one as its predecessor. Secondary windows ask
// for immediate presentation. On failure the old swapchain and the window's fields are left
// untouched.
bool CreateSwapchain(Window* window, bool secondary, VkSwapchainKHR oldSwapchain) {
  vkDeviceWaitIdle(vkContext.device);
  const SwapchainSupportDetails support = QuerySwapchainSupport(vkContext.physicalDevice, window);
  const int32_t requested = secondary ? VK_PRESENT_MODE_IMMEDIATE_KHR : INT_MAX;
  const VkSurfaceFormatKHR format = ChooseSurfaceFormat(support.formats);
  const VkPresentModeKHR presentMode = ChoosePresentMode(support.presentModes, secondary, requested);
  const VkExtent2D extent = ChooseSwapExtent(support.capabilities, window);
  const uint32_t imageCount = ChooseImageCount(support.capabilities);
  // Only the first swapchain made sets the context-wide image count; later windows keep their own
  // real counts in window->images.
  if (vkContext.swapchainImageCount == 0) vkContext.swapchainImageCount = imageCount;

  VkSwapchainCreateInfoKHR info{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
  info.surface = window->surface;
  info.minImageCount = imageCount;
  info.imageFormat = format.format;
  info.imageColorSpace = format.colorSpace;
  info.imageExtent = extent;
  info.imageArrayLayers = 1;
  // Copies into the images (a camera's backdrop) where the surface allows them.
  info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT |
                    (support.capabilities.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_DST_BIT);
  info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.preTransform = support.capabilities.currentTransform;
  info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
  info.presentMode = presentMode;
  info.clipped = VK_TRUE;
  info.oldSwapchain = oldSwapchain;
  VkSwapchainKHR created = VK_NULL_HANDLE;
  if (vkCreateSwapchainKHR(vkContext.device, &info, nullptr, &created) != VK_SUCCESS) {
    PrintError(messages::vulkan::swapchainFailed);
    return false;
  }
  // The old swapchain is destroyed only after the new one exists and the device is idle again.
  vkDeviceWaitIdle(vkContext.device);
  if (oldSwapchain) vkDestroySwapchainKHR(vkContext.device, oldSwapchain, nullptr);
  window->swapchain = created;

  uint32_t count = 0;
  vkGetSwapchainImagesKHR(vkContext.device, created, &count, nullptr);
  window->images.resize(count);
  vkGetSwapchainImagesKHR(vkContext.device, created, &count, window->images.data());
  window->format = format.format;
  // Records whether transfer-destination use was actually granted, so copy paths can check the
  // window before copying into its images.
  window->imagesTakeCopies = (info.imageUsage & VK_IMAGE_USAGE_TRANSFER_DST_BIT) != 0;
  window->extent = extent;
  // The semaphore pairs are rebuilt to match the image count just queried; the result is not
  // checked here.
  CreateImageSemaphores(window);
  return true;
}

namespace {
// Destroys each non-null semaphore and empties the vector, so null entries left by failed
// creations are skipped.
void DestroySemaphores(std::vector<VkSemaphore>& semaphores) {
  for (VkSemaphore semaphore : semaphores)
    if (semaphore) vkDestroySemaphore(vkContext.device, semaphore, nullptr);
  semaphores.clear();
}
} // namespace

// Waits for the device before destroying the old semaphores, which may still be in use. It then
// creates one image-available and one render-finished semaphore per swapchain image.
bool CreateImageSemaphores(Window* window) {
  vkDeviceWaitIdle(vkContext.device);
  DestroySemaphores(window->imageAvailable);
  DestroySemaphores(window->renderFinished);
  const size_t count = window->images.size();
  // Entries start as null, so a failed creation leaves a null that DestroySemaphores skips.
  window->imageAvailable.assign(count, VK_NULL_HANDLE);
  window->renderFinished.assign(count, VK_NULL_HANDLE);
  VkSemaphoreCreateInfo info{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
  bool ok = true;
  for (size_t i = 0; i < count; ++i) {
    // The create call comes first in the expression, so every semaphore is still attempted after
    // an earlier failure; ok only gathers the result.
    ok = vkCreateSemaphore(vkContext.device, &info, nullptr, &window->imageAvailable[i]) == VK_SUCCESS && ok;
    ok = vkCreateSemaphore(vkContext.device, &info, nullptr, &window->renderFinished[i]) == VK_SUCCESS && ok;
  }
  return ok;
}

// On a failure the loop stops with earlier views created and the failed one nulled, so
// DestroySwapchainViews can still clean up.
bool CreateImageViews(Window* window) {
  window->imageViews.resize(window->images.size());
  for (size_t i = 0; i < window->images.size(); ++i) {
    VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    info.image = window->images[i];
    info.viewType = VK_IMAGE_VIEW_TYPE_2D;
    info.format = window->format;
    info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    if (vkCreateImageView(vkContext.device, &info, nullptr, &window->imageViews[i]) != VK_SUCCESS) {
      window->imageViews[i] = VK_NULL_HANDLE;
      PrintError(messages::vulkan::imageViewFailed);
      return false;
    }
  }
  return true;
}

void DestroyDepthBuffer(Window* window) {
  if (window->depthView) vkDestroyImageView(vkContext.device, window->depthView, nullptr);
  if (window->depthImage) vkDestroyImage(vkContext.device, window->depthImage, nullptr);
  if (window->depthMemory) FreeDeviceMemory(vkContext.device, window->depthMemory, nullptr);
  window->depthView = VK_NULL_HANDLE;
  window->depthImage = VK_NULL_HANDLE;
  window->depthMemory = VK_NULL_HANDLE;
}

// The old depth resources are released first, even when no depth format is found.
bool CreateDepthBuffer(Window* window) {
  const VkFormat depthFormat = FindDepthFormat(true);
  DestroyDepthBuffer(window);
  if (depthFormat == VK_FORMAT_UNDEFINED) return false;
  // The depth image takes the window's current extent, so it must be rebuilt after each swapchain
  // resize.
  CreateImage(window->extent.width, window->extent.height, 1, depthFormat, VK_IMAGE_TILING_OPTIMAL,
              VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT,
              VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, &window->depthImage, &window->depthMemory, false);
  if (!window->depthImage || !window->depthMemory) return false;
  // The view covers both the depth and stencil aspects of a single mip level.
  window->depthView = CreateImageView(window->depthImage, depthFormat,
                                      VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT, 1);
  return window->depthView != VK_NULL_HANDLE;
}

// One framebuffer per swapchain view, all sharing the single depth view. The attachment order,
// colour then depth, must match the render pass's attachments.
bool CreateFramebuffers(Window* window, const VkRenderPass* renderPass) {
  window->framebuffers.resize(window->imageViews.size());
  for (size_t i = 0; i < window->imageViews.size(); ++i) {
    const VkImageView attachments[] = {window->imageViews[i], window->depthView};
    VkFramebufferCreateInfo info{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
    info.renderPass = *renderPass;
    info.attachmentCount = 2;
    info.pAttachments = attachments;
    info.width = window->extent.width;
    info.height = window->extent.height;
    info.layers = 1;
    if (vkCreateFramebuffer(vkContext.device, &info, nullptr, &window->framebuffers[i]) != VK_SUCCESS) {
      window->framebuffers[i] = VK_NULL_HANDLE;
      PrintError(messages::vulkan::framebufferFailed);
      return false;
    }
  }
  return true;
}

// Frees framebuffers and swapchain views but keeps the vectors' sizes, nulling each entry so a
// repeated call does nothing. The depth buffer and semaphores are freed elsewhere.
void DestroySwapchainViews(Window* window) {
  for (VkFramebuffer& framebuffer : window->framebuffers) {
    if (framebuffer) vkDestroyFramebuffer(vkContext.device, framebuffer, nullptr);
    framebuffer = VK_NULL_HANDLE;
  }
  for (VkImageView& view : window->imageViews) {
    if (view) vkDestroyImageView(vkContext.device, view, nullptr);
    view = VK_NULL_HANDLE;
  }
}

// Fences start signalled, so the first wait on them returns at once. Only the first window creates
// the context's transfer fence and semaphore, which all windows then share.
bool CreateSyncObjects(Window* window, bool firstWindow) {
  VkFenceCreateInfo fence{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
  fence.flags = VK_FENCE_CREATE_SIGNALED_BIT;
  VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
  bool ok = vkCreateFence(vkContext.device, &fence, nullptr, &window->inFlightFence) == VK_SUCCESS;
  if (firstWindow) {
    ok = vkCreateFence(vkContext.device, &fence, nullptr, &vkContext.transferFence) == VK_SUCCESS && ok;
    ok = vkCreateSemaphore(vkContext.device, &semaphore, nullptr, &vkContext.transferSemaphore) == VK_SUCCESS && ok;
  }
  if (!ok) PrintError(messages::vulkan::syncFailed);
  return ok;
}

} // namespace zel::VulkanInit
