// The tile sample on lavapipe with validation on: it runs until its first mesh
// task is collected, draws its chunk, moves the player with an injected key
// and exits with 0, with no error or validation line on the way.
#include "tests/support/EngineHarness.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using zel::test::harness::AppRun;
using zel::test::harness::Rgb;

TEST(TileSampleGpu, RunsMeshesDrawsAndMovesThePlayer) {
  zel::test::TempFolder folder;
  const AppRun run =
      zel::test::harness::RunEngineAppCleanly(ZEL_TILE_SAMPLE_APP, ZEL_TEST_PACK, folder.Path().string(), "sample");
  EXPECT_TRUE(run.Has("app: chunks 1 walls 22 colliders 23")) << run.output;
  EXPECT_TRUE(run.Has("app: slot mesh 1 vertices ")) << run.output;
  EXPECT_FALSE(run.Has("app: slot mesh 1 vertices 0\n"));
  EXPECT_TRUE(run.Has("app: cameraAngle 70")) << run.output;
  EXPECT_TRUE(run.Has("app: player 33 33")) << run.output;

  // Under the player the floor is lit stone (grey); above the room the clear colour (0, 13, 26).
  const std::optional<Rgb> floor = run.ProbeValue("floor");
  ASSERT_TRUE(floor.has_value()) << run.output;
  EXPECT_GT(floor->r, 40);
  EXPECT_NEAR(floor->r, floor->g, 30);
  const std::optional<Rgb> sky = run.ProbeValue("sky");
  ASSERT_TRUE(sky.has_value());
  EXPECT_LE(sky->r, 4);
  EXPECT_NEAR(sky->g, 13, 4);
  EXPECT_NEAR(sky->b, 26, 4);

  EXPECT_TRUE(run.Has("app: moved to 34 33")) << run.output;
  EXPECT_EQ(run.exitCode, 0);
}

} // namespace
