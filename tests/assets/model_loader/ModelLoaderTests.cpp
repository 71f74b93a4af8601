// Load_Model over a pack of the test's own: engine model data and FBX entries
// give the same meshes, an empty mesh record gives an empty mesh, and
// missing, refused and corrupt entries give an empty list after their message.
#include "Engine/render/ModelLoader.h"
#include "tests/assets/model_loader/ModelPackFixture.h"

#include <gtest/gtest.h>

namespace zel::test {
namespace {

using ModelLoader = ModelPack;

TEST_F(ModelLoader, EngineModelDataAndFbxEntriesGiveTheSameUploadedMeshes) {
  const std::vector<sptr<Mesh*>> fromZ3d = Resources::Load_Model("models/cube.z3d");
  const std::vector<sptr<Mesh*>> fromFbx = Resources::Load_Model("models\\cube.fbx");
  ASSERT_EQ(fromZ3d.size(), 2u);
  EXPECT_EQ(fromZ3d[0]->GetIndexCount(), 36u);
  EXPECT_EQ(fromZ3d[0]->GetVertexCount(), 24);
  EXPECT_EQ(fromZ3d[1]->GetIndexCount(), 3u);
  EXPECT_FALSE(fromZ3d[0]->vertexBuffer.IsNull());
  EXPECT_FALSE(fromZ3d[0]->indexBuffer.IsNull());
  EXPECT_FALSE(fromZ3d[0]->HasCustomVertexStructure());
  EXPECT_TRUE(SameMeshes(fromZ3d, fromFbx));
  EXPECT_EQ(log.Text(), "");
}

TEST_F(ModelLoader, AnEmptyMeshRecordGivesAnEmptyMeshAndTheNextOneFollows) {
  const std::vector<sptr<Mesh*>> meshes = Resources::Load_Model("models/empty.z3d");
  ASSERT_EQ(meshes.size(), 2u);
  EXPECT_TRUE(meshes[0]->IsEmpty());
  EXPECT_EQ(meshes[0]->GetVertexCount(), 0);
  EXPECT_TRUE(meshes[0]->vertexBuffer.IsNull());
  EXPECT_EQ(meshes[1]->GetIndexCount(), 3u);
  EXPECT_FALSE(meshes[1]->IsEmpty());
}

TEST_F(ModelLoader, UnusableEntriesGiveAnEmptyListAfterTheirMessage) {
  const struct {
    const char* path;
    const char* box;
    const char* line;
  } cases[] = {
      {"models/missing.fbx", "File: 'models/missing.fbx' not found!", nullptr},
      {"Shaders/m.fbx",
       "The 'Resources\\Shaders' folder is unsafe to read from as shaders will be compiled to SPIR-V, resulting in "
       "different files between editor mode and built mode.",
       nullptr},
      {"models/corrupt.z3d", nullptr, "Model 'models/corrupt.z3d' could not be read: an index is past its mesh's vertices."},
      {"models/junk.fbx", nullptr, "Model 'models/junk.fbx' is not a readable FBX file: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    log.Clear();
    Dialogs().errorBoxes.clear();
    EXPECT_TRUE(Resources::Load_Model(c.path).empty());
    if (c.box != nullptr) {
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
    }
    if (c.line != nullptr) {
      EXPECT_TRUE(log.Contains(c.line)) << log.Text();
    }
  }
  EXPECT_TRUE(gpu.created.empty());
}

} // namespace
} // namespace zel::test
