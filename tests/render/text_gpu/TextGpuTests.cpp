// Text on screen and the font renderer's life cycle, run in the engine under
// Xvfb with lavapipe, validation on.
#include "tests/support/EngineHarness.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using zel::test::harness::AppRun;
using zel::test::harness::Rgb;

class TextGpuTest : public ::testing::Test {
protected:
  AppRun Run(const std::string& scenario, const std::string& extraConfig = "") {
    return zel::test::harness::RunEngineAppCleanly(ZEL_TEXT_APP, ZEL_TEST_PACK, folder.Path().string(), scenario,
                                                   extraConfig);
  }
  zel::test::TempFolder folder;
};

const Rgb background{64, 128, 191};

bool Same(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) <= 6 && std::abs(a.g - b.g) <= 6 && std::abs(a.b - b.b) <= 6;
}

TEST_F(TextGpuTest, TextOnA3DObjectDrawsItsGlyphs) {
  const AppRun run = Run("text3d");
  const auto text = run.ProbeValue("text");
  const auto beside = run.ProbeValue("beside");
  const auto elsewhere = run.ProbeValue("elsewhere");
  ASSERT_TRUE(text && beside && elsewhere) << run.output;
  EXPECT_GT(text->r, 200) << run.output;
  EXPECT_LT(text->g, 60) << run.output;
  EXPECT_TRUE(Same(*beside, background)) << run.output;
  EXPECT_TRUE(Same(*elsewhere, background)) << run.output;
}

TEST_F(TextGpuTest, TextOnA2DObjectDrawsItsGlyphs) {
  const AppRun run = Run("text2d");
  // A small centred bar: red somewhere near the middle, the background all
  // around the window's edges.
  int red = 0;
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j <= 20; ++j) {
      const auto value = run.ProbeValue("grid" + std::to_string(i) + "_" + std::to_string(j));
      ASSERT_TRUE(value) << run.output;
      if (value->r > 200 && value->g < 60) ++red;
      const bool nearMiddle = i >= 6 && i <= 14 && j >= 6 && j <= 17;
      if (!nearMiddle) {
        EXPECT_TRUE(Same(*value, background)) << i << " " << j << "\n" << run.output;
      }
    }
  EXPECT_GT(red, 0) << run.output;
}

// Rasterised at 140 pixels ('A' is 102 pixels tall in DejaVuSans); one mip
// level unless "fontMipmapsEnabled" asks for the chain.
TEST_F(TextGpuTest, PackFontAtlasAndItsMipLevels) {
  const AppRun plain = Run("atlas");
  EXPECT_TRUE(plain.Has("app: heightOfA 102.000000")) << plain.output;
  EXPECT_TRUE(plain.Has("app: atlas 1024x1024 levels 1")) << plain.output;
  const AppRun mipmapped = Run("atlas", "fontMipmapsEnabled=1\n");
  EXPECT_TRUE(mipmapped.Has("app: atlas 1024x1024 levels 11")) << mipmapped.output;
}

TEST_F(TextGpuTest, ComponentLifeCycle) {
  const AppRun run = Run("lifecycle");
  for (const char* line :
       {"app: font loaded", "app: atlas ok", "app: components before 0", "app: components after 2",
        "app: renderers3d 1", "app: default font taken", "app: material unnamed", "app: ab vertices 8",
        "app: setfont mesh new 0", "app: updated vertices 8", "app: detached renderers3d 0",
        "app: detached renderer null", "app: reattached renderers3d 1", "app: reattached material new",
        "app: removed components 0", "app: renderers2d 1", "app: fresh 1.000000 1 0 2 empty"})
    EXPECT_TRUE(run.Has(line)) << line << "\n" << run.output;
  EXPECT_EQ(run.Count("app: blank vertices 1"), 3u) << run.output;
}

} // namespace
