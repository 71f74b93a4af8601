// The voxel sample on the engine under Xvfb with lavapipe and validation on:
// it sets up its world, runs 120 frames, shows stone where the ground is and
// shuts down cleanly.
#include "tests/support/EngineHarness.h"
#include "tests/support/HarnessAssertions.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using zel::test::harness::AppRun;
using zel::test::harness::ExpectClean;

// The numbers after "app: <name> ".
std::vector<int> Numbers(const AppRun& run, const std::string& name) {
  std::vector<int> out;
  const size_t at = run.output.find("app: " + name + " ");
  if (at == std::string::npos) return out;
  std::istringstream in(run.output.substr(at + 6 + name.size()));
  std::string line;
  std::getline(in, line);
  std::istringstream words(line);
  for (int v = 0; words >> v;)
    out.push_back(v);
  return out;
}

AppRun RunScenario(const std::string& scenario) {
  zel::test::TempFolder folder;
  return zel::test::harness::RunEngineApp(ZEL_VOXEL_APP, ZEL_TEST_PACK, folder.Path().string(), scenario);
}

TEST(VoxelSampleGpu, RunsOneHundredTwentyFramesShowingStoneOnTheGround) {
  const AppRun run = RunScenario("world");
  ExpectClean(run);
  EXPECT_TRUE(run.Has("app: start returned 0")) << run.output;
  // The title, logged at start.
  EXPECT_TRUE(run.Has("Quarnite : ")) << run.output;

  // 5 x 3 x 5 slots; the 3 x 1 x 3 inner ones start generation.
  EXPECT_EQ(Numbers(run, "slots"), (std::vector<int>{75, 9, 9})) << run.output;
  // By frame 120 every generated chunk is collected and meshed.
  EXPECT_EQ(Numbers(run, "meshed"), (std::vector<int>{0, 0})) << run.output;

  const std::vector<int> stone = Numbers(run, "stone");
  ASSERT_EQ(stone.size(), 3u) << run.output;
  // Looking along -z from 3.3 blocks up: the ground rows of stone fill much
  // of the lower half; the sky above the horizon is the clear colour.
  EXPECT_GE(stone[0], stone[2] / 3) << run.output;
  EXPECT_EQ(stone[1], 0) << run.output;
  EXPECT_TRUE(run.Has("app: shut down 0 0")) << run.output;
}

// H hides the chunks and shows them again; 1 held for three frames adds three
// instances (the first and third mirrored in x), 2 held for one frame removes
// one; 9 pressed twice stops the player.
TEST(VoxelSampleGpu, KeysHideTheChunksEditInstancesAndChangeTheSpeed) {
  const AppRun run = RunScenario("keys");
  ExpectClean(run);
  const std::vector<int> shown = Numbers(run, "stone shown"), hidden = Numbers(run, "stone hidden"),
                         again = Numbers(run, "stone again");
  ASSERT_EQ(shown.size(), 3u) << run.output;
  ASSERT_EQ(hidden.size(), 3u) << run.output;
  ASSERT_EQ(again.size(), 3u) << run.output;
  EXPECT_GE(shown[0], shown[2] / 3) << run.output;
  EXPECT_EQ(hidden[0], 0) << run.output;
  EXPECT_EQ(again[0], shown[0]) << run.output;
  EXPECT_TRUE(run.Has("app: instances 3 -1 1 -1\n")) << run.output;
  EXPECT_TRUE(run.Has("app: instances 2 -1 1\n")) << run.output;
  EXPECT_TRUE(run.Has("app: speed 0 still")) << run.output;
}

// The creature, converted from FBX when the pack was built, loaded on the
// task workers and drawn lit with its skin.
TEST(VoxelSampleGpu, ImportedModelShowsItsLitSkin) {
  const AppRun run = RunScenario("model");
  ExpectClean(run);
  const std::vector<int> model = Numbers(run, "model");
  ASSERT_EQ(model.size(), 2u) << run.output;
  EXPECT_GE(model[0], 3) << run.output;
}

} // namespace
