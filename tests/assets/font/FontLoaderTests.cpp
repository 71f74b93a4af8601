// The font loader over a pack of the test's own (missing, refused and
// unreadable entries give an empty font) and zel::BuildFontAtlas's failures
// before the texture: bytes FreeType cannot open, a stream shorter than its
// stated size, and glyphs that do not fit the atlas.
#include "Engine/assets/FontLoader.h"
#include "tests/assets/pack/PackTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace zel::test {
namespace {

class FontLoader : public PackFixture {
protected:
  FontLoader() {
    FontRasterizer_Init();
    RawPack p;
    const uint64_t fonts = p.Record("fonts", false);
    const uint64_t shaders = p.Record("Shaders", false);
    p.Marker();
    p.Patch(fonts, p.Position());
    const uint64_t bad = p.Record("bad.ttf", true);
    p.Marker();
    p.Patch(shaders, p.Position());
    const uint64_t hidden = p.Record("s.ttf", true);
    p.Marker();
    p.EndDirectory();
    p.Patch(bad, p.Block(std::string(2048, 'x')));
    p.Patch(hidden, p.Block(ReadWholeFile(ZEL_ENGINE_FONT_FILE)));
    UsePack(p.bytes);
  }
};

TEST_F(FontLoader, EntriesThatGiveNoFont) {
  EXPECT_EQ(Resources::Load_Font("fonts/missing.ttf"), nullptr);
  EXPECT_EQ(Resources::Load_Font("Shaders/s.ttf"), nullptr);
  EXPECT_EQ(Dialogs().errorBoxes.size(), 2u);
  EXPECT_EQ(Resources::Load_Font("fonts/bad.ttf"), nullptr);
  EXPECT_TRUE(log.Contains("Font Error.")) << log.Text();
}

TEST_F(FontLoader, BuildFailuresBeforeTheTexture) {
  {
    std::istringstream stream(std::string(100, 'x'));
    uint32_t size = 5000; // more than the stream holds
    float pixelSize = fontPixelSize;
    EXPECT_EQ(BuildFontAtlas(stream, size, pixelSize), nullptr);
    EXPECT_TRUE(log.Contains("Font data ended early: the font is built from the bytes that were read.")) << log.Text();
    EXPECT_TRUE(log.Contains("Font Error.")) << log.Text();
  }
  {
    std::istringstream stream(ReadWholeFile(ZEL_ENGINE_FONT_FILE));
    uint32_t size = static_cast<uint32_t>(stream.str().size());
    float pixelSize = 400.0f;
    try {
      BuildFontAtlas(stream, size, pixelSize);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Ran out of atlas room in font.");
    }
  }
}

} // namespace
} // namespace zel::test
