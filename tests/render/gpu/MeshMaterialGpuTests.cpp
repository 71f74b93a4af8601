// Meshes and materials on lavapipe with the validation layer on: the test
// application uploads and frees meshes and writes materials' descriptor sets
// inside the running engine; no validation message may appear.
#include "Engine/platform/Platform.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(MeshMaterialGpu, MeshesAndMaterialsRunCleanUnderValidation) {
  zel::test::TempFolder folder;
  const fs::path app = fs::path(ZEL_MESH_MATERIAL_GPU_APP);
  const fs::path exe = folder.Path() / app.filename();
  fs::copy_file(app, exe);
  fs::copy_file(fs::path(ZEL_TEST_PACK), folder.Path() / "resources.brelk");
  std::ofstream(folder.Path() / "config.ini") << "windowRes_X=320\nwindowRes_Y=240\nvulkanValidationLayers=1\n";

  std::string output;
  const int exitCode = zel::platform::RunProgram({exe.string()}, folder.Path(), &output, &output);
  auto has = [&](const std::string& text) { return output.find(text) != std::string::npos; };
  EXPECT_EQ(exitCode, 0) << output;
  EXPECT_TRUE(has("app: quad 4 6 with buffers")) << output;
  EXPECT_TRUE(has("app: materials error default")) << output;
  EXPECT_TRUE(has("app: refused mesh not uploaded")) << output;
  EXPECT_TRUE(has("Mesh index 2 is 7, past the last of its 3 vertices; the mesh was not uploaded.")) << output;
  EXPECT_TRUE(has("app: set up")) << output;
  EXPECT_TRUE(has("app: released")) << output;
  EXPECT_TRUE(has("app: start returned 0")) << output;
  EXPECT_TRUE(has("Bye! <3")) << output;
  EXPECT_FALSE(has("Validation Layer:")) << output;
  EXPECT_TRUE(has("Vulkan Validation Layers enabled.")) << output;
  EXPECT_FALSE(has("You forgot to delete a buffer")) << output;
}

} // namespace
