// The physics facade's test scene on lavapipe with validation: a few hundred
// frames of the engine's frame loop move the bodies down onto the floor, the
// colliders are drawn blue while apart and red once they touch, contacts are
// marked by yellow cubes, and the run ends cleanly.
#include "tests/support/EngineHarness.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zel::test::harness::AppRun;

TEST(PhysicsGpu, TheTestSceneFallsOntoItsFloorWithItsCollidersDrawn) {
  zel::test::TempFolder folder;
  const AppRun run =
      zel::test::harness::RunEngineAppCleanly(ZEL_PHYSICS_APP, ZEL_TEST_PACK, folder.Path().string(), "scene");
  EXPECT_TRUE(run.Has("Simulation Created!")) << run.output;
  EXPECT_TRUE(run.Has("Physics::~Physics()")) << run.output;

  // Falling apart: every box blue, nothing touches yet.
  EXPECT_GT(run.Said("early blue"), 500);
  EXPECT_EQ(run.Said("early red"), 0);
  EXPECT_EQ(run.Said("early yellow"), 0);
  // Landed: boxes that touch the floor or each other are red, and their contacts are marked.
  EXPECT_GT(run.Said("end red"), 50);
  EXPECT_GT(run.Said("end yellow"), 0);

  // The bodies went down: the test body from the origin (it lands on the
  // floor's left edge and is pushed off it sideways, the shallower way out,
  // so it falls on), most boxes to within ten units of the floor.
  EXPECT_EQ(run.Said("start test body y"), 0);
  EXPECT_LT(run.Said("end test body y"), -45);
  EXPECT_EQ(run.Said("start low boxes"), 1); // the floor
  EXPECT_GT(run.Said("end low boxes"), 60);
}

} // namespace
