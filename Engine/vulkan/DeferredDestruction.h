// Deferred destruction of Vulkan objects: an object its owner lets go of may
// still be in use by a frame in flight, so its destruction is queued and
// carried out by FlushDeferredDestruction, once per frame after the in-flight
// fences and once more at shutdown.
//
// Known limits: main thread only. Only render passes so far (cameras' passes);
// images, views, samplers, framebuffers and memory join with the renderer.
#pragma once

#include <vulkan/vulkan.h>

#include <cstddef>

namespace zel::Graphics {

void QueueDestroyRenderPass(VkRenderPass pass);
// Destroys everything queued (with the engine's device) and empties the lists.
void FlushDeferredDestruction();
size_t QueuedRenderPassCount();

} // namespace zel::Graphics
