// Instance renderers, render textures, batch and tile renderers on screen,
// read back from the X server under Xvfb with lavapipe, validation and
// synchronization validation on: every case fails on an unexpected error line
// or validation message.
#include "tests/support/EngineHarness.h"
#include "tests/support/HarnessAssertions.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>

namespace {

using zel::test::harness::AppRun;
using zel::test::harness::ExpectClean;
using zel::test::harness::Near;
using zel::test::harness::Rgb;

class InstancingGpuTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("VK_LAYER_ENABLES", "VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT", 1);
  }
  void TearDown() override { unsetenv("VK_LAYER_ENABLES"); }
  AppRun Run(const std::string& scenario) {
    return zel::test::harness::RunEngineApp(ZEL_INSTANCING_APP, ZEL_TEST_PACK, folder.Path().string(), scenario);
  }
  zel::test::TempFolder folder;
};

const Rgb blue{64, 128, 191};
const Rgb red{255, 0, 0};
const Rgb green{0, 255, 0};

// The two numbers of the application's line "<key><first> <second>"; zeros (and a failure) when it is missing.
std::pair<unsigned long long, unsigned long long> TwoNumbersAfter(const AppRun& run, const std::string& key) {
  const size_t at = run.output.find(key);
  EXPECT_NE(at, std::string::npos) << run.output;
  if (at == std::string::npos) return {0, 0};
  std::istringstream in(run.output.substr(at + key.size()));
  unsigned long long first = 0, second = 0;
  in >> first >> second;
  return {first, second};
}

// "app: vram <baseline> <after>": GPU memory in use before the churn and after it.
void ExpectVramAtBaseline(const AppRun& run) {
  const auto [baseline, after] = TwoNumbersAfter(run, "app: vram ");
  EXPECT_GT(baseline, 0u);
  EXPECT_EQ(after, baseline);
}

TEST_F(InstancingGpuTest, FiveThousandBoxesTakeTheirOwnPlacesAndColours) {
  const AppRun run = Run("boxes");
  ExpectClean(run);
  EXPECT_TRUE(Near(run, "topleft", red));
  EXPECT_TRUE(Near(run, "topright", {0, 0, 255}));
  EXPECT_TRUE(Near(run, "bottomleft", {255, 255, 255}));
  EXPECT_TRUE(Near(run, "bottomright", green));
  EXPECT_TRUE(Near(run, "middle", {255, 255, 0}));
  // 1024 instances per draw on lavapipe (64 KiB of matrices): five draws of 12-vertex boxes.
  EXPECT_TRUE(run.Has("app: stats 5 60000")) << run.output;
}

TEST_F(InstancingGpuTest, MovedAndRemovedInstancesShowInTheNextFrames) {
  const AppRun run = Run("move");
  ExpectClean(run);
  EXPECT_TRUE(Near(run, "before", red));
  EXPECT_TRUE(Near(run, "left", blue));
  EXPECT_TRUE(Near(run, "moved", red));
  EXPECT_TRUE(Near(run, "removed", blue));
}

TEST_F(InstancingGpuTest, ThreeHundredFramesOfChurnLeaveGpuMemoryAtItsBaseline) {
  const AppRun run = Run("churn");
  ExpectClean(run);
  ExpectVramAtBaseline(run);
}

TEST_F(InstancingGpuTest, ACameraRendersIntoATextureThatAnotherShowsInTheSameFrame) {
  const AppRun run = Run("rendertexture");
  ExpectClean(run);
  EXPECT_TRUE(Near(run, "band", red));
  EXPECT_TRUE(Near(run, "below", green));
  EXPECT_TRUE(Near(run, "outside", blue));
}

// One entry is both the camera's target and the sampled image: every frame's
// render shows, and the texture takes half the memory of the default one.
TEST_F(InstancingGpuTest, ASingleEntryRenderTextureShowsEachFramesRenderInHalfTheMemory) {
  const AppRun run = Run("singleentry");
  ExpectClean(run);
  EXPECT_TRUE(Near(run, "band", red));
  EXPECT_TRUE(Near(run, "below", green));
  EXPECT_TRUE(Near(run, "changed", {255, 255, 255}));
  EXPECT_TRUE(run.Has("app: entries 1 read 0 write 0")) << run.output;
  const auto [two, one] = TwoNumbersAfter(run, "app: bytes ");
  EXPECT_GT(one, 0u);
  EXPECT_EQ(two, 2 * one);
}

TEST_F(InstancingGpuTest, TwoCamerasOnOneTextureBothShowInIt) {
  const AppRun run = Run("twocamerastexture");
  ExpectClean(run);
  EXPECT_TRUE(Near(run, "upper", red));
  EXPECT_TRUE(Near(run, "lower", {255, 255, 255}));
}

TEST_F(InstancingGpuTest, AMinimisedMainWindowRecordsNothingRenderTexturesIncluded) {
  const AppRun run = Run("minimised");
  ExpectClean(run);
  EXPECT_TRUE(run.Has("app: minimised draws 0 texture kept")) << run.output;
}

TEST_F(InstancingGpuTest, RenderTexturesMadeAndDroppedForThreeHundredFramesLeaveGpuMemoryAtItsBaseline) {
  const AppRun run = Run("texturechurn");
  ExpectClean(run);
  EXPECT_TRUE(Near(run, "shown", red));
  ExpectVramAtBaseline(run);
}

TEST_F(InstancingGpuTest, ABatchOfTwoQuadsIsOneDrawCall) {
  const AppRun run = Run("batch");
  ExpectClean(run);
  EXPECT_TRUE(Near(run, "topleft", red));
  EXPECT_TRUE(Near(run, "bottomright", red));
  EXPECT_TRUE(Near(run, "topright", blue));
  EXPECT_TRUE(run.Has("app: stats 1 8")) << run.output;
}

TEST_F(InstancingGpuTest, ATileGridShowsItsTileSetTexture) {
  const AppRun run = Run("tiles");
  ExpectClean(run);
  EXPECT_TRUE(Near(run, "tiles", {255, 128, 0}));
  EXPECT_TRUE(Near(run, "outside", blue));
}

} // namespace
