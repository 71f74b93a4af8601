// The pack builder's "fbx" converter: a model.fbx source is stored as engine
// model data, a Model.FBX source (the extension test is case-sensitive) is
// copied unchanged, and an unreadable FBX source ends the pack with its error.
#include "Engine/assets/model/ModelData.h"
#include "Engine/assets/pack/ResourcePacker.h"
#include "Engine/assets/pack/Resources.h"
#include "tests/assets/model/FbxFixtures.h"
#include "tests/assets/pack/PackTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace zel::test {
namespace {

namespace fs = std::filesystem;

class PackedModel : public PackFixture {
protected:
  fs::path Res() const { return folder.Path() / "Resources"; }
  fs::path Out() const { return folder.Path() / "out.brelk"; }

  bool PackIt() {
    ::testing::internal::CaptureStdout();
    const bool ok = ResourcePacker::Pack(Out(), Res());
    ::testing::internal::GetCapturedStdout();
    Zel::resourcesPath = Out();
    return ok;
  }
};

TEST_F(PackedModel, FbxSlotIsZeroAndCaseSensitive) {
  EXPECT_EQ(ResourcePacker::FindConverter("fbx"), 0);
  EXPECT_EQ(ResourcePacker::FindConverter("FBX"), -1);
}

TEST_F(PackedModel, AnFbxSourceIsStoredAsEngineModelDataAndReadsBack) {
  const std::string fbx = ExportFbx({QuadCube(), Triangles("tri", 1)});
  WriteWholeFile(Res() / "models" / "cube.fbx", fbx);
  WriteWholeFile(Res() / "models" / "Raw.FBX", fbx);
  ASSERT_TRUE(PackIt()) << log.Text();

  const std::vector<char> stored = Resources::Load_Bytes("models/cube.fbx");
  ASSERT_GE(stored.size(), 3u);
  ASSERT_TRUE(IsEngineModelData(stored.data(), stored.size()));
  std::istringstream stream(std::string(stored.begin(), stored.end()));
  const ModelData model = ReadModelData(stream, modelSeekNone, stored.size(), "cube");
  ASSERT_EQ(model.meshCount, 2u);
  EXPECT_EQ(model.meshes[0].indexCount, 36u);
  EXPECT_EQ(model.meshes[0].vertexCount, 24u);
  EXPECT_EQ(model.meshes[1].indexCount, 3u);
  // The same model as converting the file directly.
  const ModelData direct = ModelDataFromFbx(fbx.data(), uint32_t(fbx.size()), true);
  ASSERT_EQ(direct.meshCount, 2u);
  EXPECT_EQ(std::memcmp(direct.meshes[0].vertices, model.meshes[0].vertices, 24 * modelVertexBytes), 0);

  const std::vector<char> raw = Resources::Load_Bytes("models/Raw.FBX");
  EXPECT_EQ(std::string(raw.begin(), raw.end()), fbx);
}

TEST_F(PackedModel, AnUnreadableFbxSourceEndsThePackWithItsError) {
  WriteWholeFile(Res() / "broken.fbx", "not an fbx file");
  EXPECT_FALSE(PackIt());
  EXPECT_TRUE(log.Contains("is not a readable FBX file: ")) << log.Text();
  EXPECT_FALSE(log.Contains("Resources packed successfully! Yay!!"));
  EXPECT_FALSE(fs::exists(Out()));
}

} // namespace
} // namespace zel::test
