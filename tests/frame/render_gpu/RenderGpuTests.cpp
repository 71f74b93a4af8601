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
#include <ostream>
#include <string>
#include <vector>

namespace {

using zel::test::harness::AppRun;
using zel::test::harness::ExpectClean;
using zel::test::harness::Near;
using zel::test::harness::Rgb;
using zel::test::harness::Within;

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

// Scenarios whose check is the colour at named probes and, for some, lines
// the application prints. Each scenario is its own test.
struct Probe {
  const char* name;
  Rgb colour;
};
struct Scenario {
  const char* name; // the application's scenario and the test's name
  std::vector<Probe> probes;
  std::vector<std::string> lines;
};

const std::vector<Scenario> probeScenarios = {
    // The clear colour reaches the sRGB swapchain unchanged.
    {"clear", {{"centre", blue}}, {}},
    // Quads appear where they are placed, in their materials' colours; two quads of four vertices.
    {"quads", {{"topleft", red}, {"bottomright", green}, {"topright", blue}, {"bottomleft", blue}}, {"app: stats 2 8"}},
    // The UI pass draws the canvas over the scene.
    {"ui", {{"centre", green}}, {}},
    // A clipped draw touches only its rectangle within the window; the next unclipped draw the whole window.
    {"clip", {{"left", red}, {"right", blue}, {"corner", green}, {"below corner", blue}, {"after", green}}, {}},
    // A stencil reader draws only where the writer wrote its value.
    {"stencil", {{"writer", green}, {"outside", blue}}, {}},
    // Mirrored quads stay visible until the face-cull override hides them.
    {"winding", {{"mirrored", red}, {"twice", green}, {"overridden", blue}}, {}},
    // The nearer quad wins in either drawing order.
    {"depth", {{"left", red}, {"right", red}, {"leftrim", green}}, {}},
    // A moved transform is drawn at its new place.
    {"move", {{"before", red}, {"left", blue}, {"right", red}}, {}},
    // The second camera on a window loads what the first drew. The cameras'
    // UI groups (and the debug camera's) have nothing to draw, and the two 3D
    // groups share one pass.
    {"twocameras", {{"topleft", red}, {"bottomright", green}, {"topright", blue}}, {"app: passes 1"}},
    {"sharedepth", {{"centre", green}}, {"app: passes 1"}},
    // Depth and stencil cleared only where the draws that test them can reach.
    {"cleararea", {{"centre", green}, {"outside", blue}}, {"app: passes 1"}},
    // SetSize rebuilds the swapchain and drawing follows.
    {"resize", {{"topleft", red}, {"bottomright", blue}},
     {"rebuilt swapchain for window: 0 : 200 x 150", "app: extent 200 150"}},
    // Two windows each show their own camera.
    {"twowindows", {{"main", blue}, {"maintopleft", red}, {"second", green}}, {}},
    // A camera with a blit pass shows its scene through the blit images (the camera's 320 x 240, plus one).
    // An image's first row shows at the top of its quad.
    {"upright", {{"top", red}, {"bottom", green}}, {}},
    {"blit", {{"topleft", red}, {"bottomright", blue}, {"bottomleft", blue}, {"topright", blue}},
     {"app: blit images 321 241"}},
    // A camera's backdrop (a render texture of the window's size) replaces
    // its clear colour and its draws go over it; a backdrop of another size
    // is ignored.
    {"backdrop", {{"topleft", red}, {"topright", green}, {"bottomright", {255, 255, 0}}}, {}},
    {"backdropsize", {{"topleft", blue}, {"topright", blue}, {"bottomright", {255, 255, 0}}}, {}},
    // The depth pre-pass into the blit images.
    {"prepassblit", {{"topleft", red}, {"bottomright", blue}, {"bottomleft", blue}, {"topright", blue}}, {}},
};

// Names the scenario in test output instead of its bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class RenderGpuScenario : public RenderGpuTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(RenderGpuScenario, ShowsItsColoursAtEveryProbe) {
  const Scenario& scenario = GetParam();
  const AppRun run = Run(scenario.name);
  ExpectClean(run);
  for (const std::string& line : scenario.lines) EXPECT_TRUE(run.Has(line)) << line << "\n" << run.output;
  for (const Probe& probe : scenario.probes) EXPECT_TRUE(Near(run, probe.name, probe.colour)) << probe.name;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, RenderGpuScenario, ::testing::ValuesIn(probeScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& param) { return std::string(param.param.name); });

TEST_F(RenderGpuTest, NoCameraIsReportedOnceOverTenFrames) {
  const AppRun run = Run("nocamera");
  const std::string message = "There is no camera rendering to Window_ID: 0. please create a camera and use "
                              "cam.SetRenderTargetWindow( windowID );";
  ExpectClean(run, {message});
  EXPECT_EQ(run.Count(message), 1u) << run.output;
}

// Synchronization validation over consecutive cameras in one pass (with a
// depth clear between them), a pass that clears depth only in part,
// consecutive passes on one target, a blit
// image sampled after its pass, light copies read by the draws, staged
// writes into one buffer in one submission, the depth pre-pass's two
// subpasses, and a render texture copied into the window as a backdrop.
TEST_F(RenderGpuTest, PassesBlitsAndLightCopiesPassSynchronizationValidation) {
  setenv("VK_LAYER_ENABLES", "VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT", 1);
  for (const char* scenario : {"twocameras", "sharedepth", "cleararea", "blit", "lit", "prepass", "backdrop"}) {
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

TEST_F(RenderGpuTest, GrowingTheBlitImagesLeavesOnlyTheLiveImagesInUse) {
  const AppRun run = Run("blitgrow");
  ExpectClean(run);
  EXPECT_TRUE(run.Has("app: blit images 621 481")) << run.output;
  EXPECT_TRUE(Near(run, "topleft", red));
  unsigned long long before = 0, after = 0;
  const size_t at = run.output.find("app: vram besides blit images ");
  ASSERT_NE(at, std::string::npos) << run.output;
  ASSERT_EQ(std::sscanf(run.output.c_str() + at, "app: vram besides blit images %llu %llu", &before, &after), 2);
  EXPECT_EQ(after, before);
}

// The frame loop times render preparation, render and present into the
// statistics; start-up hands the blit module the main window's size.
TEST_F(RenderGpuTest, FramesRecordTheirRenderTimeAndBlittingStartsAtTheWindowSize) {
  const AppRun run = Run("stats");
  ExpectClean(run);
  EXPECT_TRUE(run.Has("app: blit start 320 240")) << run.output;
  ASSERT_EQ(run.Count("app: render time "), 3u) << run.output;
  for (size_t at = run.output.find("app: render time "); at != std::string::npos;
       at = run.output.find("app: render time ", at + 1))
    EXPECT_GT(std::atof(run.output.c_str() + at + 17), 0.0) << run.output;
}

// Render mode 1 draws the opaque draws' depth first, then those draws with an
// equal depth test and the transparent one as usual: the picture of mode 0,
// with four more draws of four vertices (the opaque quads' pre-pass).
TEST_F(RenderGpuTest, TheDepthPrepassDrawsTheSamePixelsAndCountsItsDraws) {
  const AppRun run = Run("prepass");
  ExpectClean(run);
  for (const char* probe : {"left", "right", "leftrim", "blended"}) {
    SCOPED_TRACE(probe);
    const auto mode0 = run.ProbeValue(std::string("mode0") + probe);
    const auto mode1 = run.ProbeValue(std::string("mode1") + probe);
    ASSERT_TRUE(mode0 && mode1) << run.output;
    EXPECT_TRUE(Within(*mode0, *mode1, 1)) << mode0->r << " " << mode0->g << " " << mode0->b << " / " << mode1->r
                                           << " " << mode1->g << " " << mode1->b;
  }
  EXPECT_TRUE(Near(run, "mode1left", red));
  EXPECT_TRUE(Near(run, "mode1leftrim", green));
  EXPECT_TRUE(run.Has("app: mode0stats 5 20")) << run.output;
  EXPECT_TRUE(run.Has("app: mode1stats 9 36")) << run.output;
}

TEST_F(RenderGpuTest, MoreThanEightPresentationsAreReportedAndAllPresented) {
  const AppRun run = Run("ninewindows");
  ExpectClean(run);
  EXPECT_TRUE(run.Has("[ZelEngine] Too many presentations in one frame. Max is 8")) << run.output;
  EXPECT_TRUE(Near(run, "main", blue));
}

// A present that reports the swapchain suboptimal or out of date has it rebuilt.
TEST_F(RenderGpuTest, SuboptimalAndOutOfDatePresentsRebuildTheSwapchain) {
  const AppRun run = Run("presentresult");
  ExpectClean(run);
  EXPECT_EQ(run.Count("rebuilt swapchain for window: 0 : 320 x 240"), 2u) << run.output;
  EXPECT_TRUE(Near(run, "centre", blue));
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
