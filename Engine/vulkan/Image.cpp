// Image helpers (see Image.h).
#include "Engine/vulkan/Image.h"

#include "Engine/core/Log.h"
#include "Engine/vulkan/detail/Messages.h"
#include "Engine/vulkan/VulkanContext.h"

namespace zel {

// Candidates are tried in order, and the first whose features for the tiling contain every
// requested bit wins. For example, a request for A|B accepts a format with A|B|C but not one with
// only A. A tiling other than linear or optimal never matches.
VkFormat FindSupportedFormat(const std::vector<VkFormat>& candidates, VkImageTiling tiling,
                             VkFormatFeatureFlags features) {
  for (VkFormat format : candidates) {
    VkFormatProperties props{};
    vkGetPhysicalDeviceFormatProperties(vkContext.physicalDevice, format, &props);
    if (tiling == VK_IMAGE_TILING_LINEAR && (props.linearTilingFeatures & features) == features) return format;
    if (tiling == VK_IMAGE_TILING_OPTIMAL && (props.optimalTilingFeatures & features) == features) return format;
  }
  PrintError(messages::vulkan::noSupportedFormat);
  return VK_FORMAT_UNDEFINED;
}

// With stencil, D32_SFLOAT_S8_UINT is preferred over D24_UNORM_S8_UINT. Without stencil,
// D32_SFLOAT is the only choice, so a device lacking it gives VK_FORMAT_UNDEFINED.
VkFormat FindDepthFormat(bool withStencil) {
  std::vector<VkFormat> candidates = withStencil
                                         ? std::vector<VkFormat>{VK_FORMAT_D32_SFLOAT_S8_UINT, VK_FORMAT_D24_UNORM_S8_UINT}
                                         : std::vector<VkFormat>{VK_FORMAT_D32_SFLOAT};
  return FindSupportedFormat(candidates, VK_IMAGE_TILING_OPTIMAL, VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT);
}

GpuAllocation CreateImage(uint32_t width, uint32_t height, uint32_t mipLevels, VkFormat format, VkImageTiling tiling,
                          VkImageUsageFlags usage, VkMemoryPropertyFlags properties, VkImage* image,
                          VkDeviceMemory* memory, bool pooled) {
  VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
  info.imageType = VK_IMAGE_TYPE_2D;
  info.format = format;
  info.extent = {width, height, 1};
  info.mipLevels = mipLevels;
  info.arrayLayers = 1;
  info.tiling = tiling;
  info.usage = usage;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  // The image starts undefined, so its first use needs a transition from
  // VK_IMAGE_LAYOUT_UNDEFINED, such as TransitionImageLayout records.
  info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  info.samples = VK_SAMPLE_COUNT_1_BIT;
  if (pooled) info.flags = VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT;
  // On this failure *memory is left as the caller passed it.
  if (vkCreateImage(vkContext.device, &info, nullptr, image) != VK_SUCCESS) {
    PrintError(messages::vulkan::imageFailed);
    *image = VK_NULL_HANDLE;
    return GpuAllocation::Empty(BufferType::Vertex);
  }
  // AllocateImageMemory binds the image to its pool units itself.
  if (pooled) return GpuAllocator::AllocateImageMemory(*image);
  // Dedicated memory: the caller owns it and releases it with Graphics::QueueFreeMemory,
  // which also takes it off the in-use count.
  AllocateDedicatedImageMemory(*image, properties, memory);
  // The dedicated path has no pool units, so the allocation is empty and the caller keeps the
  // handle written to *memory.
  return GpuAllocation::Empty(BufferType::Vertex);
}

VkImageView CreateImageView(VkImage image, VkFormat format, VkImageAspectFlags aspect, uint32_t mipLevels) {
  VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
  info.image = image;
  info.viewType = VK_IMAGE_VIEW_TYPE_2D;
  info.format = format;
  // The view spans mip levels 0 to mipLevels - 1 of layer 0 only.
  info.subresourceRange = {aspect, 0, mipLevels, 0, 1};
  VkImageView view = VK_NULL_HANDLE;
  if (vkCreateImageView(vkContext.device, &info, nullptr, &view) != VK_SUCCESS) {
    PrintError(messages::vulkan::imageViewCreateFailed);
    return VK_NULL_HANDLE;
  }
  return view;
}

} // namespace zel

namespace zel {
namespace {
// One side of a barrier: the layout, the accesses to wait for or make visible, and the pipeline
// stage they happen in.
struct LayoutAccess {
  VkImageLayout layout;
  VkAccessFlags access;
  VkPipelineStageFlags stage;
};

constexpr VkAccessFlags depthAccess =
    VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
constexpr VkAccessFlags colorAccess = VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;

// These are the old layouts that TransitionImageLayout accepts. UNDEFINED carries no access and
// waits only on top-of-pipe, since its contents are discarded anyway.
constexpr LayoutAccess sources[] = {
    {VK_IMAGE_LAYOUT_UNDEFINED, 0, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT},
    {VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT},
    {VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, depthAccess, VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT},
    {VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_SHADER_WRITE_BIT,
     VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT},
    {VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, colorAccess, VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT},
};

// These are the accepted new layouts. SHADER_READ_ONLY waits only at the fragment shader, so reads
// in earlier shader stages are not ordered by this barrier.
constexpr LayoutAccess destinations[] = {
    {VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, colorAccess, VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT},
    {VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, depthAccess, VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT},
    {VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT},
    {VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT},
};

// A linear scan that returns the first entry for the layout, or null. Each table lists a layout at
// most once.
template <size_t N>
const LayoutAccess* Find(const LayoutAccess (&table)[N], VkImageLayout layout) {
  for (const LayoutAccess& entry : table)
    if (entry.layout == layout) return &entry;
  return nullptr;
}
} // namespace

// Both layouts are looked up before anything is recorded. Example: UNDEFINED to
// TRANSFER_DST_OPTIMAL gives access 0 to TRANSFER_WRITE and stage TOP_OF_PIPE to TRANSFER.
void TransitionImageLayout(VkImage image, VkImageAspectFlags aspect, VkCommandBuffer commands,
                           VkImageLayout oldLayout, VkImageLayout newLayout, uint32_t mipLevels) {
  const LayoutAccess* source = Find(sources, oldLayout);
  if (source == nullptr) {
    PrintError(messages::vulkan::transitionSrcUnsupported);
    return;
  }
  const LayoutAccess* destination = Find(destinations, newLayout);
  if (destination == nullptr) {
    PrintError(messages::vulkan::transitionDstUnsupported);
    return;
  }
  VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
  barrier.srcAccessMask = source->access;
  barrier.dstAccessMask = destination->access;
  barrier.oldLayout = oldLayout;
  barrier.newLayout = newLayout;
  // With both families ignored, the barrier changes no queue ownership.
  barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.image = image;
  barrier.subresourceRange = {aspect, 0, mipLevels, 0, 1};
  vkCmdPipelineBarrier(commands, source->stage, destination->stage, 0, 0, nullptr, 0, nullptr, 1, &barrier);
}

// Unlike TransitionImageLayout, no table is consulted, so any layout pair works. The barrier
// covers exactly one mip level of the colour aspect in layer 0; for example, level 3 touches mip 3
// only.
void ImageBarrier(VkCommandBuffer commands, VkImage image, uint32_t level, VkImageLayout from, VkImageLayout to,
                  VkAccessFlags sourceAccess, VkAccessFlags destinationAccess, VkPipelineStageFlags sourceStage,
                  VkPipelineStageFlags destinationStage) {
  VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
  barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.image = image;
  barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, level, 1, 0, 1};
  barrier.oldLayout = from;
  barrier.newLayout = to;
  barrier.srcAccessMask = sourceAccess;
  barrier.dstAccessMask = destinationAccess;
  vkCmdPipelineBarrier(commands, sourceStage, destinationStage, 0, 0, nullptr, 0, nullptr, 1, &barrier);
}

} // namespace zel
