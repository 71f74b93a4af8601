// Image helpers shared by everything that makes Vulkan images: depth-format
// choice, 2D images with their memory, 2D views. Dedicated memory only so
// far; the pooled branch joins with the image memory pools.
#pragma once

#include "Engine/vulkan/Memory.h"

#include <vulkan/vulkan.h>

#include <vector>

namespace zel {

// VK_FORMAT_UNDEFINED (after an error line) when no candidate has the features.
VkFormat FindSupportedFormat(const std::vector<VkFormat>& candidates, VkImageTiling tiling,
                             VkFormatFeatureFlags features);
VkFormat FindDepthFormat(bool withStencil = true);
// On failure the image (or the memory) stays null after its error line.
GpuAllocation CreateImage(uint32_t width, uint32_t height, uint32_t mipLevels, VkFormat format, VkImageTiling tiling,
                          VkImageUsageFlags usage, VkMemoryPropertyFlags properties, VkImage* image,
                          VkDeviceMemory* memory, bool pooled);
VkImageView CreateImageView(VkImage image, VkFormat format, VkImageAspectFlags aspect, uint32_t mipLevels);

} // namespace zel
