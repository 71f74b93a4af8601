// Deferred destruction of Vulkan objects: an object its owner lets go of may
// still be in use by a frame in flight, so its destruction is queued and
// carried out by FlushDeferredDestruction, once per frame after the in-flight
// fences and once more at shutdown. The lists are flushed in a fixed order:
// images, image views, samplers, pooled image units, render passes,
// framebuffers, device memory (memory after the images bound to it).
//
// Known limits: main thread only; no checks: handles are destroyed as queued.
#pragma once

#include "Engine/vulkan/Memory.h"

#include <vulkan/vulkan.h>

#include <cstddef>

namespace zel::Graphics {

void QueueDestroyImage(VkImage image);
void QueueDestroyImageView(VkImageView view);
void QueueDestroySampler(VkSampler sampler);
// The units of a pooled image (copied).
void QueueFreeImageAllocation(const GpuAllocation& allocation);
void QueueDestroyRenderPass(VkRenderPass pass);
void QueueDestroyFramebuffer(VkFramebuffer framebuffer);
// Dedicated device memory.
void QueueFreeMemory(VkDeviceMemory memory);
// Destroys everything queued (with the engine's device) and empties the lists.
void FlushDeferredDestruction();
size_t QueuedRenderPassCount();
// Everything queued, over all lists.
size_t QueuedDestructionCount();

} // namespace zel::Graphics
