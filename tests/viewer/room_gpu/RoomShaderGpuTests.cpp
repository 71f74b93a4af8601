// The room shader's colours on lavapipe, validation on: the application draws
// the synthetic screen of RoomShaderFixture.h with the material "room", and
// every block's pixel must match the colour computed here from the same
// palette bytes and codes, the way the game colours a rendered screen: palette
// rows and columns by code, the fade palette mixed in by the fade factor, the
// effect colours by the effect image, decals from the screen's top row, fog by
// depth, water below the surface; all mixing on stored byte values.
#include "Engine/assets/image/PngDecoder.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/LogCapture.h"
#include "tests/viewer/room_gpu/RoomShaderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using namespace rain::test;
using zel::test::harness::AppRun;
using zel::test::harness::Rgb;

struct Colour {
  double r = 0, g = 0, b = 0;
};
Colour Of(Rgb8 c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0}; }
Colour Mix(Colour a, Colour b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
double Clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// What a screen is coloured with: palette, fade palette, effect image and
// the screen's top row of decal colours, each as stored bytes, and the
// material's values.
struct Sources {
  std::function<Rgb8(int, int)> palette, fadePalette, effects;
  std::function<Rgb8(int)> decal;
  double fade = 0;
  int effectA = 0, effectB = 0;
};

// The palette colour at column x, row from the top, with the fade palette's mixed in.
Colour Palette(const Sources& s, int x, int row) { return Mix(Of(s.palette(x, row)), Of(s.fadePalette(x, row)), s.fade); }

// Effect colour e: columns 2e (sunlit) and 2e + 1 (shaded), rows 0 (near) and 1 (far).
Colour Effect(const Sources& s, int e, int depth, double shade) {
  const double far = depth / 30.0;
  const Colour sun = Mix(Of(s.effects(2 * e, 0)), Of(s.effects(2 * e, 1)), far);
  const Colour shaded = Mix(Of(s.effects(2 * e + 1, 0)), Of(s.effects(2 * e + 1, 1)), far);
  return Mix(sun, shaded, shade);
}

// The colour of one code, as the game colours it; clouds is the cloud cover over sunlit codes.
Colour Expected(const Sources& s, Rgb8 code, double clouds, bool underWater) {
  Colour c;
  if (code.r == 255 && code.g == 255 && code.b == 255) {
    c = Palette(s, 0, 0);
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
    const int depth = std::clamp(red - 1, 0, 179) % 30;
    const int column = platform ? 0 : depth;
    c = Mix(Palette(s, column, 4 - facing), Palette(s, column, 7 - facing), shade);
    if (decal) {
      Colour d = Of(s.decal(255 - code.b));
      if (facing == 2) d = Mix(d, {1, 1, 1}, 0.2 - shade * 0.1);
      d = Mix(d, Palette(s, 1, 0), depth / 60.0);
      const Colour faded = Mix(c, d, 0.7);
      const Colour multiplied{c.r * d.r * 1.5, c.g * d.g * 1.5, c.b * d.b * 1.5};
      c = Mix(faded, multiplied, 0.9 + (0.3 + 0.4 * shade - 0.9) * Clamp01((depth - 3.5) * 0.3));
    } else if (green == 1 || green == 2) {
      c = Mix(c, Effect(s, green == 1 ? s.effectA : s.effectB, depth, shade), code.b / 255.0);
    }
    const double fogAmount = 1 - Palette(s, 9, 0).r;
    const double platformFog = platform && depth < 10 ? 0.5 : 1;
    c = Mix(c, Palette(s, 1, 0), Clamp01(depth * platformFog * fogAmount / 30));
  }
  if (underWater) c = Mix(c, Palette(s, 4, 0), 0.6);
  return c;
}

Rgb Bytes(Colour c) {
  return {int(std::lround(Clamp01(c.r) * 255)), int(std::lround(Clamp01(c.g) * 255)),
          int(std::lround(Clamp01(c.b) * 255))};
}

::testing::AssertionResult Near(const AppRun& run, const std::string& probe, Rgb want, int tolerance) {
  const auto got = run.ProbeValue(probe);
  if (!got) return ::testing::AssertionFailure() << "no probe " << probe;
  const int off = std::abs(got->r - want.r) + std::abs(got->g - want.g) + std::abs(got->b - want.b);
  if (off <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << probe << " is " << got->r << " " << got->g << " " << got->b << ", expected "
                                       << want.r << " " << want.g << " " << want.b;
}

const Sources synthetic{PaletteTexel, FadePaletteTexel, EffectTexel, DecalTexel, fadeFactor, effectA, effectB};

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
        EXPECT_TRUE(Near(run, name, Bytes(Expected(synthetic, BlockCode(column, row), clouds, underWater)), 3));
      }
  }
  zel::test::TempFolder folder;
};

TEST_F(RoomShaderGpuTest, ScreenCodesTakeThePaletteColoursOfTheGameUnderAClearSky) { CheckBlocks("sun", 0); }

TEST_F(RoomShaderGpuTest, FullCloudCoverShadesSunlitCodes) { CheckBlocks("clouds", 1); }

// Every byte value of a palette comes back exact: the shader takes the
// palette's bytes from the viewer's palette table (the vertex stage turns
// the sRGB-view samples of row 0 into stored values), the sRGB target
// encodes the result again, and no step may move a channel by one.
TEST_F(RoomShaderGpuTest, EveryPaletteByteValueIsShownExactly) {
  const AppRun run = zel::test::harness::RunEngineApp(ZEL_ROOM_SHADER_APP, ZEL_TEST_PACK, folder.Path().string(), "bytes");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const std::string& line : run.UnexpectedErrors()) ADD_FAILURE() << "unexpected: " << line;
  for (int k = 0; k < byteBlockCodes; ++k) {
    const Rgb8 want = ByteTexel(k);
    EXPECT_TRUE(Near(run, "byte" + std::to_string(k), Rgb{want.r, want.g, want.b}, 0));
  }
}

// The camera then moves away from the room and on to where the solid tile
// lies across the view's edge.
TEST_F(RoomShaderGpuTest, RoomIconsDrawTheirAtlasCellsInTheirLayerColours) {
  const AppRun run = zel::test::harness::RunEngineApp(ZEL_ROOM_SHADER_APP, ZEL_TEST_PACK, folder.Path().string(), "icons");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const std::string& line : run.UnexpectedErrors()) ADD_FAILURE() << "unexpected: " << line;
  // One solid-tile icon; the entrances' icons; icon and path dot per shortcut tile; a marker at each end.
  EXPECT_TRUE(run.Has("app: icons 9 4 2")) << run.output;
  const zel::test::harness::Rgb green{51, 204, 51}; // (0.2, 0.8, 0.2) in sRGB bytes
  const zel::test::harness::Rgb clear{0, 0, 0};
  for (const auto& [probe, want] : {std::pair{"right edge", green}, std::pair{"bottom edge", green},
                                    std::pair{"left side", clear}, std::pair{"middle", clear},
                                    std::pair{"edge at the view's edge", green}})
    EXPECT_TRUE(Near(run, probe, want, 6)) << probe;
  // Icons wholly outside the camera's view are left out of the draw.
  EXPECT_TRUE(run.Has("app: instances away 0")) << run.output;
}

// A real screen of the shared Rain World data with a mod's palette and fade
// palette, seen 1:1 (the window shows the image's middle 700 x 400 pixels):
// every probe is the mean of the 5 x 5 pixels the test colours itself.
TEST_F(RoomShaderGpuTest, ARealScreenTakesItsPaletteColours) {
  const std::filesystem::path data = zel::test::RainWorldData();
  if (data.empty()) {
    if (std::getenv("CI") != nullptr) FAIL() << "real Rain World data (../shared/rwdata) is absent";
    GTEST_SKIP() << "real Rain World data (../shared/rwdata) is absent";
  }
  const std::filesystem::path assets = data / "RainWorld_Data/StreamingAssets";
  const std::string screenPath = (assets / "world/ntru-rooms/NTRU_C09_1.png").string();
  const std::string palettePath = (assets / "mods/newterra/palettes/palette4984.png").string();
  const std::string fadePath = (assets / "mods/newterra/palettes/palette4987.png").string();
  const auto screen = zel::LoadPngFile(screenPath);
  const auto palette = zel::LoadPngFile(palettePath);
  const auto fade = zel::LoadPngFile(fadePath);
  ASSERT_TRUE(screen && palette && fade);
  auto texel = [](const zel::PixelBuffer& image) {
    return [&image](int x, int row) {
      const int channels = int(image.size / uint32_t(image.width * image.height));
      const uint8_t* p = image.data + (size_t(row) * size_t(image.width) + size_t(x)) * size_t(channels);
      return Rgb8{p[0], p[1], p[2]};
    };
  };
  const Sources real{texel(*palette), texel(*fade), EffectTexel, [&](int x) { return texel(*screen)(x, 0); },
                     realFadeFactor, realEffectA, realEffectB};

  const AppRun run = zel::test::harness::RunEngineApp(
      ZEL_ROOM_SHADER_APP, ZEL_TEST_PACK, folder.Path().string(), "real",
      "windowRes_X=700\nwindowRes_Y=400\ntestScreen=" + screenPath + "\ntestPalette=" + palettePath +
          "\ntestFadePalette=" + fadePath + "\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const std::string& line : run.UnexpectedErrors()) ADD_FAILURE() << "unexpected: " << line;
  for (int i = 0; i < realProbeCount; ++i) {
    const RealProbe p = RealProbeAt(i);
    SCOPED_TRACE(p.name);
    // The window pixel the probe reads and the 5 x 5 block around it, as image pixels.
    const int cx = int(p.fx * 700), cy = int(p.fy * 400);
    Rgb sum;
    for (int y = cy - 2; y <= cy + 2; ++y)
      for (int x = cx - 2; x <= cx + 2; ++x) {
        const Rgb b = Bytes(Expected(real, texel(*screen)(x + 350, y + 200), 0, false));
        sum.r += b.r, sum.g += b.g, sum.b += b.b;
      }
    EXPECT_TRUE(Near(run, p.name, Rgb{sum.r / 25, sum.g / 25, sum.b / 25}, 4));
  }
}

} // namespace
