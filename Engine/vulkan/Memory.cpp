// Device-memory bookkeeping (see Memory.h).
#include "Engine/vulkan/Memory.h"

#include "Engine/core/Log.h"
#include "Engine/vulkan/Messages.h"
#include "Engine/vulkan/VulkanContext.h"

#include <unordered_map>

namespace zel {
namespace {
uint64_t vramAllocated = 0;
uint64_t vramInUse = 0;
std::unordered_map<VkDeviceMemory, uint64_t> allocationSizes;
} // namespace

uint32_t FindMemoryType(uint32_t typeBits, VkMemoryPropertyFlags properties) {
  VkPhysicalDeviceMemoryProperties memory{};
  vkGetPhysicalDeviceMemoryProperties(vkContext.physicalDevice, &memory);
  for (uint32_t i = 0; i < memory.memoryTypeCount; ++i) {
    if ((typeBits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & properties) == properties) return i;
  }
  PrintError(vkmessages::noMemoryType);
  throw NoSuitableMemoryType{};
}

bool AllocateDeviceMemory(VkDevice device, const VkMemoryAllocateInfo* info, const VkAllocationCallbacks* allocator,
                          VkDeviceMemory* out) {
  if (vkAllocateMemory(device, info, allocator, out) != VK_SUCCESS) {
    PrintError(vkmessages::allocateFailed);
    return false;
  }
  vramAllocated += info->allocationSize;
  allocationSizes[*out] = info->allocationSize;
  return true;
}

uint64_t FreeDeviceMemory(VkDevice device, VkDeviceMemory memory, const VkAllocationCallbacks* allocator) {
  vkFreeMemory(device, memory, allocator);
  auto it = allocationSizes.find(memory);
  if (it == allocationSizes.end()) return 0;
  uint64_t size = it->second;
  vramAllocated -= size;
  allocationSizes.erase(it);
  return size;
}

namespace Graphics {
uint64_t GetVramAllocated() { return vramAllocated; }
uint64_t GetVramInUse() { return vramInUse; }
void AddVramInUse(int64_t bytes) { vramInUse = static_cast<uint64_t>(static_cast<int64_t>(vramInUse) + bytes); }
uint64_t GetVramSize() {
  VkPhysicalDeviceMemoryProperties memory{};
  vkGetPhysicalDeviceMemoryProperties(vkContext.physicalDevice, &memory);
  uint64_t total = 0;
  for (uint32_t i = 0; i < memory.memoryHeapCount; ++i) {
    if (memory.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) total += memory.memoryHeaps[i].size;
  }
  return total;
}
} // namespace Graphics
} // namespace zel
