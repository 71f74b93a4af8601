// Textures on lavapipe with the validation layer on: the default white
// texture, a texture created and destroyed in one frame, uploads with their
// mip chains and pixel read-back, CPU copies, sizes past the device's limit,
// and the texture loaders over a pack of the test's own (a missing entry
// gives one box and an empty result). Brings up its own device
// (tests/support/VulkanTestDevice.h) and runs the GPU flush itself.
#include "Engine/assets/ImageLoaders.h"
#include "Engine/assets/Texture.h"
#include "Engine/assets/image/PngEncoder.h"
#include "Engine/core/Config.h"
#include "Engine/vulkan/CommandBuffers.h"
#include "Engine/vulkan/Staging.h"
#include "Engine/vulkan/VulkanContext.h"
#include "tests/assets/pack/PackTestSupport.h"
#include "tests/support/VulkanTestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace zel {
namespace {

uint8_t* NewPixels(const std::vector<uint8_t>& bytes) {
  auto* block = new uint8_t[bytes.size()];
  std::memcpy(block, bytes.data(), bytes.size());
  return block;
}

class TextureGpu : public test::PackFixture {
protected:
  static void SetUpTestSuite() {
    ASSERT_NO_FATAL_FAILURE(test::CreateVulkanTestDevice());
    Frame();
  }
  static void TearDownTestSuite() { test::DestroyVulkanTestDevice(); }

  void TearDown() override {
    Frame();
    EXPECT_EQ(QueuedTextureUploadCount(), 0u);
    EXPECT_EQ(Graphics::QueuedDestructionCount(), 0u);
    auto& messages = test::ValidationMessages();
    EXPECT_TRUE(messages.empty()) << messages.front();
    messages.clear();
  }

  static void Frame() { test::RunGpuFlush(); }

  // width x height pixels whose every byte differs (alpha included).
  static std::vector<uint8_t> Pattern(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes(size_t{width} * height * 4);
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = uint8_t(i * 13 + 5);
    return bytes;
  }
};

TEST_F(TextureGpu, DefaultTextureIsOneWhitePixelWithoutACpuCopy) {
  Texture_Init();
  ASSERT_NE(DefaultTexture, nullptr);
  const Texture& white = *DefaultTexture;
  EXPECT_EQ(white.kind, Resources::resourceKindTexture);
  EXPECT_EQ(white.width, 1);
  EXPECT_EQ(white.height, 1);
  EXPECT_EQ(white.mipLevels, 1u);
  EXPECT_EQ(white.magFilter, textureFilterLinear);
  EXPECT_EQ(white.minFilter, textureFilterLinear);
  EXPECT_TRUE(white.hasGpuResources);
  EXPECT_NE(white.srgbView, VK_NULL_HANDLE);
  EXPECT_NE(white.unormView, VK_NULL_HANDLE);
  EXPECT_NE(white.sampler, VK_NULL_HANDLE);
  EXPECT_NE(white.pendingUpload, nullptr);
  Frame();
  EXPECT_EQ(white.pendingUpload, nullptr) << "the flush tells the texture its upload is done";
  EXPECT_EQ(test::ReadImageLevel(white.image, 0, 1, 1), (std::vector<uint8_t>{255, 255, 255, 255}));
  // What materials bind: the sRGB view by default, the linear one on request.
  VkImageView view = VK_NULL_HANDLE;
  VkSampler sampler = VK_NULL_HANDLE;
  ASSERT_TRUE(white.ViewAndSampler(true, view, sampler));
  EXPECT_EQ(view, white.srgbView);
  EXPECT_EQ(sampler, white.sampler);
  ASSERT_TRUE(white.ViewAndSampler(false, view, sampler));
  EXPECT_EQ(view, white.unormView);

  EXPECT_EQ(white.cpuPixels, nullptr);
  const Vector4 pixel = white.GetPixel(0, 0);
  EXPECT_EQ(pixel.x + pixel.y + pixel.z + pixel.w, 0.0f);
  EXPECT_TRUE(log.Contains("Cannot GetPixel() of a read/write disabled Texture!")) << log.Text();
  const Vector4 sampled = white.Sample(Vector2(0.5f, 0.5f));
  EXPECT_EQ(sampled.w, 1.0f);
  EXPECT_TRUE(log.Contains("Tried to sample a readWrite disabled texture!")) << log.Text();

  Texture_Shutdown();
  EXPECT_EQ(DefaultTexture, nullptr);
  EXPECT_EQ(Graphics::QueuedDestructionCount(), 5u) << "memory, image, two views and the sampler";
}

TEST_F(TextureGpu, CreatedAndDestroyedInOneFrame) {
  const uint64_t inUse = Graphics::GetVramInUse();
  const size_t queuedBefore = QueuedTextureUploadCount();
  auto* texture = new Texture(NewPixels(Pattern(64, 32)), 64, 32, textureFilterLinear, textureFilterDefault, nullptr);
  EXPECT_EQ(texture->mipLevels, 7u);
  EXPECT_EQ(QueuedTextureUploadCount(), queuedBefore + 1);
  TextureUpload* upload = texture->pendingUpload;
  ASSERT_NE(upload, nullptr);
  EXPECT_EQ(upload->owner, texture);
  delete texture;
  // Nothing is destroyed yet: the flush drops the cancelled upload first, then
  // destroys the objects; the validation layer sees no use of a destroyed image.
  EXPECT_TRUE(upload->cancelled);
  EXPECT_EQ(Graphics::QueuedDestructionCount(), 5u);
  Frame();
  EXPECT_EQ(QueuedTextureUploadCount(), 0u);
  EXPECT_EQ(Graphics::QueuedDestructionCount(), 0u);
  EXPECT_EQ(Graphics::GetVramInUse(), inUse);
}

TEST_F(TextureGpu, UploadBuildsTheMipChain) {
  const std::vector<uint8_t> pixels = Pattern(300, 300);
  Texture texture(NewPixels(pixels), 300, 300, textureFilterNearest, textureFilterDefault, nullptr);
  EXPECT_EQ(texture.mipLevels, 9u);
  EXPECT_EQ(texture.minFilter, textureFilterNearest);
  Frame();
  EXPECT_EQ(test::ReadImageLevel(texture.image, 0, 300, 300), pixels);
  EXPECT_EQ(test::ReadImageLevel(texture.image, 8, 1, 1).size(), 4u) << "the last level is readable";

  Config::Set("mipmapsEnabled", "0");
  Texture flat(NewPixels(pixels), 300, 300, textureFilterLinear, textureFilterDefault, nullptr);
  Config::Set("mipmapsEnabled", "1");
  EXPECT_EQ(flat.mipLevels, 1u);
  TextureSettings noMips;
  noMips.mipmaps = false;
  Texture unmipped(NewPixels(pixels), 300, 300, textureFilterLinear, textureFilterDefault, &noMips);
  EXPECT_EQ(unmipped.mipLevels, 1u);
  Frame();
  EXPECT_EQ(test::ReadImageLevel(flat.image, 0, 300, 300), pixels);
}

// Small images get their levels on the CPU, larger ones from the device's
// blits; either way each level must be what the blit makes of the one before.
// Each size's levels are read back, then level 0 is blitted down again on the
// device and the two chains compared (within one step of rounding).
TEST_F(TextureGpu, MipLevelsMadeOnTheCpuMatchTheDevicesBlits) {
  struct Case {
    uint32_t width, height;
  };
  const Case cases[] = {{32, 32}, {64, 16}, {5, 3}, {1, 7}, {100, 60}, {256, 256}, {300, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const std::vector<uint8_t> pixels = Pattern(c.width, c.height);
    Texture texture(NewPixels(pixels), static_cast<uint16_t>(c.width), static_cast<uint16_t>(c.height),
                    textureFilterLinear, textureFilterDefault, nullptr);
    ASSERT_GT(texture.mipLevels, 1u);
    Frame();
    std::vector<std::pair<uint32_t, uint32_t>> sizes{{c.width, c.height}};
    while (sizes.size() < texture.mipLevels)
      sizes.push_back({std::max(sizes.back().first / 2, 1u), std::max(sizes.back().second / 2, 1u)});
    std::vector<std::vector<uint8_t>> uploaded;
    for (uint32_t level = 0; level < texture.mipLevels; ++level)
      uploaded.push_back(test::ReadImageLevel(texture.image, level, sizes[level].first, sizes[level].second));
    EXPECT_EQ(uploaded[0], pixels);

    // The same level 0 blitted down by the device.
    VkCommandBuffer commands = BeginOneShotCommands();
    VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
    barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = texture.image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, texture.mipLevels, 0, 1};
    barrier.oldLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    barrier.srcAccessMask = VK_ACCESS_SHADER_READ_BIT;
    barrier.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr,
                         0, nullptr, 1, &barrier);
    EndOneShotCommands(commands);
    GenerateMipmaps(texture.image, static_cast<int32_t>(c.width), static_cast<int32_t>(c.height), texture.mipLevels);
    for (uint32_t level = 1; level < texture.mipLevels; ++level) {
      SCOPED_TRACE("level " + std::to_string(level));
      const std::vector<uint8_t> blitted =
          test::ReadImageLevel(texture.image, level, sizes[level].first, sizes[level].second);
      ASSERT_EQ(blitted.size(), uploaded[level].size());
      int worst = 0;
      for (size_t i = 0; i < blitted.size(); ++i) worst = std::max(worst, std::abs(blitted[i] - uploaded[level][i]));
      EXPECT_LE(worst, 1);
    }
  }
}

TEST_F(TextureGpu, ReadWriteTextureKeepsItsPixels) {
  // Rows in memory: (1, 2, 3, 4) (5, 6, 7, 8) / (9, 10, 11, 12) (13, 14, 15, 16).
  std::vector<uint8_t> pixels(16);
  for (uint8_t i = 0; i < 16; ++i)
    pixels[i] = uint8_t(i + 1);
  TextureSettings settings;
  settings.readWrite = true;
  Texture texture(NewPixels(pixels), 2, 2, textureFilterNearest, textureFilterNearest, &settings);
  ASSERT_NE(texture.cpuPixels, nullptr);
  const Vector4 first = texture.GetPixel(0, 0); // the pixel stored third: first of the last row
  EXPECT_FLOAT_EQ(first.x, 9 / 255.0f);
  EXPECT_FLOAT_EQ(first.w, 12 / 255.0f);
  const Vector4 top = texture.Sample(Vector2(0.75f, 0.5f)); // (1, 1): stored second
  EXPECT_FLOAT_EQ(top.x, 5 / 255.0f);
  const Vector4 outside = texture.GetPixel(2, 0);
  EXPECT_EQ(outside.x + outside.w, 0.0f);
  Frame();
  EXPECT_EQ(test::ReadImageLevel(texture.image, 0, 2, 2), pixels);
  EXPECT_EQ(log.Text(), "");
}

TEST_F(TextureGpu, SidePastTheDeviceLimitMakesNoGpuObjects) {
  const uint32_t limit = vkContext.deviceProperties.limits.maxImageDimension2D;
  ASSERT_LT(limit, 65535u);
  const uint16_t wide = uint16_t(limit + 1);
  const size_t queued = QueuedTextureUploadCount();
  Texture texture(NewPixels(std::vector<uint8_t>(size_t{wide} * 4)), wide, 1, textureFilterLinear, textureFilterDefault,
                  nullptr);
  EXPECT_FALSE(texture.hasGpuResources);
  VkImageView view = VK_NULL_HANDLE;
  VkSampler sampler = VK_NULL_HANDLE;
  EXPECT_FALSE(texture.ViewAndSampler(true, view, sampler));
  EXPECT_EQ(texture.image, VK_NULL_HANDLE);
  EXPECT_EQ(QueuedTextureUploadCount(), queued);
  EXPECT_TRUE(log.Contains("Texture size " + std::to_string(wide) + "x1 is not supported")) << log.Text();
}

TEST_F(TextureGpu, LoadersBuildTexturesFromThePack) {
  PixelBuffer picture(3, 2, true);
  for (uint32_t i = 0; i < picture.size; ++i)
    picture.data[i] = uint8_t(200 - i);
  const std::vector<uint8_t> png = EncodePng(&picture, true);
  test::RawPack p;
  const uint64_t entry = p.Record("icons.png", true);
  p.Marker();
  p.EndDirectory();
  p.Patch(entry, p.Block(std::string(png.begin(), png.end())));
  UsePack(p.bytes);

  TextureSettings settings;
  settings.readWrite = true;
  const sptr<Texture*> texture = Resources::Load_Texture("icons.png", textureFilterNearest, &settings);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width, 3);
  EXPECT_EQ(texture->height, 2);
  EXPECT_EQ(texture->magFilter, textureFilterNearest);
  EXPECT_EQ(texture->minFilter, textureFilterNearest);
  ASSERT_NE(texture->cpuPixels, nullptr);
  EXPECT_EQ(std::memcmp(texture->cpuPixels, picture.data, picture.size), 0) << "the image's block, now the texture's";
  Frame();
  EXPECT_EQ(test::ReadImageLevel(texture->image, 0, 3, 2),
            std::vector<uint8_t>(picture.data, picture.data + picture.size));

  // A missing entry: one box, an empty result, no GPU work.
  const size_t queued = QueuedTextureUploadCount();
  EXPECT_EQ(Resources::Load_Texture("missing.png", textureFilterLinear), nullptr);
  ASSERT_EQ(test::Dialogs().errorBoxes.size(), 1u);
  EXPECT_EQ(test::Dialogs().errorBoxes[0].text.rfind("File: 'missing.png' not found!", 0), 0u);
  EXPECT_EQ(QueuedTextureUploadCount(), queued);
  EXPECT_EQ(log.Text(), "");
}

// A run of disk images through one kept texture: the same size replaces its
// pixels in place (same image, views and sampler; the CPU copy too), another
// size makes a new texture, and a file that cannot be read or decoded leaves
// the kept texture as it was.
TEST_F(TextureGpu, DiskLoadsReuseATextureOfTheSameSize) {
  auto write = [&](const std::string& name, uint32_t width, uint32_t height, uint8_t seed) {
    PixelBuffer picture(int32_t(width), int32_t(height), true);
    for (uint32_t i = 0; i < picture.size; ++i)
      picture.data[i] = uint8_t(i * 7 + seed);
    const std::vector<uint8_t> png = EncodePng(&picture, true);
    std::ofstream(folder.Path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return std::vector<uint8_t>(picture.data, picture.data + picture.size);
  };
  const std::vector<uint8_t> a = write("a.png", 64, 32, 1), b = write("b.png", 64, 32, 2),
                             c = write("c.png", 16, 8, 3);
  std::ofstream(folder.Path() / "bad.png", std::ios::binary) << "not a picture";
  TextureSettings settings;
  settings.readWrite = true;
  Resources::ImageScratch scratch;
  auto load = [&](const std::string& name, const sptr<Texture*>& reuse) {
    return Resources::LoadDisk_TextureReusing(folder.Path() / name, textureFilterNearest, &settings, reuse, scratch);
  };

  const sptr<Texture*> first = load("a.png", {});
  ASSERT_NE(first, nullptr);
  Frame();
  EXPECT_EQ(test::ReadImageLevel(first->image, 0, 64, 32), a);
  const VkImage image = first->image;
  const VkImageView view = first->srgbView;

  const sptr<Texture*> same = load("b.png", first);
  EXPECT_EQ(same.Get(), first.Get());
  EXPECT_EQ(first->image, image);
  EXPECT_EQ(first->srgbView, view);
  EXPECT_EQ(std::memcmp(first->cpuPixels, b.data(), b.size()), 0);
  Frame();
  EXPECT_EQ(test::ReadImageLevel(first->image, 0, 64, 32), b);

  const sptr<Texture*> smaller = load("c.png", first);
  ASSERT_NE(smaller, nullptr);
  EXPECT_NE(smaller.Get(), first.Get());
  EXPECT_EQ(smaller->width, 16);
  Frame();
  EXPECT_EQ(test::ReadImageLevel(smaller->image, 0, 16, 8), c);
  EXPECT_EQ(test::ReadImageLevel(first->image, 0, 64, 32), b);
  EXPECT_EQ(log.Text(), "");

  testing::internal::CaptureStdout();
  EXPECT_EQ(load("bad.png", first), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "File '" + (folder.Path() / "bad.png").string() + "' is not a recognized type. Err Code: -1\n");
  EXPECT_EQ(load("missing.png", first), nullptr);
  EXPECT_TRUE(log.Contains("Could not open file: '" + (folder.Path() / "missing.png").string() + "'.")) << log.Text();
  EXPECT_EQ(QueuedTextureUploadCount(), 0u);
  Frame();
  EXPECT_EQ(test::ReadImageLevel(first->image, 0, 64, 32), b);
  EXPECT_FALSE(first->ReplacePixels(c.data(), 16, 8));
}

} // namespace
} // namespace zel
