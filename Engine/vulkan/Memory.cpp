// GPU memory pools and device-memory bookkeeping (see Memory.h).
#include "Engine/vulkan/Memory.h"

#include "Engine/core/Log.h"
#include "Engine/vulkan/Buffer.h"
#include "Engine/vulkan/detail/Messages.h"
#include "Engine/vulkan/detail/MemoryDevice.h"
#include "Engine/vulkan/detail/Messages.h"
#include "Engine/vulkan/Staging.h"
#include "Engine/vulkan/VulkanContext.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace zel {
namespace {

constexpr uint32_t MiB = 1048576;
constexpr uint64_t largestRequest = 2147483648ull; // 2 GiB; exactly 2 GiB is allowed
// 33554432 is 32 MiB and 16777216 is 16 MiB. Init uses them for texture staging and the frame
// scratch area.
constexpr uint32_t textureStagingSize = 33554432;
constexpr uint32_t frameScratchSize = 16777216;

// Bytes of device memory held through AllocateDeviceMemory, added there and taken off in
// FreeDeviceMemory.
uint64_t vramAllocated = 0;
// Bytes handed out: pool units marked used (units × unit size) plus dedicated image memory. It
// changes only through Graphics::AddVramInUse.
uint64_t vramInUse = 0;
// Size of each live allocation, so FreeDeviceMemory takes off the right amount. A handle not in
// the map is freed but changes no count.
std::unordered_map<VkDeviceMemory, uint64_t> allocationSizes;
// Live allocations whose size is part of the in-use count (dedicated image memory).
std::unordered_set<VkDeviceMemory> countedInUse;

// lists is indexed by the BufferType value. imageGroups holds one block list per image alignment
// and size class, chosen by AllocateImageMemory.
struct PoolState {
  bool initialised = false;
  std::array<std::vector<GpuMemoryBlock>, 9> lists; // index 4 stays empty: image memory lives in groups
  std::vector<std::vector<GpuMemoryBlock>> imageGroups;
  vk::Buffer* nullBuffer = nullptr;
};

PoolState& Pools() {
  // Allocated once and never deleted, so it stays valid while other statics are destroyed.
  static auto* state = new PoolState();
  return *state;
}

// Only the two host uniform kinds are host-visible and coherent. Every other kind, ImageMemory
// included, is device-local.
VkMemoryPropertyFlags MemoryPropertiesOf(BufferType type) {
  switch (type) {
  case BufferType::UniformHost:
  case BufferType::UniformHostCopySrc:
    return VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
  default:
    return VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
  }
}

// Usage of a pool block's own buffer, without transfer bits. ImageMemory gives 0 because its
// blocks hold raw memory and no buffer.
VkBufferUsageFlags BlockUsageOf(BufferType type) {
  switch (type) {
  case BufferType::Vertex:
    return VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
  case BufferType::Index:
    return VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
  case BufferType::Storage:
  case BufferType::StorageCopySrc:
    return VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
  case BufferType::ImageMemory:
    return 0;
  default:
    return VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
  }
}

// Sets (or clears) the bits of units first .. first + count - 1, a word at a time.
void SetUnitBits(uint64_t* words, uint32_t first, uint32_t count, bool used) {
  // Units run from a word's most significant bit down, as FindFree reads them. Example: at bit
  // index 60 with 10 units left, span is 4 and the mask is the lowest four bits; the other 6 units
  // go to the top of the next word.
  uint32_t unit = first;
  const uint32_t end = first + count;
  while (unit < end) {
    const uint32_t bit = GpuMemoryBlock::BitIndex(unit);
    const uint32_t span = std::min(64 - bit, end - unit);
    // A span of 64 needs its own case, since shifting 1 by 64 bits is undefined.
    const uint64_t ones = span == 64 ? ~0ull : ((1ull << span) - 1);
    const uint64_t mask = ones << (64 - bit - span);
    uint64_t& word = words[GpuMemoryBlock::WordIndex(unit)];
    word = used ? (word | mask) : (word & ~mask);
    unit += span;
  }
}

// wordCount is units / 64, so units past the last full multiple of 64 are never tracked. Example:
// 16 MiB with 2048-byte units is 8192 units in 128 words. Initialise takes the memory right away.
GpuMemoryBlock MakeBlock(uint32_t size, uint32_t unitSize, uint16_t index, BufferType type,
                         const VkMemoryRequirements& requirements) {
  GpuMemoryBlock block;
  block.index = index;
  block.size = size;
  block.unitSize = unitSize;
  block.wordCount = (size / unitSize) / 64;
  block.type = type;
  block.requirements = requirements;
  block.Initialise();
  return block;
}

void DestroyBlock(GpuMemoryBlock& block) {
  // Units still marked used come off the in-use count here, and FreeDeviceMemory takes the block's
  // size off the allocated count. A block without memory only loses its buffer.
  if (block.holdsMemory) {
    FreeDeviceMemory(vkContext.device, block.memory, nullptr);
    Graphics::AddVramInUse(-static_cast<int64_t>(static_cast<uint64_t>(block.usedUnits) * block.unitSize));
  }
  if (block.buffer != VK_NULL_HANDLE) MemoryDevice().DestroyBuffer(block.buffer);
  block.words.reset();
  block.holdsMemory = false;
  block.memory = VK_NULL_HANDLE;
  block.buffer = VK_NULL_HANDLE;
}

} // namespace

// Non-buffer kinds give 0. Every buffer kind adds TRANSFER_DST, and the three CopySrc kinds also
// add TRANSFER_SRC; for example, StorageCopySrc gives STORAGE | TRANSFER_DST | TRANSFER_SRC.
VkBufferUsageFlags BufferUsageOf(BufferType type) {
  if (!IsBufferKind(type)) return 0;
  VkBufferUsageFlags usage = BlockUsageOf(type) | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
  if (type == BufferType::StorageCopySrc || type == BufferType::UniformHostCopySrc ||
      type == BufferType::UniformCopySrc)
    usage |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
  return usage;
}

// Returns the first type index allowed by typeBits whose flags contain every requested property.
// Example: typeBits 0b0110 only considers types 1 and 2.
uint32_t FindMemoryType(uint32_t typeBits, VkMemoryPropertyFlags properties) {
  const VkPhysicalDeviceMemoryProperties memory = MemoryDevice().MemoryProperties();
  for (uint32_t i = 0; i < memory.memoryTypeCount; ++i) {
    if ((typeBits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & properties) == properties) return i;
  }
  // Nothing can go on without memory: a fatal error, so the crash log is written.
  FatalError(messages::vulkan::noMemoryType);
}

// The device and allocation callbacks are ignored; the allocation goes through MemoryDevice.
// Success adds to the allocated count only, and the caller decides what counts as in use.
bool AllocateDeviceMemory(VkDevice, const VkMemoryAllocateInfo* info, const VkAllocationCallbacks*,
                          VkDeviceMemory* out) {
  if (!MemoryDevice().AllocateMemory(*info, out)) {
    PrintError(messages::vulkan::allocateFailed);
    *out = VK_NULL_HANDLE;
    return false;
  }
  vramAllocated += info->allocationSize;
  allocationSizes[*out] = info->allocationSize;
  return true;
}

uint64_t FreeDeviceMemory(VkDevice, VkDeviceMemory memory, const VkAllocationCallbacks*) {
  // A null handle frees nothing and returns 0.
  if (memory == VK_NULL_HANDLE) return 0;
  MemoryDevice().FreeMemory(memory);
  auto it = allocationSizes.find(memory);
  if (it == allocationSizes.end()) return 0;
  const uint64_t size = it->second;
  vramAllocated -= size;
  allocationSizes.erase(it);
  // Only dedicated image memory is in countedInUse, so only it comes off the in-use count here.
  // Pool memory is taken off by MarkFree or DestroyBlock.
  if (countedInUse.erase(memory) != 0) Graphics::AddVramInUse(-static_cast<int64_t>(size));
  return size;
}

// The memory is sized to the image's needs, counted in use at once and bound at offset 0. On
// failure, false comes back with *out null, nothing counted and the image unbound.
bool AllocateDedicatedImageMemory(VkImage image, VkMemoryPropertyFlags properties, VkDeviceMemory* out) {
  const VkMemoryRequirements needs = MemoryDevice().ImageRequirements(image);
  VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
  info.allocationSize = needs.size;
  info.memoryTypeIndex = FindMemoryType(needs.memoryTypeBits, properties);
  if (!AllocateDeviceMemory(vkContext.device, &info, nullptr, out)) return false;
  countedInUse.insert(*out);
  Graphics::AddVramInUse(static_cast<int64_t>(needs.size));
  MemoryDevice().BindImageMemory(image, *out, 0);
  return true;
}

// Any failure is fatal; binding is left to the caller.
void AllocateBufferMemory(VkBuffer* buffer, VkDeviceMemory* out, VkMemoryPropertyFlags properties) {
  const VkMemoryRequirements needs = MemoryDevice().BufferRequirements(*buffer);
  VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
  info.allocationSize = needs.size;
  info.memoryTypeIndex = FindMemoryType(needs.memoryTypeBits, properties);
  if (!AllocateDeviceMemory(vkContext.device, &info, nullptr, out)) FatalError(messages::vulkan::bufferMemoryFailed);
}

// Picks the block size for a new image group from the image size. Comparisons are strict, so
// exactly 32768 bytes already takes 4 MiB. Examples: 204800 bytes gets 4 MiB, and 8388608 bytes or
// more gets 64 MiB.
uint32_t ImagePoolBlockSize(uint32_t s) {
  if (s < 32768) return MiB;
  if (s < 524288) return 4 * MiB;
  if (s < 1048576) return 8 * MiB;
  if (s < 8388608) return 32 * MiB;
  return 64 * MiB;
}

// ---- blocks ----

void GpuMemoryBlock::Initialise() {
  words = std::make_unique<uint64_t[]>(wordCount); // zeroed
  usedUnits = 0;
  // Image blocks hold raw memory and no buffer. requirements.size becomes the block size, and
  // allocationInfo is kept so AcquireMemory can repeat the same allocation after a release.
  if (type == BufferType::ImageMemory) {
    requirements.size = size;
    allocationInfo = {VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    allocationInfo.allocationSize = size;
    allocationInfo.memoryTypeIndex = FindMemoryType(requirements.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    if (!AllocateDeviceMemory(vkContext.device, &allocationInfo, nullptr, &memory))
      FatalError(messages::vulkan::allocateFailed);
    holdsMemory = true;
    return;
  }
  // Buffer blocks make their buffer, then memory with the kind's properties, bound at offset 0.
  if (!MemoryDevice().CreateBuffer(size, BlockUsageOf(type), &buffer)) {
    // Without its buffer the block never takes memory, so nothing is placed in it.
    PrintError(messages::vulkan::poolFailed);
    buffer = VK_NULL_HANDLE;
    return;
  }
  AllocateBufferMemory(&buffer, &memory, MemoryPropertiesOf(type));
  MemoryDevice().BindBufferMemory(buffer, memory, 0);
  holdsMemory = true;
}

GpuAllocation GpuMemoryBlock::FindFree(uint32_t bytes) {
  // A block whose memory was released takes it back first. A buffer block without a buffer never
  // can, so it reports empty.
  if (!holdsMemory) {
    if (type != BufferType::ImageMemory && buffer == VK_NULL_HANDLE) return GpuAllocation::Empty(type);
    AcquireMemory();
  }
  // The unit count rounds up and is at least one. Example: 5000 bytes in 2048-byte units needs 3
  // units, and 0 bytes still takes 1.
  const uint64_t needed = std::max<uint64_t>(1, (static_cast<uint64_t>(bytes) + unitSize - 1) / unitSize);
  uint16_t run = 0; // 16 bits: a run of 65536 units is never found
  int64_t start = -1;
  // First fit. A free run may cross words, since run and start carry over until a set bit or a
  // full word resets them; a full word is skipped whole.
  for (uint32_t w = 0; w < wordCount; ++w) {
    const uint64_t word = words[w];
    if (word == ~0ull) {
      run = 0;
      start = -1;
      continue;
    }
    for (int bit = 63; bit >= 0; --bit) {
      if ((word >> bit) & 1u) {
        run = 0;
        start = -1;
        continue;
      }
      if (start < 0) start = 64 * static_cast<int64_t>(w) + 63 - bit;
      ++run;
      if (run == needed) break;
    }
    // Checked after each word, so the run found ends in word w. The group is 0 here, and
    // AllocateImageMemory sets the real group.
    if (run >= needed)
      return {index, 0, static_cast<uint32_t>(start), static_cast<uint32_t>(needed), type};
  }
  return GpuAllocation::Empty(type);
}

void GpuMemoryBlock::MarkUsed(uint32_t first, uint32_t count) {
  SetUnitBits(words.get(), first, count, true);
  // In-use grows by count × unitSize; for example, 3 units of 2048 bytes add 6144.
  usedUnits += count;
  Graphics::AddVramInUse(static_cast<int64_t>(static_cast<uint64_t>(count) * unitSize));
}

void GpuMemoryBlock::MarkFree(uint32_t first, uint32_t count) {
  SetUnitBits(words.get(), first, count, false);
  // Freeing the last used units returns the block's memory before usedUnits drops. For example,
  // with usedUnits 3, freeing 3 releases the memory and leaves 0. The block keeps its buffer and
  // takes memory again on its next FindFree.
  if (count == usedUnits) ReleaseMemory();
  usedUnits -= count;
  Graphics::AddVramInUse(-static_cast<int64_t>(static_cast<uint64_t>(count) * unitSize));
}

void GpuMemoryBlock::ReleaseMemory() {
  // Only the memory goes; the buffer and the bit words stay.
  FreeDeviceMemory(vkContext.device, memory, nullptr);
  memory = VK_NULL_HANDLE;
  holdsMemory = false;
}

void GpuMemoryBlock::AcquireMemory() {
  // Image blocks repeat the stored allocationInfo, and buffer blocks allocate to their buffer's
  // requirements. Either failure is fatal.
  if (type == BufferType::ImageMemory) {
    if (!AllocateDeviceMemory(vkContext.device, &allocationInfo, nullptr, &memory))
      FatalError(messages::vulkan::allocateFailed);
  } else {
    AllocateBufferMemory(&buffer, &memory, MemoryPropertiesOf(type));
  }
  holdsMemory = true;
}

// ---- the allocator ----

bool GpuAllocator::IsInitialised() { return Pools().initialised; }

std::vector<GpuMemoryBlock>& GpuAllocator::Blocks(BufferType type) {
  // Type values above 8 map to the last list.
  return Pools().lists[std::min<size_t>(static_cast<size_t>(type), 8)];
}

std::vector<std::vector<GpuMemoryBlock>>& GpuAllocator::ImageGroups() { return Pools().imageGroups; }

GpuMemoryBlock& GpuAllocator::BlockOf(const GpuAllocation& allocation) {
  // There are no bounds checks, so the allocation must come from this allocator and its block must
  // still exist.
  if (allocation.type == BufferType::ImageMemory) return Pools().imageGroups[allocation.group][allocation.block];
  return Blocks(allocation.type)[allocation.block];
}

vk::Buffer& GpuAllocator::NullBuffer() {
  static vk::Buffer* none = nullptr;
  // Before Init or after Shutdown, a single default vk::Buffer is handed out; it is made once and
  // kept.
  if (Pools().nullBuffer != nullptr) return *Pools().nullBuffer;
  if (none == nullptr) none = new vk::Buffer(); // stays null: nothing was created
  return *none;
}

GpuAllocation GpuAllocator::Allocate(uint32_t size, BufferType type, uint32_t group) {
  if (static_cast<uint8_t>(type) > 8) FatalError(messages::vulkan::unsupportedAllocationType);
  PoolState& pools = Pools();
  if (type == BufferType::ImageMemory && group >= pools.imageGroups.size()) return GpuAllocation::Empty(type);
  std::vector<GpuMemoryBlock>& list =
      type == BufferType::ImageMemory ? pools.imageGroups[group] : pools.lists[static_cast<size_t>(type)];
  if (list.empty()) return GpuAllocation::Empty(type); // pools not built
  // First fit over the blocks in list order: the first block with a long enough free run gets the
  // units.
  for (GpuMemoryBlock& block : list) {
    GpuAllocation found = block.FindFree(size);
    if (!found.IsEmpty()) {
      block.MarkUsed(found.firstUnit, found.unitCount);
      return found;
    }
  }
  // Reached only when no block has room. A request over 2 GiB gets no new block.
  if (size > largestRequest) {
    PrintError(messages::vulkan::allocationTooBig);
    return GpuAllocation::Empty(type);
  }
  // The new block doubles from the first block's size until the request fits and always has 512
  // units. Example: Vertex (16 MiB first block) asking for 40 MiB gets a 64 MiB block with 128 KiB
  // units. The block's index is its list position, and it copies the first block's requirements.
  uint64_t blockSize = list.front().size;
  while (blockSize < size) blockSize *= 2;
  const VkMemoryRequirements requirements = list.front().requirements;
  list.push_back(MakeBlock(static_cast<uint32_t>(blockSize), static_cast<uint32_t>(blockSize / 512),
                           static_cast<uint16_t>(list.size()), type, requirements));
  GpuMemoryBlock& block = list.back();
  GpuAllocation found = block.FindFree(size);
  if (!found.IsEmpty()) block.MarkUsed(found.firstUnit, found.unitCount);
  return found;
}

GpuAllocation GpuAllocator::AllocateImageMemory(VkImage image) {
  const VkMemoryRequirements needs = MemoryDevice().ImageRequirements(image);
  auto& groups = Pools().imageGroups;
  size_t group = 0;
  // Uses the first group whose alignment equals the image's and whose first block is larger than
  // the image; otherwise a new group is started.
  while (group < groups.size() &&
         !(groups[group].front().requirements.alignment == needs.alignment && groups[group].front().size > needs.size))
    ++group;
  if (group == groups.size()) {
    // Example: alignment 4096 and a 200 KiB image give a 4 MiB block of 4096-byte units, which is
    // 1024 units in 16 words.
    GpuMemoryBlock first = MakeBlock(ImagePoolBlockSize(static_cast<uint32_t>(needs.size)),
                                     static_cast<uint32_t>(needs.alignment), 0, BufferType::ImageMemory, needs);
    groups.emplace_back();
    groups.back().push_back(std::move(first));
  }
  // The size is clamped to 32 bits for Allocate, which may add a block to this group.
  GpuAllocation allocation =
      Allocate(static_cast<uint32_t>(std::min<VkDeviceSize>(needs.size, 0xFFFFFFFFu)), BufferType::ImageMemory,
               static_cast<uint32_t>(group));
  if (allocation.IsEmpty()) return allocation;
  allocation.group = static_cast<uint16_t>(group);
  const GpuMemoryBlock& block = groups[group][allocation.block];
  // The image is bound at firstUnit × unitSize bytes into the block's memory.
  MemoryDevice().BindImageMemory(image, block.memory, static_cast<VkDeviceSize>(allocation.firstUnit) * block.unitSize);
  return allocation;
}

void GpuAllocator::ReleaseImageAllocation(const GpuAllocation& allocation) {
  // An empty allocation or an unknown group is ignored. Freeing may release the block's memory.
  if (allocation.IsEmpty() || allocation.group >= Pools().imageGroups.size()) return;
  Pools().imageGroups[allocation.group][allocation.block].MarkFree(allocation.firstUnit, allocation.unitCount);
}

// Runs once until Shutdown. It needs vkContext.deviceProperties filled in, which InitWindow does.
void GpuAllocator::Init() {
  PoolState& pools = Pools();
  if (pools.initialised) return;
  const VkPhysicalDeviceMemoryProperties memory = MemoryDevice().MemoryProperties();
  const VkPhysicalDeviceLimits& limits = vkContext.deviceProperties.limits;
  // nullSize is 2,000,000 bytes or the device's uniform range, whichever is smaller. Uniform units
  // are at least 128 bytes and storage units at least 262144.
  const uint32_t nullSize = std::min<uint32_t>(2000000, limits.maxUniformBufferRange);
  const auto uniformUnit = static_cast<uint32_t>(std::max<VkDeviceSize>(128, limits.minUniformBufferOffsetAlignment));
  const auto storageUnit =
      static_cast<uint32_t>(std::max<VkDeviceSize>(262144, limits.minStorageBufferOffsetAlignment));

  // Staging heap: the largest heap with a host-visible and a host-coherent memory type.
  VkDeviceSize heapSize = 0;
  for (uint32_t heap = 0; heap < memory.memoryHeapCount; ++heap) {
    bool visible = false, coherent = false;
    for (uint32_t t = 0; t < memory.memoryTypeCount; ++t) {
      if (memory.memoryTypes[t].heapIndex != heap) continue;
      visible |= (memory.memoryTypes[t].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) != 0;
      coherent |= (memory.memoryTypes[t].propertyFlags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
    }
    if (visible && coherent && memory.memoryHeaps[heap].size > heapSize) heapSize = memory.memoryHeaps[heap].size;
  }
  // Staging gets 16 MiB when the heap is 64 MiB or more, otherwise a quarter of it. For example, a
  // 32 MiB heap gives 8 MiB, and no such heap gives 0.
  const auto stagingSize = static_cast<uint32_t>(heapSize >= 64ull * MiB ? 16ull * MiB : heapSize / 4);
  InitStagingBuffer(stagingSize);

  struct First {
    BufferType type;
    uint32_t size, unit;
  };
  // The first block and unit size for each buffer kind. ImageMemory has none here; its groups are
  // made by AllocateImageMemory.
  const First firsts[] = {
      {BufferType::Vertex, 16 * MiB, 2048},           {BufferType::Index, 8 * MiB, 1024},
      {BufferType::UniformHost, 4 * MiB, uniformUnit}, {BufferType::Uniform, 4 * MiB, uniformUnit},
      {BufferType::Storage, 4 * MiB, storageUnit},     {BufferType::StorageCopySrc, 4 * MiB, storageUnit},
      {BufferType::UniformCopySrc, 4 * MiB, uniformUnit}, {BufferType::UniformHostCopySrc, 4 * MiB, uniformUnit},
  };
  for (const First& first : firsts)
    pools.lists[static_cast<size_t>(first.type)].push_back(MakeBlock(first.size, first.unit, 0, first.type, {}));
  // Rarely used kinds take their memory on first use.
  for (BufferType type : {BufferType::StorageCopySrc, BufferType::UniformCopySrc, BufferType::UniformHostCopySrc}) {
    GpuMemoryBlock& block = pools.lists[static_cast<size_t>(type)].front();
    if (block.holdsMemory) block.ReleaseMemory();
  }
  InitTextureStaging(textureStagingSize);
  frameScratch.Reset(frameScratchSize);
  pools.initialised = true;

  // The null buffer is a Uniform buffer of nullSize bytes filled with zeros, and NullBuffer
  // returns it from here on.
  pools.nullBuffer = new vk::Buffer();
  Graphics::CreateBuffer(nullSize, pools.nullBuffer, BufferType::Uniform);
  // calloc's fresh pages read as zeros without being faulted in one by one.
  const std::unique_ptr<void, decltype(&std::free)> zeros(std::calloc(nullSize, 1), &std::free);
  // A failed calloc throws std::bad_alloc.
  if (!zeros) throw std::bad_alloc();
  Graphics::BufferData(pools.nullBuffer, 0, nullSize, zeros.get());
}

void GpuAllocator::Shutdown() {
  PoolState& pools = Pools();
  if (!pools.initialised) return;
  // Staging goes first, then list 1, the image groups and lists 0, 2, 3, 5, 6, 7 and 8.
  ShutdownStaging();
  auto& lists = pools.lists;
  for (GpuMemoryBlock& block : lists[1]) DestroyBlock(block);
  for (auto& group : pools.imageGroups)
    for (GpuMemoryBlock& block : group) DestroyBlock(block);
  for (size_t type : {0, 2, 7, 3, 8, 5, 6})
    for (GpuMemoryBlock& block : lists[type]) DestroyBlock(block);
  // The transfer semaphore and fence need the device to destroy them; their handles are nulled
  // either way.
  if (vkContext.device != VK_NULL_HANDLE) {
    if (vkContext.transferSemaphore) vkDestroySemaphore(vkContext.device, vkContext.transferSemaphore, nullptr);
    if (vkContext.transferFence) vkDestroyFence(vkContext.device, vkContext.transferFence, nullptr);
  }
  vkContext.transferSemaphore = VK_NULL_HANDLE;
  vkContext.transferFence = VK_NULL_HANDLE;
  frameScratch.Reset(0);
  if (vk::Buffer* handle = pools.nullBuffer) {
    // The pools are gone already: the buffer is destroyed directly, the record goes with the handle.
    vk::BufferRecord* record = handle->GetRecord();
    if (record->buffer != VK_NULL_HANDLE) MemoryDevice().DestroyBuffer(record->buffer);
    record->buffer = VK_NULL_HANDLE;
    record->pendingOps = 0;
    record->SetNull(true);
    record->allocation = GpuAllocation::Empty(BufferType::Uniform);
    handle->Reset();
    delete handle;
  }
  // The lists are cleared and initialised is reset, so Init can build the pools again.
  for (auto& list : lists) list.clear();
  pools.imageGroups.clear();
  pools.nullBuffer = nullptr;
  pools.initialised = false;
}

namespace Graphics {
uint64_t GetVramAllocated() { return vramAllocated; }
uint64_t GetVramInUse() { return vramInUse; }
// The change goes through int64, so negative byte counts subtract.
void AddVramInUse(int64_t bytes) { vramInUse = static_cast<uint64_t>(static_cast<int64_t>(vramInUse) + bytes); }
uint64_t GetVramSize() {
  const VkPhysicalDeviceMemoryProperties memory = MemoryDevice().MemoryProperties();
  uint64_t total = 0;
  for (uint32_t i = 0; i < memory.memoryHeapCount; ++i) {
    if (memory.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) total += memory.memoryHeaps[i].size;
  }
  return total;
}
} // namespace Graphics
} // namespace zel
