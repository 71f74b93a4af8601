// Font atlas: shelf packing, glyph records, page composition, and the engine
// font rasterised with FreeType at the loader's pixel size.
#include "Engine/assets/Font.h"
#include "Engine/assets/detail/FontAtlas.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace zel::test {
namespace {

using fontatlas::GlyphSize;
using fontatlas::Placement;

std::string ThrownMessage(const std::vector<GlyphSize>& sizes) {
  try {
    fontatlas::PackGlyphs(sizes);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(FontAtlasPacking, PlacesGlyphsShelfByShelfAndPageByPage) {
  struct Case {
    const char* name;
    std::vector<GlyphSize> sizes;
    Placement last; // where the last glyph goes
  };
  const Case cases[] = {
      {"first glyph at x = 0 below the top spacing", {{50, 60}}, {0, 1019, 0}},
      {"10 wide then 20 wide on one shelf", {{10, 30}, {20, 30}}, {14, 1019, 0}},
      {"zero-size glyphs still advance by the spacing", {{0, 0}, {0, 0}}, {4, 1019, 0}},
      // The first shelf's lowest bottom row is 1019 - 40 + 1 = 980: the next shelf's top is 974.
      {"a full shelf starts the next at x = 4, 6 rows below its lowest glyph",
       {{10, 10}, {990, 40}, {30, 5}},
       {4, 974, 0}},
      {"a glyph too tall for the rest of the page opens the next page", {{100, 600}, {1000, 600}}, {4, 1019, 1}},
      {"and then the third", {{1000, 1000}, {1000, 1000}, {1000, 1000}}, {4, 1019, 2}},
      {"a glyph exactly as wide as the rest of the shelf fits", {{1000, 10}, {20, 10}}, {1004, 1019, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Placement> placed = fontatlas::PackGlyphs(c.sizes);
    ASSERT_EQ(placed.size(), c.sizes.size());
    EXPECT_EQ(placed.back().x, c.last.x);
    EXPECT_EQ(placed.back().y, c.last.y);
    EXPECT_EQ(placed.back().page, c.last.page);
  }
}

TEST(FontAtlasPacking, RefusesWhatDoesNotFit) {
  EXPECT_EQ(ThrownMessage({{1000, 1000}, {1000, 1000}, {1000, 1000}, {1000, 1000}}), "Ran out of atlas room in font.");
  // Wider than a page: every attempt opens another shelf, until the attempt limit.
  EXPECT_EQ(ThrownMessage({{1100, 10}}), "Font atlas likely doesn't have enough space to fit the font!");
  // Taller than a page: the pages run out first.
  EXPECT_EQ(ThrownMessage({{10, 1020}}), "Ran out of atlas room in font.");
}

TEST(FontAtlasPacking, GlyphRecordsCornersSizeAndPage) {
  const Placement p{4, 1004, 1};
  const Glyph g = fontatlas::MakeGlyph('x', 30, 10, p);
  const float a = 1.0f / 1024.0f;
  EXPECT_FLOAT_EQ(g.uv[0].x, 4 * a);
  EXPECT_FLOAT_EQ(g.uv[0].y, 1.0f - 1004 * a);
  EXPECT_FLOAT_EQ(g.uv[1].x, 34 * a);
  EXPECT_FLOAT_EQ(g.uv[1].y, 1.0f - 1004 * a);
  EXPECT_FLOAT_EQ(g.uv[2].x, 4 * a);
  EXPECT_FLOAT_EQ(g.uv[2].y, 1.0f - 995 * a);
  EXPECT_FLOAT_EQ(g.uv[3].x, 34 * a);
  EXPECT_FLOAT_EQ(g.uv[3].y, 1.0f - 995 * a);
  EXPECT_FLOAT_EQ(g.size.x, 30 * a);
  EXPECT_FLOAT_EQ(g.size.y, 10 * a);
  EXPECT_EQ(g.page, 1);

  for (uint16_t code : {0, 10}) {
    SCOPED_TRACE(code);
    const Glyph empty = fontatlas::MakeGlyph(code, 30, 10, p);
    EXPECT_EQ(empty.size.x, 0.0f);
    EXPECT_EQ(empty.size.y, 0.0f);
    EXPECT_FLOAT_EQ(empty.uv[3].x, 34 * a);
  }
}

TEST(FontAtlasPacking, PagesBecomeRedBlueAndGreenUpright) {
  const auto pixels = fontatlas::BlankAtlas();
  // Two rows: the top row 10 20, the bottom row 30 40.
  fontatlas::GlyphBitmap bitmap{2, 2, {10, 20, 30, 40}};
  fontatlas::CopyIntoAtlas(bitmap, {0, 1019, 0}, *pixels);
  fontatlas::CopyIntoAtlas(bitmap, {100, 500, 1}, *pixels);
  fontatlas::CopyIntoAtlas(bitmap, {200, 10, 2}, *pixels);
  ASSERT_EQ(pixels->width, 1024);
  ASSERT_EQ(pixels->height, 1024);
  ASSERT_TRUE(pixels->hasAlpha);

  auto at = [&](int x, int y) { return pixels->data + pixels->PixelOffset(x, y); };
  // Page 0 in red; the bitmap's top row is the higher page row.
  EXPECT_EQ(at(0, 1019)[0], 10);
  EXPECT_EQ(at(1, 1019)[0], 20);
  EXPECT_EQ(at(0, 1018)[0], 30);
  EXPECT_EQ(at(1, 1018)[0], 40);
  // Page 1 in blue, page 2 in green.
  EXPECT_EQ(at(100, 500)[2], 10);
  EXPECT_EQ(at(101, 499)[2], 40);
  EXPECT_EQ(at(100, 500)[1], 0);
  EXPECT_EQ(at(200, 10)[1], 10);
  EXPECT_EQ(at(201, 9)[1], 40);
  EXPECT_EQ(at(200, 10)[2], 0);
  EXPECT_EQ(at(500, 500)[3], 255);
  // Page row 1019 is the fifth row from the top of the picture in memory.
  EXPECT_EQ(pixels->data[4 * 1024 * 4], 10);
}

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FontAtlasBuild, EngineFontFitsThreePagesAtTheLoaderSize) {
  BecomeMainThread();
  FontRasterizer_Init();
  FontRasterizer_Init(); // a second call keeps the library
  ASSERT_TRUE(FontRasterizer_Initialized());
  const std::vector<uint8_t> bytes = ReadFile(ZEL_ENGINE_FONT_FILE);
  ASSERT_FALSE(bytes.empty()) << ZEL_ENGINE_FONT_FILE;

  LogCapture log;
  fontatlas::AtlasData data = fontatlas::BuildAtlasData(bytes.data(), bytes.size(), fontPixelSize);
  ASSERT_TRUE(data.font);
  ASSERT_TRUE(data.pixels);
  EXPECT_EQ(log.Text(), "");
  const Font& font = *data.font;
  ASSERT_EQ(font.glyphs.size(), 255u);
  EXPECT_EQ(font.Find(0).size.x, 0.0f);
  EXPECT_EQ(font.Find(10).size.y, 0.0f);
  EXPECT_GT(font.Find(0).uv[1].x, font.Find(0).uv[0].x) << "code 0 keeps its atlas place";
  EXPECT_EQ(font.Find(255).size.x, 0.0f) << "codes past 254 are absent";

  // 'A' at 140 pixels is about 100 pixels tall; nothing is taller than a page.
  EXPECT_EQ(font.heightOfA, font.Find('A').size.y);
  EXPECT_GT(font.heightOfA * 1024, 90.0f);
  EXPECT_LT(font.heightOfA * 1024, 110.0f);
  EXPECT_GE(font.maxGlyphHeight, font.heightOfA);
  uint8_t lastPage = 0;
  for (const auto& [code, glyph] : font.glyphs) {
    EXPECT_LE(glyph.size.y, font.maxGlyphHeight);
    lastPage = std::max(lastPage, glyph.page);
  }
  EXPECT_GE(lastPage, 1) << "the engine font needs more than one page";
  EXPECT_LE(lastPage, 2);

  // Coverage exists only inside glyph boxes, on the glyph's own channel.
  const int channelOfPage[3] = {0, 2, 1};
  std::vector<uint8_t> inside(3 * 1024 * 1024, 0);
  for (const auto& [code, glyph] : font.glyphs) {
    const int x0 = static_cast<int>(glyph.uv[0].x * 1024 + 0.5f);
    const int x1 = static_cast<int>(glyph.uv[1].x * 1024 + 0.5f);
    const int top = static_cast<int>((1.0f - glyph.uv[0].y) * 1024 + 0.5f);
    const int bottom = static_cast<int>((1.0f - glyph.uv[2].y) * 1024 + 0.5f);
    for (int y = bottom; y <= top; ++y)
      for (int x = x0; x < x1; ++x)
        inside[glyph.page * 1024 * 1024 + y * 1024 + x] = 1;
  }
  size_t covered = 0;
  size_t strays = 0;
  for (int page = 0; page < 3; ++page)
    for (int y = 0; y < 1024; ++y)
      for (int x = 0; x < 1024; ++x) {
        const uint8_t value = data.pixels->data[data.pixels->PixelOffset(x, y) + channelOfPage[page]];
        if (value == 0) continue;
        ++covered;
        if (!inside[page * 1024 * 1024 + y * 1024 + x]) ++strays;
      }
  EXPECT_GT(covered, 100000u);
  EXPECT_EQ(strays, 0u);
}

TEST(FontAtlasBuild, BadFontBytesAndOverflowAreRefused) {
  BecomeMainThread();
  FontRasterizer_Init();
  {
    LogCapture log;
    const std::vector<uint8_t> garbage(4096, 0x5A);
    fontatlas::AtlasData data = fontatlas::BuildAtlasData(garbage.data(), garbage.size(), fontPixelSize);
    EXPECT_FALSE(data.font);
    EXPECT_TRUE(log.Contains("Font Error."));
  }
  {
    // Far too large a size for three pages.
    const std::vector<uint8_t> bytes = ReadFile(ZEL_ENGINE_FONT_FILE);
    EXPECT_THROW(fontatlas::BuildAtlasData(bytes.data(), bytes.size(), 400.0f), std::runtime_error);
  }
}

} // namespace
} // namespace zel::test
