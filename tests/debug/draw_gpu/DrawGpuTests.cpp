// Debug drawing on lavapipe with validation: lines, wire cubes, spheres and
// text drawn in the main camera's passes only, gone in a frame without
// drawing calls, and an octree's leaf cubes; every case fails on an
// unexpected error line or validation message.
#include "tests/support/EngineHarness.h"
#include "tests/support/HarnessAssertions.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>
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

// The number after "app: <name> ".
long Said(const AppRun& run, const std::string& name) {
  const size_t at = run.output.find("app: " + name + " ");
  if (at == std::string::npos) return -1;
  std::istringstream in(run.output.substr(at + 6 + name.size()));
  long value = -1;
  in >> value;
  return value;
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
  EXPECT_GT(Said(run, "a_main_right"), 50);
  EXPECT_EQ(Said(run, "a_main_left"), 0);
  EXPECT_GT(Said(run, "b_main_left"), 50);
  EXPECT_EQ(Said(run, "b_main_right"), 0);
  EXPECT_EQ(Said(run, "none_left"), 0);
  EXPECT_EQ(Said(run, "none_right"), 0);
  EXPECT_TRUE(run.Has("Debug::DrawText() is somewhat broken")) << run.output;
}

TEST(DebugDrawGpu, AnOctreeDrawsItsLeafCubes) {
  zel::test::TempFolder folder;
  const AppRun run = RunScenario(folder, "octree");
  ExpectClean(run);
  EXPECT_GT(Said(run, "octree_pixels"), 200);
  EXPECT_TRUE(Near(run, "octree_outside", black));
}

} // namespace
