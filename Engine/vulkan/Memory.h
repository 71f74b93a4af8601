// Device-memory bookkeeping: the memory-type search, allocation and release
// with the allocated and in-use VRAM counters that the statistics show.
// Only the dedicated allocations live here so far; the pooled blocks of
// buffers and images build on these functions.
#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>

namespace zel {

// A range of units in a memory pool; block 0xFFFF means a dedicated (unpooled) allocation.
struct GpuAllocation {
  uint16_t block = 0xFFFF;
  uint8_t type = 0;
  uint32_t firstUnit = 0;
  uint32_t unitCount = 0;
};

// Thrown (not a std::exception) when no memory type fits: nothing can go on.
struct NoSuitableMemoryType {};

uint32_t FindMemoryType(uint32_t typeBits, VkMemoryPropertyFlags properties);
bool AllocateDeviceMemory(VkDevice device, const VkMemoryAllocateInfo* info, const VkAllocationCallbacks* allocator,
                          VkDeviceMemory* out);
// Returns the size recorded for the memory, 0 when it was not recorded.
uint64_t FreeDeviceMemory(VkDevice device, VkDeviceMemory memory, const VkAllocationCallbacks* allocator);

namespace Graphics {
uint64_t GetVramAllocated();
uint64_t GetVramInUse();
// Adds to (or, negative, takes off) the in-use counter.
void AddVramInUse(int64_t bytes);
uint64_t GetVramSize();
} // namespace Graphics

} // namespace zel
