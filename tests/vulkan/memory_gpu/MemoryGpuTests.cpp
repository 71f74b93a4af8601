// The pools, buffers, staging and texture uploads on lavapipe with the
// validation layer on: buffer contents and a mip chain read back, and 200
// frames of create, write and free end validation-clean with the VRAM in
// use back at its baseline. Runs on the shared test device and its GPU flush.
#include "Engine/vulkan/Buffer.h"
#include "Engine/vulkan/CommandBuffers.h"
#include "Engine/vulkan/DeferredDescriptor.h"
#include "Engine/vulkan/DeferredDestruction.h"
#include "Engine/vulkan/Image.h"
#include "Engine/vulkan/Memory.h"
#include "Engine/vulkan/detail/MemoryDevice.h"
#include "Engine/vulkan/Staging.h"
#include "Engine/vulkan/VulkanContext.h"
#include "tests/support/LogCapture.h"
#include "tests/support/VulkanTestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace zel {
namespace {

class MemoryGpu : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(test::CreateVulkanTestDevice()); }
  static void TearDownTestSuite() { test::DestroyVulkanTestDevice(); }
  void TearDown() override {
    EXPECT_TRUE(test::ValidationMessages().empty()) << test::ValidationMessages().front();
  }

  // The GPU part of the per-frame flush; nothing is rendered, so the frame's
  // transfer signal is consumed by an empty submission.
  static void Frame() { test::RunGpuFlush(); }

  // A host-visible buffer of its own (outside the pools and their counters).
  struct HostBuffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    explicit HostBuffer(VkDeviceSize size) {
      VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
      info.size = size;
      info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
      vkCreateBuffer(vkContext.device, &info, nullptr, &buffer);
      VkMemoryRequirements needs;
      vkGetBufferMemoryRequirements(vkContext.device, buffer, &needs);
      VkMemoryAllocateInfo allocation{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
      allocation.allocationSize = needs.size;
      allocation.memoryTypeIndex = FindMemoryType(
          needs.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
      vkAllocateMemory(vkContext.device, &allocation, nullptr, &memory);
      vkBindBufferMemory(vkContext.device, buffer, memory, 0);
    }
    ~HostBuffer() {
      vkDestroyBuffer(vkContext.device, buffer, nullptr);
      vkFreeMemory(vkContext.device, memory, nullptr);
    }
    std::vector<uint8_t> Read(VkDeviceSize size) const {
      std::vector<uint8_t> bytes(size);
      void* mapped = nullptr;
      vkMapMemory(vkContext.device, memory, 0, size, 0, &mapped);
      std::memcpy(bytes.data(), mapped, size);
      vkUnmapMemory(vkContext.device, memory);
      return bytes;
    }
  };

  static std::vector<uint8_t> ReadBack(const vk::Buffer& buffer) {
    const uint32_t size = buffer.GetSize();
    HostBuffer host(size);
    VkCommandBuffer commands = BeginOneShotCommands();
    const VkBufferCopy region{0, 0, size};
    vkCmdCopyBuffer(commands, buffer.GetRecord()->buffer, host.buffer, 1, &region);
    EndOneShotCommands(commands);
    return host.Read(size);
  }

  struct PooledImage {
    VkImage image = VK_NULL_HANDLE;
    GpuAllocation units;
  };
  static PooledImage MakeTexture(uint32_t width, uint32_t height, uint32_t levels, const std::vector<uint8_t>& pixels) {
    PooledImage made;
    VkDeviceMemory unused = VK_NULL_HANDLE;
    made.units = CreateImage(width, height, levels, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_TILING_OPTIMAL,
                             VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT |
                                 VK_IMAGE_USAGE_SAMPLED_BIT,
                             VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, &made.image, &unused, true);
    QueueTextureUpload(width, height, pixels.data(), pixels.size(), true, made.image, VK_NULL_HANDLE, nullptr, levels);
    return made;
  }
  static void Release(const PooledImage& made) {
    Graphics::QueueDestroyImage(made.image);
    Graphics::QueueFreeImageAllocation(made.units);
  }
};

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 11));
  return bytes;
}

TEST_F(MemoryGpu, BufferContentsReadBack) {
  vk::Buffer host, device, large;
  Graphics::CreateBuffer(300, host, BufferType::UniformHostCopySrc);
  Graphics::CreateBuffer(1000, device, BufferType::UniformCopySrc);
  // Larger than the staging buffer: split over an early submit.
  const uint32_t largeSize = StagingSize() + 4096;
  Graphics::CreateBuffer(largeSize, large, BufferType::StorageCopySrc);
  std::vector<uint8_t> hostBytes = Pattern(300, 1);
  Graphics::BufferData(host, 0, 300, hostBytes.data());
  const std::vector<uint8_t> patch = Pattern(40, 99);
  Graphics::BufferData(host, 100, 40, patch.data()); // the later write wins
  std::memcpy(hostBytes.data() + 100, patch.data(), 40);
  const std::vector<uint8_t> deviceBytes = Pattern(1000, 5);
  Graphics::BufferData(device, 0, 1000, deviceBytes.data());
  const std::vector<uint8_t> largeBytes = Pattern(largeSize, 9);
  Graphics::BufferData(large, 0, largeSize, largeBytes.data());
  Frame();
  EXPECT_EQ(ReadBack(host), hostBytes);
  EXPECT_EQ(ReadBack(device), deviceBytes);
  EXPECT_EQ(ReadBack(large), largeBytes);

  // Free, create again and write in one frame: the new buffer holds the new bytes.
  Graphics::FreeBuffer(device);
  Graphics::CreateBuffer(2000, device, BufferType::UniformCopySrc);
  const std::vector<uint8_t> fresh = Pattern(2000, 77);
  Graphics::BufferData(device, 0, 2000, fresh.data());
  Frame();
  EXPECT_EQ(ReadBack(device), fresh);

  Graphics::FreeBuffer(host);
  Graphics::FreeBuffer(device);
  Graphics::FreeBuffer(large);
  Frame();
}

// Zero runs are filled on the device, in order with the staged copies: the
// later of two overlapping writes wins whichever way each went, and a frame
// of zero runs alone still reaches the buffer.
TEST_F(MemoryGpu, ZeroRunsFilledOnTheDeviceReadBackInWriteOrder) {
  vk::Buffer buffer;
  Graphics::CreateBuffer(6000, buffer, BufferType::UniformCopySrc);
  std::vector<uint8_t> expected = Pattern(6000, 3);
  Graphics::BufferData(buffer, 0, 6000, expected.data());
  const std::vector<uint8_t> zeros(2000, 0);
  Graphics::BufferData(buffer, 1001, 1000, zeros.data()); // unaligned, over the pattern
  std::fill_n(expected.begin() + 1001, 1000, 0);
  const std::vector<uint8_t> patch = Pattern(100, 50);
  Graphics::BufferData(buffer, 1500, 100, patch.data()); // over the zeros
  std::copy(patch.begin(), patch.end(), expected.begin() + 1500);
  std::vector<uint8_t> slot(2004, 0);
  std::fill_n(slot.begin(), 4, uint8_t{0xab});
  Graphics::BufferData(buffer, 3000, 2004, slot.data());
  std::copy(slot.begin(), slot.end(), expected.begin() + 3000);
  Frame();
  EXPECT_EQ(ReadBack(buffer), expected);

  Graphics::BufferData(buffer, 0, 2000, zeros.data());
  std::fill_n(expected.begin(), 2000, 0);
  Frame();
  EXPECT_EQ(ReadBack(buffer), expected);
  Graphics::FreeBuffer(buffer);
  Frame();
}

TEST_F(MemoryGpu, ThreeLevelMipChainReadsBack) {
  // 8x8 pixels in 2x2 blocks of one grey each, so each level halves exactly.
  const uint8_t greys[4][4] = {{0, 40, 80, 120}, {200, 160, 120, 80}, {10, 20, 30, 40}, {250, 250, 0, 0}};
  std::vector<uint8_t> pixels(8 * 8 * 4);
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x) {
      uint8_t* p = &pixels[(y * 8 + x) * 4];
      p[0] = p[1] = p[2] = greys[y / 2][x / 2];
      p[3] = 255;
    }
  const uint64_t inUse = Graphics::GetVramInUse();
  const PooledImage texture = MakeTexture(8, 8, 3, pixels);
  EXPECT_FALSE(texture.units.IsEmpty());
  EXPECT_GT(Graphics::GetVramInUse(), inUse);
  Frame();
  EXPECT_EQ(QueuedTextureUploadCount(), 0u);

  EXPECT_EQ(test::ReadImageLevel(texture.image, 0, 8, 8), pixels);
  const std::vector<uint8_t> level1 = test::ReadImageLevel(texture.image, 1, 4, 4);
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) {
      SCOPED_TRACE("level 1 at " + std::to_string(x) + "," + std::to_string(y));
      EXPECT_NEAR(level1[(y * 4 + x) * 4], greys[y][x], 1);
      EXPECT_EQ(level1[(y * 4 + x) * 4 + 3], 255);
    }
  const std::vector<uint8_t> level2 = test::ReadImageLevel(texture.image, 2, 2, 2);
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 2; ++x) {
      SCOPED_TRACE("level 2 at " + std::to_string(x) + "," + std::to_string(y));
      const int mean = (greys[2 * y][2 * x] + greys[2 * y][2 * x + 1] + greys[2 * y + 1][2 * x] +
                        greys[2 * y + 1][2 * x + 1]) / 4;
      EXPECT_NEAR(level2[(y * 2 + x) * 4], mean, 1);
    }

  Release(texture);
  Frame();
  EXPECT_EQ(Graphics::GetVramInUse(), inUse);
}

TEST_F(MemoryGpu, ATextureFillingTheWholeTextureStagingBufferUploads) {
  constexpr uint32_t width = 2048, height = 4096; // 33554432 bytes: two staging chunks
  std::vector<uint8_t> pixels(size_t{width} * height * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    const size_t row = i / (width * 4);
    pixels[i] = static_cast<uint8_t>(row);
    pixels[i + 1] = static_cast<uint8_t>(row >> 8);
    pixels[i + 2] = static_cast<uint8_t>(i >> 2);
    pixels[i + 3] = 255;
  }
  const PooledImage texture = MakeTexture(width, height, 1, pixels);
  Frame();
  EXPECT_EQ(test::ReadImageLevel(texture.image, 0, width, height), pixels);
  Release(texture);
  Frame();
}

TEST_F(MemoryGpu, FormatsPooledAndDedicatedImagesAndTransitions) {
  EXPECT_NE(FindDepthFormat(true), VK_FORMAT_UNDEFINED);
  EXPECT_NE(FindDepthFormat(false), VK_FORMAT_UNDEFINED);
  {
    test::LogCapture log;
    EXPECT_EQ(FindSupportedFormat({VK_FORMAT_R8G8B8A8_UNORM}, VK_IMAGE_TILING_OPTIMAL,
                                  VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT),
              VK_FORMAT_UNDEFINED);
    EXPECT_TRUE(log.Contains("Failed to find a supported format"));
  }

  // The same size twice: pooled units of an image group, then dedicated memory counted as in use.
  const uint64_t inUse = Graphics::GetVramInUse();
  const PooledImage pooled = MakeTexture(64, 64, 1, std::vector<uint8_t>(64 * 64 * 4, 200));
  EXPECT_FALSE(pooled.units.IsEmpty());
  EXPECT_EQ(pooled.units.type, BufferType::ImageMemory);
  VkImage dedicated = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  const uint64_t beforeDedicated = Graphics::GetVramInUse();
  const GpuAllocation none = CreateImage(64, 64, 1, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_TILING_OPTIMAL,
                                         VK_IMAGE_USAGE_SAMPLED_BIT, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, &dedicated,
                                         &memory, false);
  EXPECT_TRUE(none.IsEmpty());
  ASSERT_NE(memory, VK_NULL_HANDLE);
  VkMemoryRequirements needs;
  vkGetImageMemoryRequirements(vkContext.device, dedicated, &needs);
  EXPECT_EQ(Graphics::GetVramInUse(), beforeDedicated + needs.size);
  Graphics::QueueDestroyImage(dedicated);
  Graphics::QueueFreeMemory(memory);

  {
    // Unsupported layouts log and record nothing.
    test::LogCapture log;
    VkCommandBuffer commands = BeginOneShotCommands();
    TransitionImageLayout(pooled.image, VK_IMAGE_ASPECT_COLOR_BIT, commands, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                          VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, 1);
    TransitionImageLayout(pooled.image, VK_IMAGE_ASPECT_COLOR_BIT, commands, VK_IMAGE_LAYOUT_UNDEFINED,
                          VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, 1);
    EndOneShotCommands(commands);
    EXPECT_TRUE(log.Contains("Unsupported layout transition src!"));
    EXPECT_TRUE(log.Contains("Unsupported layout transition dst!"));
  }
  Frame(); // the upload, then the dedicated image and its memory
  Release(pooled);
  Frame();
  EXPECT_EQ(Graphics::GetVramInUse(), inUse);
}

TEST_F(MemoryGpu, TwoHundredFramesOfCreateWriteAndFreeEndAtTheBaseline) {
  const uint64_t inUse = Graphics::GetVramInUse();
  const uint64_t allocated = Graphics::GetVramAllocated();
  std::deque<std::vector<vk::Buffer>> live;
  std::deque<PooledImage> textures;
  for (uint32_t frame = 0; frame < 200; ++frame) {
    std::vector<vk::Buffer>& made = live.emplace_back(3);
    const uint32_t sizes[3] = {1500 + frame, 64, 4096 * (frame % 5 + 1)};
    const BufferType types[3] = {BufferType::Vertex, BufferType::UniformHost, BufferType::Index};
    for (int i = 0; i < 3; ++i) {
      Graphics::CreateBuffer(sizes[i], made[i], types[i]);
      const std::vector<uint8_t> bytes = Pattern(sizes[i], static_cast<uint8_t>(frame));
      Graphics::BufferData(made[i], 0, sizes[i], bytes.data());
    }
    if (live.size() > 2) {
      // Freed two frames later; every other set is dropped instead of freed.
      if (frame % 2 == 0)
        for (vk::Buffer& buffer : live.front()) Graphics::FreeBuffer(buffer);
      live.pop_front();
    }
    if (frame % 25 == 0) textures.push_back(MakeTexture(16, 16, 1, Pattern(16 * 16 * 4, 3)));
    if (textures.size() > 1) {
      Release(textures.front());
      textures.pop_front();
    }
    Frame();
  }
  for (auto& set : live)
    for (vk::Buffer& buffer : set) Graphics::FreeBuffer(buffer);
  live.clear();
  for (const PooledImage& texture : textures) Release(texture);
  Frame();
  Frame();
  EXPECT_EQ(Graphics::GetVramInUse(), inUse);
  EXPECT_LE(Graphics::GetVramAllocated(), allocated) << "emptied blocks gave their memory back";
}

} // namespace
} // namespace zel
