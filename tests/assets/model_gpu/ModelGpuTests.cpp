// Models and asynchronous loads on lavapipe with validation on: a model packed
// by the builder, loaded synchronously and asynchronously, uploads and draws
// without an error line; an asynchronous texture equals the synchronous one.
#include "tests/support/HarnessAssertions.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zel::test::harness::AppRun;
using zel::test::harness::Near;
using zel::test::harness::Rgb;

class ModelGpuTest : public ::testing::Test {
protected:
  AppRun Run(const std::string& scenario) {
    AppRun run = zel::test::harness::RunEngineApp(ZEL_MODEL_APP, ZEL_TEST_PACK, folder.Path().string(), scenario);
    zel::test::harness::ExpectClean(run);
    return run;
  }
  zel::test::TempFolder folder;
};

TEST_F(ModelGpuTest, APackedModelLoadedBothWaysUploadsAndDraws) {
  const AppRun run = Run("model");
  EXPECT_TRUE(run.Has("app: packed yes")) << run.output;
  EXPECT_TRUE(run.Has("app: meshes 2 2")) << run.output;
  EXPECT_TRUE(run.Has("app: cube 36 indices 24 vertices")) << run.output;
  EXPECT_TRUE(run.Has("app: same data yes")) << run.output;
  EXPECT_TRUE(Near(run, "left", {255, 0, 0}));
  EXPECT_TRUE(Near(run, "right", {0, 255, 0}));
  EXPECT_TRUE(Near(run, "between", {64, 128, 191}));
  EXPECT_TRUE(Near(run, "top", {64, 128, 191}));
}

TEST_F(ModelGpuTest, AnAsynchronousTextureEqualsTheSynchronousOne) {
  const AppRun run = Run("texture");
  EXPECT_TRUE(run.Has(" same handle -1")) << run.output;
}

} // namespace
