// Image helpers shared by everything that makes Vulkan images: depth-format
// choice, 2D images with their memory (dedicated, or units of the image
// memory pools), 2D views and layout-transition barriers.
//
// Known limits: main thread only; one array layer, 2D only. A transition
// between layouts outside the supported tables logs and records nothing.
#pragma once

#include "Engine/vulkan/Memory.h"

#include <vulkan/vulkan.h>

#include <vector>

namespace zel {

// VK_FORMAT_UNDEFINED (after an error line) when no candidate has the features.
VkFormat FindSupportedFormat(const std::vector<VkFormat>& candidates, VkImageTiling tiling,
                             VkFormatFeatureFlags features);
VkFormat FindDepthFormat(bool withStencil = true);
// Pooled: units of an image group (MUTABLE_FORMAT, one sample; properties and
// memory unused), released with Graphics::QueueFreeImageAllocation. Not pooled:
// dedicated memory into *memory, counted as in use until its owner releases
// it (Graphics::QueueFreeMemory), which takes it off the count.
// On failure the image (or the memory) stays null after its error line and
// the empty allocation is returned.
GpuAllocation CreateImage(uint32_t width, uint32_t height, uint32_t mipLevels, VkFormat format, VkImageTiling tiling,
                          VkImageUsageFlags usage, VkMemoryPropertyFlags properties, VkImage* image,
                          VkDeviceMemory* memory, bool pooled);
VkImageView CreateImageView(VkImage image, VkFormat format, VkImageAspectFlags aspect, uint32_t mipLevels);
// Records one image barrier between the two layouts over all mip levels.
void TransitionImageLayout(VkImage image, VkImageAspectFlags aspect, VkCommandBuffer commands,
                           VkImageLayout oldLayout, VkImageLayout newLayout, uint32_t mipLevels);
// Records one barrier of a colour image's mip level (first layer) with the
// accesses and stages given, for the layouts the table above leaves out.
void ImageBarrier(VkCommandBuffer commands, VkImage image, uint32_t level, VkImageLayout from, VkImageLayout to,
                  VkAccessFlags sourceAccess, VkAccessFlags destinationAccess, VkPipelineStageFlags sourceStage,
                  VkPipelineStageFlags destinationStage);

} // namespace zel
