// The deferred-destruction lists and their flush.
#include "Engine/vulkan/DeferredDestruction.h"

#include "Engine/vulkan/VulkanContext.h"

#include <vector>

namespace zel::Graphics {

namespace {
std::vector<VkRenderPass> renderPasses;
} // namespace

void QueueDestroyRenderPass(VkRenderPass pass) { renderPasses.push_back(pass); }

void FlushDeferredDestruction() {
  if (vkContext.device != VK_NULL_HANDLE)
    for (VkRenderPass pass : renderPasses)
      vkDestroyRenderPass(vkContext.device, pass, nullptr);
  renderPasses.clear();
}

size_t QueuedRenderPassCount() { return renderPasses.size(); }

} // namespace zel::Graphics
