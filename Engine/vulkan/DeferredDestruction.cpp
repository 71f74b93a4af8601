// The deferred-destruction lists and their flush.
#include "Engine/vulkan/DeferredDestruction.h"

#include "Engine/vulkan/VulkanContext.h"

#include <vector>

namespace zel::Graphics {

namespace {
struct Lists {
  std::vector<VkImage> images;
  std::vector<VkImageView> views;
  std::vector<VkSampler> samplers;
  std::vector<GpuAllocation> imageUnits;
  std::vector<VkRenderPass> renderPasses;
  std::vector<VkFramebuffer> framebuffers;
  std::vector<VkDeviceMemory> memory;
};

Lists& Queued() {
  static auto* lists = new Lists();
  return *lists;
}

// Destroys every entry with the engine's device (none without one) and empties the list.
template <typename Handle, typename Destroy>
void Drain(std::vector<Handle>& list, Destroy destroy) {
  if (vkContext.device != VK_NULL_HANDLE)
    for (Handle handle : list) destroy(vkContext.device, handle, nullptr);
  list.clear();
}
} // namespace

void QueueDestroyImage(VkImage image) { Queued().images.push_back(image); }
void QueueDestroyImageView(VkImageView view) { Queued().views.push_back(view); }
void QueueDestroySampler(VkSampler sampler) { Queued().samplers.push_back(sampler); }
void QueueFreeImageAllocation(const GpuAllocation& allocation) { Queued().imageUnits.push_back(allocation); }
void QueueDestroyRenderPass(VkRenderPass pass) { Queued().renderPasses.push_back(pass); }
void QueueDestroyFramebuffer(VkFramebuffer framebuffer) { Queued().framebuffers.push_back(framebuffer); }
void QueueFreeMemory(VkDeviceMemory memory) { Queued().memory.push_back(memory); }

void FlushDeferredDestruction() {
  Lists& q = Queued();
  Drain(q.images, vkDestroyImage);
  Drain(q.views, vkDestroyImageView);
  Drain(q.samplers, vkDestroySampler);
  for (const GpuAllocation& units : q.imageUnits) GpuAllocator::ReleaseImageAllocation(units);
  q.imageUnits.clear();
  Drain(q.renderPasses, vkDestroyRenderPass);
  Drain(q.framebuffers, vkDestroyFramebuffer);
  if (vkContext.device != VK_NULL_HANDLE)
    for (VkDeviceMemory memory : q.memory) FreeDeviceMemory(vkContext.device, memory, nullptr);
  q.memory.clear();
}

size_t QueuedRenderPassCount() { return Queued().renderPasses.size(); }

size_t QueuedDestructionCount() {
  const Lists& q = Queued();
  return q.images.size() + q.views.size() + q.samplers.size() + q.imageUnits.size() + q.renderPasses.size() +
         q.framebuffers.size() + q.memory.size();
}

} // namespace zel::Graphics
