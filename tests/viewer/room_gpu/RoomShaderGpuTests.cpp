// The room shader's colours on lavapipe, validation on: the application draws
// the synthetic screen of RoomShaderFixture.h with the material "room", and
// every block's pixel must match the colour computed here from the same
// palette bytes and codes, the way the game colours a rendered screen: palette
// rows and columns by code, the fade palette mixed in by the fade factor, the
// effect colours by the effect image, decals from the screen's top row, fog by
// depth, water below the surface; all mixing on stored byte values.
#include "tests/support/EngineHarness.h"
#include "tests/support/LogCapture.h"
#include "tests/viewer/room_gpu/RoomShaderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace rain::test;
using zel::test::harness::AppRun;

struct Colour {
  double r = 0, g = 0, b = 0;
};
Colour Of(Rgb8 c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0}; }
Colour Mix(Colour a, Colour b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
double Clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// The palette colour at column x, row from the top, with the fade palette's mixed in.
Colour Palette(int x, int row) { return Mix(Of(PaletteTexel(x, row)), Of(FadePaletteTexel(x, row)), fadeFactor); }

// Effect colour e: columns 2e (sunlit) and 2e + 1 (shaded), rows 0 (near) and 1 (far).
Colour Effect(int e, int depth, double shade) {
  const double far = depth / 30.0;
  const Colour sun = Mix(Of(EffectTexel(2 * e, 0)), Of(EffectTexel(2 * e, 1)), far);
  const Colour shaded = Mix(Of(EffectTexel(2 * e + 1, 0)), Of(EffectTexel(2 * e + 1, 1)), far);
  return Mix(sun, shaded, shade);
}

// The colour of one code, as the game colours it; clouds is the cloud cover over sunlit codes.
Colour Expected(Rgb8 code, double clouds, bool underWater) {
  Colour c;
  if (code.r == 255 && code.g == 255 && code.b == 255) {
    c = Palette(0, 0);
  } else {
    int red = code.r, green = code.g;
    const bool platform = green >= 16;
    if (platform) green -= 16;
    const bool decal = green >= 8;
    if (decal) green -= 8;
    double shade = 1;
    if (red > 90) {
      red -= 90;
      shade = clouds;
    }
    const int facing = std::clamp((red - 1) / 30, 0, 2);
    const int depth = (red - 1) % 30;
    const int column = platform ? 0 : depth;
    c = Mix(Palette(column, 4 - facing), Palette(column, 7 - facing), shade);
    if (decal) {
      Colour d = Of(DecalTexel(255 - code.b));
      if (facing == 2) d = Mix(d, {1, 1, 1}, 0.2 - shade * 0.1);
      d = Mix(d, Palette(1, 0), depth / 60.0);
      const Colour faded = Mix(c, d, 0.7);
      const Colour multiplied{c.r * d.r * 1.5, c.g * d.g * 1.5, c.b * d.b * 1.5};
      c = Mix(faded, multiplied, 0.9 + (0.3 + 0.4 * shade - 0.9) * Clamp01((depth - 3.5) * 0.3));
    } else if (green == 1 || green == 2) {
      c = Mix(c, Effect(green == 1 ? effectA : effectB, depth, shade), code.b / 255.0);
    }
    const double fogAmount = 1 - Palette(9, 0).r;
    const double platformFog = platform && depth < 10 ? 0.5 : 1;
    c = Mix(c, Palette(1, 0), Clamp01(depth * platformFog * fogAmount / 30));
  }
  if (underWater) c = Mix(c, Palette(4, 0), 0.6);
  return c;
}

class RoomShaderGpuTest : public ::testing::Test {
protected:
  void CheckBlocks(const std::string& scenario, double clouds) {
    const AppRun run =
        zel::test::harness::RunEngineApp(ZEL_ROOM_SHADER_APP, ZEL_TEST_PACK, folder.Path().string(), scenario);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const std::string& line : run.UnexpectedErrors()) ADD_FAILURE() << "unexpected: " << line;
    for (int row = 0; row < blockRows; ++row)
      for (int column = 0; column < blockColumns; ++column) {
        const std::string name = "block" + std::to_string(column) + "_" + std::to_string(row);
        SCOPED_TRACE(name);
        const bool underWater = (row + 0.5) * blockSize > screenHeight * (1 - waterLevel);
        const Colour want = Expected(BlockCode(column, row), clouds, underWater);
        const auto got = run.ProbeValue(name);
        ASSERT_TRUE(got.has_value()) << run.output;
        const int r = int(std::lround(Clamp01(want.r) * 255)), g = int(std::lround(Clamp01(want.g) * 255)),
                  b = int(std::lround(Clamp01(want.b) * 255));
        EXPECT_LE(std::abs(got->r - r) + std::abs(got->g - g) + std::abs(got->b - b), 3)
            << "got " << got->r << " " << got->g << " " << got->b << ", expected " << r << " " << g << " " << b;
      }
  }
  zel::test::TempFolder folder;
};

TEST_F(RoomShaderGpuTest, ScreenCodesTakeThePaletteColoursOfTheGameUnderAClearSky) { CheckBlocks("sun", 0); }

TEST_F(RoomShaderGpuTest, FullCloudCoverShadesSunlitCodes) { CheckBlocks("clouds", 1); }

TEST_F(RoomShaderGpuTest, RoomIconsDrawTheirAtlasCellsInTheirLayerColours) {
  const AppRun run = zel::test::harness::RunEngineApp(ZEL_ROOM_SHADER_APP, ZEL_TEST_PACK, folder.Path().string(), "icons");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const std::string& line : run.UnexpectedErrors()) ADD_FAILURE() << "unexpected: " << line;
  // One solid-tile icon; the entrances' icons; icon and path dot per shortcut tile; a marker at each end.
  EXPECT_TRUE(run.Has("app: icons 9 4 2")) << run.output;
  const zel::test::harness::Rgb green{51, 204, 51}; // (0.2, 0.8, 0.2) in sRGB bytes
  const zel::test::harness::Rgb clear{0, 0, 0};
  for (const auto& [probe, want] : {std::pair{"right edge", green}, std::pair{"bottom edge", green},
                                    std::pair{"left side", clear}, std::pair{"middle", clear}}) {
    SCOPED_TRACE(probe);
    const auto got = run.ProbeValue(probe);
    ASSERT_TRUE(got.has_value()) << run.output;
    EXPECT_LE(std::abs(got->r - want.r) + std::abs(got->g - want.g) + std::abs(got->b - want.b), 6)
        << got->r << " " << got->g << " " << got->b;
  }
}

} // namespace
