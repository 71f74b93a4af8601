// The memory pools over a fake device: the occupancy bitmap and first-fit
// runs, memory given back by empty blocks, growth, the 2 GiB limit, image
// groups, the staging size rule and the VRAM counters.
#include "tests/vulkan/memory/MemoryFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace zel::test {
namespace {

class MemoryPools : public MemoryFixture {};

constexpr uint32_t U = 256; // uniform unit of the fixture

TEST_F(MemoryPools, BitmapRunsAndFirstFit) {
  struct Step {
    bool free;
    uint32_t value; // bytes to allocate, or the index of the allocation to free
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    uint32_t firstUnit, unitCount;
    uint64_t word0, word1;
  };
  const Case cases[] = {
      {"the first unit is the top bit of word 0", {{false, 1}}, 0, 1, 0x8000000000000000ull, 0},
      {"the next one-unit request gets unit 1", {{false, U}, {false, U}}, 1, 1, 0xC000000000000000ull, 0},
      {"a size rounds up to whole units", {{false, U + 1}}, 0, 2, 0xC000000000000000ull, 0},
      {"a run continues across a word boundary", {{false, 60 * U}, {false, 10 * U}}, 60, 10, ~0ull,
       0xFC00000000000000ull},
      {"a hole too small is passed over",
       {{false, U}, {false, U}, {false, U}, {true, 1}, {false, 2 * U}}, 3, 2, 0xB800000000000000ull, 0},
      {"a freed run is reused from the lowest unit", {{false, 4 * U}, {false, U}, {true, 0}, {false, 2 * U}}, 0, 2,
       0xC800000000000000ull, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(4ull << 20);
    std::vector<GpuAllocation> made;
    for (const Step& step : c.steps) {
      if (step.free) GpuAllocator::BlockOf(made[step.value]).MarkFree(made[step.value].firstUnit, made[step.value].unitCount);
      else made.push_back(GpuAllocator::Allocate(step.value, BufferType::UniformHost, 0));
    }
    const GpuAllocation& last = made.back();
    EXPECT_EQ(last.block, 0);
    EXPECT_EQ(last.group, 0);
    EXPECT_EQ(last.firstUnit, c.firstUnit);
    EXPECT_EQ(last.unitCount, c.unitCount);
    const GpuMemoryBlock& block = GpuAllocator::Blocks(BufferType::UniformHost)[0];
    EXPECT_EQ(block.words[0], c.word0);
    EXPECT_EQ(block.words[1], c.word1);
  }
}

TEST_F(MemoryPools, AnEmptiedBlockGivesItsMemoryBackAndTakesItAgain) {
  GpuMemoryBlock& block = GpuAllocator::Blocks(BufferType::UniformHost)[0];
  const uint64_t allocated = Graphics::GetVramAllocated();
  const uint64_t inUse = Graphics::GetVramInUse();
  const GpuAllocation a = GpuAllocator::Allocate(3 * U, BufferType::UniformHost, 0);
  EXPECT_EQ(Graphics::GetVramInUse(), inUse + 3 * U);
  block.MarkFree(a.firstUnit, a.unitCount);
  EXPECT_FALSE(block.holdsMemory);
  EXPECT_EQ(Graphics::GetVramAllocated(), allocated - block.size);
  EXPECT_EQ(Graphics::GetVramInUse(), inUse);
  const GpuAllocation b = GpuAllocator::Allocate(U, BufferType::UniformHost, 0);
  EXPECT_TRUE(block.holdsMemory);
  EXPECT_EQ(b.firstUnit, 0u);
  EXPECT_EQ(Graphics::GetVramAllocated(), allocated);
  block.MarkFree(b.firstUnit, b.unitCount);
}

TEST_F(MemoryPools, GrowthMakesBlocksOf512Units) {
  struct Case {
    const char* name;
    BufferType type;
    std::vector<uint32_t> before; // requests placed first
    uint32_t request;
    uint16_t block;
    uint32_t blockSize, unitSize, unitCount;
  };
  const Case cases[] = {
      // 4 MiB at 262144 bytes a unit: 16 units, no whole occupancy word.
      {"storage block 0 has no word", BufferType::Storage, {}, 1, 1, 4u << 20, 8192, 1},
      {"a request larger than block 0 doubles its size", BufferType::Vertex, {}, 20u << 20, 1, 32u << 20, 65536, 320},
      {"after block 0 fills, 1 KiB takes a 32 KiB unit", BufferType::Vertex, {16u << 20}, 1024, 1, 16u << 20, 32768,
       1},
      {"exactly 2 GiB is attempted", BufferType::Index, {}, 2147483648u, 1, 2147483648u, 4194304, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(4ull << 20);
    for (uint32_t bytes : c.before) EXPECT_FALSE(GpuAllocator::Allocate(bytes, c.type, 0).IsEmpty());
    const GpuAllocation a = GpuAllocator::Allocate(c.request, c.type, 0);
    EXPECT_EQ(a.block, c.block);
    EXPECT_EQ(a.unitCount, c.unitCount);
    const GpuMemoryBlock& block = GpuAllocator::Blocks(c.type)[c.block];
    EXPECT_EQ(block.size, c.blockSize);
    EXPECT_EQ(block.unitSize, c.unitSize);
    EXPECT_EQ(block.wordCount, 8u);
  }
  EXPECT_EQ(GpuAllocator::Blocks(BufferType::Storage)[0].wordCount, 0u);

  LogCapture log;
  const GpuAllocation tooBig = GpuAllocator::Allocate(2147483649u, BufferType::Index, 0);
  EXPECT_TRUE(tooBig.IsEmpty());
  EXPECT_EQ(tooBig.type, BufferType::Index);
  EXPECT_TRUE(log.Contains("Allocation WAY too big."));
}

TEST_F(MemoryPools, ImagesJoinGroupsByAlignmentAndSize) {
  struct Case {
    const char* name;
    VkDeviceSize size, alignment;
    uint16_t group;
    uint32_t groupBlockSize;
  };
  const Case cases[] = {
      {"32768 bytes start a group with a 4 MiB block", 32768, 256, 0, 4u << 20},
      {"1 MiB of the same alignment joins it", 1048576, 256, 0, 4u << 20},
      {"4 MiB does not (block 0 must be larger)", 4194304, 256, 1, 32u << 20},
      {"another alignment starts another group", 1024, 512, 2, 1u << 20},
  };
  VkImage image = reinterpret_cast<VkImage>(0x9000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    image = reinterpret_cast<VkImage>(reinterpret_cast<uintptr_t>(image) + 1);
    device->images[image] = {c.size, c.alignment, 0b01};
    const GpuAllocation a = GpuAllocator::AllocateImageMemory(image);
    EXPECT_EQ(a.group, c.group);
    EXPECT_EQ(a.type, BufferType::ImageMemory);
    const GpuMemoryBlock& block = GpuAllocator::ImageGroups()[c.group][0];
    EXPECT_EQ(block.size, c.groupBlockSize);
    EXPECT_EQ(block.unitSize, c.alignment);
    EXPECT_EQ(device->imageBindings[image].memory, block.memory);
    EXPECT_EQ(device->imageBindings[image].offset, VkDeviceSize{a.firstUnit} * c.alignment);
  }
  EXPECT_EQ(GpuAllocator::ImageGroups().size(), 3u);
  EXPECT_EQ(device->imageBindings[reinterpret_cast<VkImage>(0x9002)].offset, 32768u) << "after the first image";
  EXPECT_EQ(ImagePoolBlockSize(524287), 4u << 20);
  EXPECT_EQ(ImagePoolBlockSize(1048575), 8u << 20);
  EXPECT_EQ(ImagePoolBlockSize(8388608), 64u << 20);
}

// Dedicated image memory is counted in use from its allocation until it is
// freed, whoever frees it; memory that failed to allocate is never counted.
TEST_F(MemoryPools, DedicatedImageMemoryIsInUseUntilItIsFreed) {
  const VkImage image = reinterpret_cast<VkImage>(0xA001);
  device->images[image] = {196608, 256, 0b01};
  const uint64_t before = Graphics::GetVramInUse();
  VkDeviceMemory memory = VK_NULL_HANDLE;
  ASSERT_TRUE(AllocateDedicatedImageMemory(image, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, &memory));
  EXPECT_EQ(device->imageBindings[image].memory, memory);
  EXPECT_EQ(Graphics::GetVramInUse(), before + 196608);
  EXPECT_EQ(FreeDeviceMemory(VK_NULL_HANDLE, memory, nullptr), 196608u);
  EXPECT_EQ(Graphics::GetVramInUse(), before);
  EXPECT_EQ(FreeDeviceMemory(VK_NULL_HANDLE, memory, nullptr), 0u) << "freed once";
  EXPECT_EQ(Graphics::GetVramInUse(), before);

  LogCapture log;
  device->failAllocations = true;
  EXPECT_FALSE(AllocateDedicatedImageMemory(image, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, &memory));
  device->failAllocations = false;
  EXPECT_EQ(memory, VK_NULL_HANDLE);
  EXPECT_EQ(Graphics::GetVramInUse(), before);
  EXPECT_TRUE(log.Contains("Failed to allocate memory!"));
}

TEST_F(MemoryPools, StagingSizeFollowsTheLargestHostHeap) {
  for (auto [heap, staging] : {std::pair{256ull << 20, 16u << 20}, std::pair{32ull << 20, 8u << 20}}) {
    Build(heap);
    EXPECT_EQ(StagingSize(), staging);
  }
}

TEST_F(MemoryPools, AfterEverythingIsReleasedOnlyStagingAndHeldBlocksRemain) {
  vk::Buffer a, b;
  Graphics::CreateBuffer(5000, a, BufferType::Vertex);
  Graphics::CreateBuffer(100, b, BufferType::UniformHostCopySrc);
  Graphics::FreeBuffer(a);
  Graphics::FreeBuffer(b);
  Frame();
  uint64_t expected = StagingSize() + 33554432ull;
  for (BufferType type : {BufferType::Vertex, BufferType::Index, BufferType::UniformHost, BufferType::Uniform,
                          BufferType::Storage, BufferType::StorageCopySrc, BufferType::UniformHostCopySrc,
                          BufferType::UniformCopySrc})
    for (const GpuMemoryBlock& block : GpuAllocator::Blocks(type))
      if (block.holdsMemory) expected += block.size;
  EXPECT_FALSE(GpuAllocator::Blocks(BufferType::UniformHostCopySrc)[0].holdsMemory);
  EXPECT_EQ(Graphics::GetVramAllocated(), expected);
}

TEST_F(MemoryPools, FailuresAreFatalOrLogged) {
  struct Case {
    const char* message;
    std::function<void()> call;
  };
  const Case fatal[] = {
      {"Failed to find suitable memory type", [] { FindMemoryType(0b100, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT); }},
      {"Attempted to allocate buffer of unsupported type.",
       [] { GpuAllocator::Allocate(16, static_cast<BufferType>(9), 0); }},
      {"Failed to allocate memory!",
       [this] {
         device->failAllocations = true;
         device->images[reinterpret_cast<VkImage>(0x77)] = {64, 64, 1};
         GpuAllocator::AllocateImageMemory(reinterpret_cast<VkImage>(0x77));
       }},
  };
  for (const Case& c : fatal) {
    SCOPED_TRACE(c.message);
    try {
      c.call();
      ADD_FAILURE() << "no fatal error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  device->failAllocations = false;

  // A block whose buffer could not be made is never used.
  LogCapture log;
  device->failBuffers = true;
  EXPECT_TRUE(GpuAllocator::Allocate(64u << 20, BufferType::Vertex, 0).IsEmpty());
  EXPECT_TRUE(log.Contains("couldn't make a pool"));
  EXPECT_FALSE(GpuAllocator::Blocks(BufferType::Vertex).back().holdsMemory);
  device->failBuffers = false;
}

} // namespace
} // namespace zel::test
