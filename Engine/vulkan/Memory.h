// GPU memory pools: every GPU buffer and every pooled (sampled) image lives
// in a few large device-memory blocks handed out in fixed-size units, one
// block list per BufferType and one per image-memory group. Also the
// memory-type search, the device-memory bookkeeping behind the VRAM
// statistics, and the start-up and shutdown of the pools with the staging
// resources (Staging.h) and the zero-filled null buffer.
//
// Known limits: main thread only. Blocks are never removed before shutdown;
// an empty block gives its device memory back and takes new memory on the
// next search that visits it. A request of 65536 units or more never fits
// an existing block (the run length is 16 bits). Device calls go through
// GpuMemoryDevice (MemoryDevice.h).
#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace vk {
class Buffer;
}

namespace zel {

// Kind of a GPU buffer: one memory pool and one Vulkan usage each.
enum class BufferType : uint8_t {
  Vertex = 0,
  Index = 1,
  UniformHost = 2,
  Uniform = 3,
  ImageMemory = 4, // memory of pooled images, not a buffer kind
  Storage = 5,
  StorageCopySrc = 6,
  UniformHostCopySrc = 7,
  UniformCopySrc = 8,
};

// True for the kinds a buffer can have (not 4, not above 8).
inline bool IsBufferKind(BufferType type) {
  const auto kind = static_cast<uint8_t>(type);
  return kind != 4 && kind <= 8;
}
// The usage flags of each buffer of a kind (0 for ImageMemory and unknown kinds).
VkBufferUsageFlags BufferUsageOf(BufferType type);

// A range of units in a pool. Block 0xFFFF: no allocation (also dedicated image memory).
struct GpuAllocation {
  uint16_t block = 0xFFFF;
  uint16_t group = 0xFFFF; // image-memory group for ImageMemory, 0 for buffers
  uint32_t firstUnit = 0xFFFFFFFF;
  uint32_t unitCount = 0xFFFFFFFF;
  BufferType type = BufferType::Vertex;

  static GpuAllocation Empty(BufferType kind) { return {0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, kind}; }
  bool IsEmpty() const { return block == 0xFFFF; }
};

// One device-memory block of a pool with its occupancy bitmap: unit u is
// bit 63 - (u mod 64) of word u / 64, a set bit is a used unit.
struct GpuMemoryBlock {
  uint16_t index = 0;
  uint32_t size = 0;
  uint32_t unitSize = 0;
  uint32_t wordCount = 0; // units beyond the last whole word are never handed out
  BufferType type = BufferType::Vertex;
  bool holdsMemory = false;
  uint32_t usedUnits = 0;
  std::unique_ptr<uint64_t[]> words;
  VkBuffer buffer = VK_NULL_HANDLE; // learns the requirements; null for images and after a failed creation
  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkMemoryAllocateInfo allocationInfo{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO}; // ImageMemory only
  VkMemoryRequirements requirements{};                                         // ImageMemory only

  static uint32_t WordIndex(uint32_t unit) { return unit >> 6; }
  static uint32_t BitIndex(uint32_t unit) { return unit & 63; }

  // Builds the bitmap and takes the block's memory (and, for buffer kinds, its VkBuffer).
  void Initialise();
  // First fit from the lowest unit; the empty allocation when no run is long enough.
  GpuAllocation FindFree(uint32_t bytes);
  void MarkUsed(uint32_t first, uint32_t count);
  // Gives the block's memory back when it empties.
  void MarkFree(uint32_t first, uint32_t count);
  void ReleaseMemory();
  void AcquireMemory();
  bool IsUnitUsed(uint32_t unit) const { return (words[WordIndex(unit)] >> (63 - BitIndex(unit))) & 1u; }
};

class GpuAllocator {
public:
  // Builds the first blocks, the staging resources and the null buffer (first window's bring-up).
  static void Init();
  // Releases everything Init built; runs after the last flushes.
  static void Shutdown();
  static bool IsInitialised();

  // Units for a buffer (group 0) or for image memory of a group.
  static GpuAllocation Allocate(uint32_t size, BufferType type, uint32_t group);
  // Finds or makes the image's group, allocates and binds the image's memory.
  static GpuAllocation AllocateImageMemory(VkImage image);
  // Called only by the deferred-destruction flush.
  static void ReleaseImageAllocation(const GpuAllocation& allocation);

  // The block an allocation names.
  static GpuMemoryBlock& BlockOf(const GpuAllocation& allocation);
  static std::vector<GpuMemoryBlock>& Blocks(BufferType type);
  static std::vector<std::vector<GpuMemoryBlock>>& ImageGroups();
  // Zero-filled uniform buffer bound in place of a missing buffer.
  static vk::Buffer& NullBuffer();
};

uint32_t FindMemoryType(uint32_t typeBits, VkMemoryPropertyFlags properties);
// The device is always the engine's (through GpuMemoryDevice); allocator callbacks are not used.
bool AllocateDeviceMemory(VkDevice device, const VkMemoryAllocateInfo* info, const VkAllocationCallbacks* allocator,
                          VkDeviceMemory* out);
// Returns the size recorded for the memory, 0 when it was not recorded.
// Memory counted as in use (dedicated image memory) leaves the in-use count here.
uint64_t FreeDeviceMemory(VkDevice device, VkDeviceMemory memory, const VkAllocationCallbacks* allocator);
// Dedicated memory of one image: the image's requirements with the
// properties, bound at offset 0 and counted as in use until FreeDeviceMemory
// (directly, or through Graphics::QueueFreeMemory) gives it back, so no owner
// keeps its own share. False, and null memory, after the error line.
bool AllocateDedicatedImageMemory(VkImage image, VkMemoryPropertyFlags properties, VkDeviceMemory* out);
// Memory that fits the buffer's requirements; fatal on failure. The caller binds it.
void AllocateBufferMemory(VkBuffer* buffer, VkDeviceMemory* out, VkMemoryPropertyFlags properties);
uint32_t ImagePoolBlockSize(uint32_t requestSize);

namespace Graphics {
uint64_t GetVramAllocated();
uint64_t GetVramInUse();
// Adds to (or, negative, takes off) the in-use counter.
void AddVramInUse(int64_t bytes);
uint64_t GetVramSize();
} // namespace Graphics

} // namespace zel
