// Debug drawing on lavapipe with validation: lines, wire cubes, spheres and
// text drawn in the main camera's passes only, gone in a frame without
// drawing calls, an octree's leaf cubes, the console's debug views switched
// on and off, and the unimplemented point marker; every case fails on an
// unexpected error line or validation message.
#include "tests/support/EngineHarness.h"
#include "tests/support/HarnessAssertions.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zel::test::harness::AppRun;
using zel::test::harness::ExpectClean;
using zel::test::harness::Near;
using zel::test::harness::Rgb;

const Rgb black{0, 0, 0};
const Rgb red{255, 0, 0};
const Rgb green{0, 255, 0};
const Rgb blue{0, 0, 255};

AppRun RunScenario(const zel::test::TempFolder& folder, const std::string& scenario) {
  return zel::test::harness::RunEngineAppCleanly(ZEL_DEBUG_DRAW_APP, ZEL_TEST_PACK, folder.Path().string(), scenario);
}

TEST(DebugDrawGpu, ShapesShowInTheMainCameraOnlyAndForOneFrame) {
  zel::test::TempFolder folder;
  const AppRun run = RunScenario(folder, "shapes");
  ExpectClean(run);
  struct Shape {
    const char* name;
    Rgb colour;
  };
  for (const Shape& shape : {Shape{"line", red}, Shape{"cube", green}, Shape{"sphere", blue}}) {
    SCOPED_TRACE(shape.name);
    const std::string name = shape.name;
    EXPECT_TRUE(Near(run, "a_main_a_" + name, shape.colour));
    EXPECT_TRUE(Near(run, "a_main_b_" + name, black));
    EXPECT_TRUE(Near(run, "b_main_b_" + name, shape.colour));
    EXPECT_TRUE(Near(run, "b_main_a_" + name, black));
    EXPECT_TRUE(Near(run, "none_a_" + name, black));
    EXPECT_TRUE(Near(run, "none_b_" + name, black));
  }
}

TEST(DebugDrawGpu, TextShowsInTheMainCameraOnlyAndForOneFrame) {
  zel::test::TempFolder folder;
  const AppRun run = RunScenario(folder, "text");
  ExpectClean(run);
  // In the right half through A, in the left half through B, nowhere without a call.
  EXPECT_GT(run.Said("a_main_right"), 50);
  EXPECT_EQ(run.Said("a_main_left"), 0);
  EXPECT_GT(run.Said("b_main_left"), 50);
  EXPECT_EQ(run.Said("b_main_right"), 0);
  EXPECT_EQ(run.Said("none_left"), 0);
  EXPECT_EQ(run.Said("none_right"), 0);
  EXPECT_TRUE(run.Has("Debug::DrawText() is somewhat broken")) << run.output;
}

TEST(DebugDrawGpu, AnOctreeDrawsItsLeafCubes) {
  zel::test::TempFolder folder;
  const AppRun run = RunScenario(folder, "octree");
  ExpectClean(run);
  EXPECT_GT(run.Said("octree_pixels"), 200);
  EXPECT_TRUE(Near(run, "octree_outside", black));
}

TEST(DebugDrawGpu, DebugViewCommandsDrawTheirViewWhileSwitchedOn) {
  zel::test::TempFolder folder;
  const AppRun run = RunScenario(folder, "views");
  ExpectClean(run);
  EXPECT_TRUE(run.Has("Showing Spatial Transform Map of mainCamera's Scene.")) << run.output;
  // The grey quad is there throughout; each view adds its own colour only while it is on.
  struct Phase {
    const char* name;
    bool orange, blue, leaves;
  };
  for (const Phase& phase :
       {Phase{"before", false, false, false}, Phase{"mesh", true, false, false}, Phase{"light", false, true, false},
        Phase{"octree", false, false, true}, Phase{"after", false, false, false}}) {
    SCOPED_TRACE(phase.name);
    const std::string p = phase.name;
    EXPECT_GT(run.Said(p + " grey"), 1000);
    EXPECT_EQ(run.Said(p + " orange") > 100, phase.orange) << run.Said(p + " orange");
    EXPECT_EQ(run.Said(p + " blue") > 100, phase.blue) << run.Said(p + " blue");
    EXPECT_EQ(run.Said(p + " leaves") > 100, phase.leaves) << run.Said(p + " leaves");
  }
  // Nothing but the quad before any view and after the last one is off.
  EXPECT_EQ(run.Said("before drawn"), run.Said("before grey"));
  EXPECT_EQ(run.Said("after drawn"), run.Said("after grey"));
}

TEST(DebugDrawGpu, ThePointMarkerMakesTheRecordAndIsAFatalError) {
  zel::test::TempFolder folder;
  const AppRun run =
      zel::test::harness::RunEngineApp(ZEL_DEBUG_DRAW_APP, ZEL_TEST_PACK, folder.Path().string(), "point");
  ExpectClean(run, {"not implemented"});
  EXPECT_TRUE(run.Has("app: record before no")) << run.output;
  EXPECT_TRUE(run.Has("app: fatal not implemented")) << run.output;
  EXPECT_TRUE(run.Has("app: record after yes")) << run.output;
}

} // namespace
