// Texture logic that needs no device: mip counts, filter defaults, the
// sampler record, GetPixel and Sample addressing, and the size checks.
#include "Engine/assets/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zel {
namespace {

TEST(TextureMips, FullChainFollowsTheLongerSide) {
  struct Case {
    uint32_t width, height, levels;
  };
  const TextureSettings defaults;
  for (const Case& c : {Case{1, 1, 1}, Case{256, 100, 9}, Case{300, 300, 9}, Case{1024, 1, 11}, Case{1, 1024, 11},
                        Case{2, 1, 2}, Case{1023, 7, 10}, Case{65535, 1, 16}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(TextureMipLevels(c.width, c.height, defaults, true, true), c.levels);
  }
}

TEST(TextureMips, OneLevelWithoutMipmaps) {
  TextureSettings noMips;
  noMips.mipmaps = false;
  EXPECT_EQ(TextureMipLevels(256, 256, noMips, true, true), 1u);
  EXPECT_EQ(TextureMipLevels(256, 256, TextureSettings{}, false, true), 1u) << "mipmapsEnabled = 0";
  EXPECT_EQ(TextureMipLevels(256, 256, TextureSettings{}, true, false), 1u) << "no linear blits";
  // The sampler then clamps at LOD 1.0.
  EXPECT_EQ(TextureSamplerInfo(1, 1, noMips, 1, 16.0f).maxLod, 1.0f);
}

TEST(TextureMips, LevelSettingNeverCutsOrExceedsTheChain) {
  TextureSettings atlas;
  atlas.mipLevels = 2; // the font atlas
  EXPECT_EQ(TextureMipLevels(1024, 1024, atlas, true, true), 11u);
  atlas.mipLevels = 40;
  EXPECT_EQ(TextureMipLevels(4, 4, atlas, true, true), 3u);
}

TEST(TextureFilters, DefaultsResolveFromTheMagnificationFilter) {
  struct Case {
    uint8_t filter, minFilter, mag, min;
    VkSamplerMipmapMode mipmapMode;
  };
  for (const Case& c :
       {Case{255, 255, 1, 1, VK_SAMPLER_MIPMAP_MODE_LINEAR}, Case{0, 255, 0, 0, VK_SAMPLER_MIPMAP_MODE_NEAREST},
        Case{1, 0, 1, 0, VK_SAMPLER_MIPMAP_MODE_NEAREST}, Case{0, 1, 0, 1, VK_SAMPLER_MIPMAP_MODE_LINEAR}}) {
    SCOPED_TRACE(std::to_string(c.filter) + " / " + std::to_string(c.minFilter));
    uint8_t mag = 9, min = 9;
    ResolveTextureFilters(c.filter, c.minFilter, mag, min);
    EXPECT_EQ(mag, c.mag);
    EXPECT_EQ(min, c.min);
    const VkSamplerCreateInfo info = TextureSamplerInfo(mag, min, TextureSettings{}, 4, 8.0f);
    EXPECT_EQ(info.magFilter, VkFilter(c.mag));
    EXPECT_EQ(info.minFilter, VkFilter(c.min));
    EXPECT_EQ(info.mipmapMode, c.mipmapMode);
  }
}

TEST(TextureSampler, TakesTheSettings) {
  TextureSettings settings;
  settings.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  settings.addressModeVW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
  settings.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
  VkSamplerCreateInfo info = TextureSamplerInfo(1, 1, settings, 9, 16.0f);
  EXPECT_EQ(info.addressModeU, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE);
  EXPECT_EQ(info.addressModeV, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER);
  EXPECT_EQ(info.addressModeW, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER);
  EXPECT_EQ(info.borderColor, VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE);
  EXPECT_EQ(info.maxLod, 9.0f);
  EXPECT_EQ(info.minLod, 0.0f);
  EXPECT_TRUE(info.anisotropyEnable);
  EXPECT_EQ(info.maxAnisotropy, 16.0f);
  EXPECT_FALSE(info.compareEnable);
  EXPECT_EQ(info.compareOp, VK_COMPARE_OP_ALWAYS);
  EXPECT_FALSE(info.unnormalizedCoordinates);
  // Defaults: repeat, integer transparent black.
  settings = TextureSettings{};
  settings.anisotropy = false;
  info = TextureSamplerInfo(1, 1, settings, 1, 16.0f);
  EXPECT_EQ(info.addressModeU, VK_SAMPLER_ADDRESS_MODE_REPEAT);
  EXPECT_EQ(info.borderColor, VK_BORDER_COLOR_INT_TRANSPARENT_BLACK);
  EXPECT_FALSE(info.anisotropyEnable);
  EXPECT_EQ(info.maxAnisotropy, 0.0f);
}

TEST(TextureAddressing, RowsCountFromTheLastOneInMemory) {
  uint64_t offset = 99;
  ASSERT_TRUE(TexelOffset(0, 0, 2, 2, offset));
  EXPECT_EQ(offset, 8u) << "(0, 0) is the pixel stored third";
  ASSERT_TRUE(TexelOffset(1, 1, 2, 2, offset));
  EXPECT_EQ(offset, 4u);
  ASSERT_TRUE(TexelOffset(2, 0, 3, 4, offset));
  EXPECT_EQ(offset, (3u * 3 + 2) * 4);
  EXPECT_FALSE(TexelOffset(2, 0, 2, 2, offset));
  EXPECT_FALSE(TexelOffset(0, 2, 2, 2, offset));
  EXPECT_FALSE(TexelOffset(0xFFFFFFFFu, 0, 2, 2, offset)) << "unsigned comparison";
}

TEST(TextureAddressing, SampleTruncatesTowardZero) {
  struct Case {
    float u, v;
    bool inside;
    uint32_t x, y;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // A 4 x 2 texture.
  for (const Case& c : {Case{0, 0, true, 0, 0}, Case{0.99f, 0.99f, true, 3, 1}, Case{0.5f, 0.5f, true, 2, 1},
                        Case{-0.2f, -0.4f, true, 0, 0}, // above -1 texel: the first column and row
                        Case{-0.25f, 0, false, 0, 0},   // exactly -1 texel
                        Case{1.0f, 0, false, 0, 0}, Case{0, 1.0f, false, 0, 0}, Case{nan, 0, false, 0, 0},
                        Case{0, inf, false, 0, 0}, Case{-inf, 0, false, 0, 0}, Case{1e30f, 0, false, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.u) + ", " + std::to_string(c.v));
    uint32_t x = 77, y = 77;
    ASSERT_EQ(SampleTexel(Vector2(c.u, c.v), 4, 2, x, y), c.inside);
    if (!c.inside) continue;
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

TEST(TextureSize, RefusedBeforeTheSidesWrap) {
  struct Case {
    uint64_t width, height;
    uint32_t maxDimension;
    const char* error; // start of the message, or empty
  };
  for (const Case& c :
       {Case{1, 1, 16384, ""}, Case{16384, 512, 16384, ""},
        Case{4096, 2048, 16384, ""}, // exactly the texture staging buffer
        Case{0, 5, 16384, "Texture size 0x5 is empty."},
        Case{16385, 1, 16384, "Texture size 16385x1 is not supported: the device allows at most 16384"},
        Case{1, 70000, 1u << 20, "Texture size 1x70000 is not supported: the device allows at most 65535"},
        Case{65536, 1, 1u << 20, "Texture size 65536x1 is not supported"},
        Case{4096, 2049, 16384, "Texture size 4096x2049 is too large: its pixels must fit the 33554432"},
        Case{1ull << 40, 1ull << 40, 0xFFFFFFFFu, "Texture size 1099511627776x1099511627776"}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::string error = TextureSizeError(c.width, c.height, c.maxDimension);
    if (*c.error == '\0')
      EXPECT_EQ(error, "");
    else
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

} // namespace
} // namespace zel
