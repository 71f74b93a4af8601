// What the renderer puts on screen, read back from the X server under Xvfb
// with lavapipe, validation on: every case fails on an unexpected error line
// or validation message.
#include "tests/support/EngineHarness.h"
#include "tests/support/HarnessAssertions.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using zel::test::harness::AppRun;
using zel::test::harness::ExpectClean;
using zel::test::harness::Near;
using zel::test::harness::Rgb;

class RenderGpuTest : public ::testing::Test {
protected:
  AppRun Run(const std::string& scenario) {
    return zel::test::harness::RunEngineApp(ZEL_RENDER_APP, ZEL_TEST_PACK, folder.Path().string(), scenario);
  }
  zel::test::TempFolder folder;
};

const Rgb blue{64, 128, 191};
const Rgb red{255, 0, 0};
const Rgb green{0, 255, 0};

TEST_F(RenderGpuTest, ClearColourReachesTheSrgbSwapchainUnchanged) {
  const AppRun run = Run("clear");
  ExpectClean(run);
  EXPECT_TRUE(Near(run, "centre", blue));
}

TEST_F(RenderGpuTest, QuadsAppearWhereTheyArePlacedInTheirMaterialsColours) {
  const AppRun run = Run("quads");
  ExpectClean(run);
  EXPECT_TRUE(Near(run, "topleft", red));
  EXPECT_TRUE(Near(run, "bottomright", green));
  EXPECT_TRUE(Near(run, "topright", blue));
  EXPECT_TRUE(Near(run, "bottomleft", blue));
  EXPECT_TRUE(run.Has("app: stats 2 8")) << run.output; // two quads of four vertices
}

TEST_F(RenderGpuTest, TheUIPassDrawsTheCanvasOverTheScene) {
  const AppRun run = Run("ui");
  ExpectClean(run);
  EXPECT_TRUE(Near(run, "centre", green)) << run.output;
}

TEST_F(RenderGpuTest, NoCameraIsReportedOnceOverTenFrames) {
  const AppRun run = Run("nocamera");
  const std::string message = "There is no camera rendering to Window_ID: 0. please create a camera and use "
                              "cam.SetRenderTargetWindow( windowID );";
  ExpectClean(run, {message});
  EXPECT_EQ(run.Count(message), 1u) << run.output;
}

TEST_F(RenderGpuTest, MirroredQuadsStayVisibleUntilTheFaceCullOverrideHidesThem) {
  const AppRun run = Run("winding");
  ExpectClean(run);
  EXPECT_TRUE(Near(run, "mirrored", red));
  EXPECT_TRUE(Near(run, "twice", green));
  EXPECT_TRUE(Near(run, "overridden", blue));
}

TEST_F(RenderGpuTest, TheNearerQuadWinsInEitherDrawingOrder) {
  const AppRun run = Run("depth");
  ExpectClean(run);
  EXPECT_TRUE(Near(run, "left", red));
  EXPECT_TRUE(Near(run, "right", red));
  EXPECT_TRUE(Near(run, "leftrim", green));
}

TEST_F(RenderGpuTest, AMovedTransformIsDrawnAtItsNewPlace) {
  const AppRun run = Run("move");
  ExpectClean(run);
  EXPECT_TRUE(Near(run, "before", red));
  EXPECT_TRUE(Near(run, "left", blue));
  EXPECT_TRUE(Near(run, "right", red));
}

TEST_F(RenderGpuTest, TheSecondCameraOnAWindowLoadsWhatTheFirstDrew) {
  const AppRun run = Run("twocameras");
  ExpectClean(run);
  EXPECT_TRUE(Near(run, "topleft", red));
  EXPECT_TRUE(Near(run, "bottomright", green));
  EXPECT_TRUE(Near(run, "topright", blue));
}

TEST_F(RenderGpuTest, SetSizeRebuildsTheSwapchainAndDrawingFollows) {
  const AppRun run = Run("resize");
  ExpectClean(run);
  EXPECT_TRUE(run.Has("rebuilt swapchain for window: 0 : 200 x 150")) << run.output;
  EXPECT_TRUE(run.Has("app: extent 200 150")) << run.output;
  EXPECT_TRUE(Near(run, "topleft", red));
  EXPECT_TRUE(Near(run, "bottomright", blue));
}

TEST_F(RenderGpuTest, TwoWindowsEachShowTheirOwnCamera) {
  const AppRun run = Run("twowindows");
  ExpectClean(run);
  EXPECT_TRUE(Near(run, "main", blue));
  EXPECT_TRUE(Near(run, "maintopleft", red));
  EXPECT_TRUE(Near(run, "second", green));
}

// Synchronization validation over consecutive passes on one target, a blit
// image sampled after its pass, light copies read by the draws, and staged
// writes into one buffer in one submission.
TEST_F(RenderGpuTest, PassesBlitsAndLightCopiesPassSynchronizationValidation) {
  setenv("VK_LAYER_ENABLES", "VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT", 1);
  for (const char* scenario : {"twocameras", "blit", "lit"}) {
    SCOPED_TRACE(scenario);
    ExpectClean(Run(scenario));
  }
  unsetenv("VK_LAYER_ENABLES");
}

TEST_F(RenderGpuTest, ALightInRangeBrightensAQuadALightOfAnotherLayerDoesNot) {
  const AppRun run = Run("lit");
  ExpectClean(run);
  const auto inRange = run.ProbeValue("inrange");
  const auto outOfRange = run.ProbeValue("outofrange");
  const auto otherLayer = run.ProbeValue("otherlayer");
  ASSERT_TRUE(inRange && outOfRange && otherLayer) << run.output;
  EXPECT_GT(inRange->r, outOfRange->r + 40);
  EXPECT_GT(outOfRange->r, 0); // the ambient term
  EXPECT_NEAR(otherLayer->r, outOfRange->r, 3);
  EXPECT_NEAR(otherLayer->g, outOfRange->g, 3);
}

TEST_F(RenderGpuTest, ACameraWithABlitPassShowsItsSceneThroughTheBlitImages) {
  const AppRun run = Run("blit");
  ExpectClean(run);
  EXPECT_TRUE(run.Has("app: blit images 321 241")) << run.output; // the camera's 320 x 240, plus one
  EXPECT_TRUE(Near(run, "topleft", red));
  EXPECT_TRUE(Near(run, "bottomright", blue));
  EXPECT_TRUE(Near(run, "bottomleft", blue));
  EXPECT_TRUE(Near(run, "topright", blue));
}

// 8-bit sRGB of a linear value.
int Srgb8(double linear) {
  const double c = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(c * 255));
}
double Linear(int srgb8) {
  const double c = srgb8 / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

TEST_F(RenderGpuTest, BlendingHappensInLinearSpace) {
  const AppRun run = Run("blend");
  ExpectClean(run);
  const Rgb expected{Srgb8(0.5 + 0.5 * Linear(blue.r)), Srgb8(0.5 * Linear(blue.g)), Srgb8(0.5 * Linear(blue.b))};
  EXPECT_TRUE(Near(run, "blended", expected));
}

TEST_F(RenderGpuTest, AMinifiedCheckerIsSampledFromItsMipmaps) {
  const AppRun run = Run("mipmaps");
  ExpectClean(run);
  // Even: neighbouring pixels agree (sampled without mipmaps they alternate).
  const size_t at = run.output.find("app: spread ");
  ASSERT_NE(at, std::string::npos) << run.output;
  EXPECT_LE(std::atoi(run.output.c_str() + at + 12), 8) << run.output;
  // A grey between black and white. (Averaged in linear space it would be
  // 188; lavapipe's mipmap blits of sRGB images average the encoded values,
  // which gives 128.)
  const auto grey = run.ProbeValue("checker");
  ASSERT_TRUE(grey.has_value()) << run.output;
  EXPECT_GE(grey->g, 100);
  EXPECT_LE(grey->g, 200);
  EXPECT_NEAR(grey->r, grey->g, 3);
}

TEST_F(RenderGpuTest, ThreeHundredFramesOfChurnLeaveNoErrorAndNoVramBehind) {
  const AppRun run = Run("churn");
  ExpectClean(run);
  EXPECT_TRUE(Near(run, "topleft", red));
  EXPECT_TRUE(Near(run, "bottomright", blue));
  const size_t at = run.output.find("app: vram ");
  ASSERT_NE(at, std::string::npos) << run.output;
  unsigned long long before = 0, after = 0;
  ASSERT_EQ(std::sscanf(run.output.c_str() + at, "app: vram %llu %llu", &before, &after), 2);
  EXPECT_EQ(after, before);
}

} // namespace
