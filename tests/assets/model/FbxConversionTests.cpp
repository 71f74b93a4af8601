// FBX bytes made by Assimp's exporter, converted into engine model data:
// polygons triangulated before their corners are unrolled, de-duplication,
// mesh order, missing attributes and bytes that are not an FBX file.
#include "Engine/assets/model/ModelData.h"
#include "tests/assets/model/FbxFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace zel::test {
namespace {

struct Corner {
  float position[3];
  float normal[3];
  float uv[2];
};

Corner CornerOf(const ModelMeshData& mesh, uint32_t index) {
  Corner c;
  std::memcpy(&c, mesh.vertices + uint64_t(mesh.indices[index]) * modelVertexBytes, sizeof c);
  return c;
}

class FbxConversion : public ::testing::Test {
protected:
  FbxConversion() { BecomeMainThread(); }
};

ModelData Convert(const std::string& fbx, bool deduplicate = true) {
  return ModelDataFromFbx(fbx.data(), uint32_t(fbx.size()), deduplicate, "fixture.fbx");
}

TEST_F(FbxConversion, AQuadCubeGivesTwelveTrianglesEachOnItsOwnFace) {
  LogCapture log;
  const ModelData model = Convert(ExportFbx({QuadCube()}));
  ASSERT_EQ(model.meshCount, 1u);
  const ModelMeshData& mesh = model.meshes[0];
  ASSERT_EQ(mesh.indexCount, 36u);
  EXPECT_EQ(mesh.vertexCount, 24u); // a corner per face: position, normal and uv differ between faces
  float area = 0;
  for (uint32_t t = 0; t < 12; ++t) {
    SCOPED_TRACE("triangle " + std::to_string(t));
    const Corner a = CornerOf(mesh, 3 * t), b = CornerOf(mesh, 3 * t + 1), c = CornerOf(mesh, 3 * t + 2);
    // The three corners share the face normal and lie in the face's plane.
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_EQ(a.normal[axis], b.normal[axis]);
      EXPECT_EQ(a.normal[axis], c.normal[axis]);
      if (a.normal[axis] != 0) {
        EXPECT_FLOAT_EQ(a.position[axis], 0.5f * a.normal[axis]);
        EXPECT_FLOAT_EQ(b.position[axis], 0.5f * a.normal[axis]);
        EXPECT_FLOAT_EQ(c.position[axis], 0.5f * a.normal[axis]);
      }
    }
    const float u[3] = {b.position[0] - a.position[0], b.position[1] - a.position[1], b.position[2] - a.position[2]};
    const float v[3] = {c.position[0] - a.position[0], c.position[1] - a.position[1], c.position[2] - a.position[2]};
    const float cross[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    area += 0.5f * std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
  }
  EXPECT_FLOAT_EQ(area, 6.0f); // the two triangles of each face cover it exactly
  EXPECT_EQ(log.Text(), "");
}

TEST_F(FbxConversion, WithoutDeduplicationEveryCornerIsAVertexOfItsOwn) {
  const ModelData model = Convert(ExportFbx({Triangles("row", 5)}), false);
  ASSERT_EQ(model.meshCount, 1u);
  const ModelMeshData& mesh = model.meshes[0];
  ASSERT_EQ(mesh.vertexCount, 15u);
  ASSERT_EQ(mesh.indexCount, 15u);
  for (uint32_t k = 0; k < 15; ++k)
    EXPECT_EQ(mesh.indices[k], k);
  const Corner second = CornerOf(mesh, 1);
  EXPECT_FLOAT_EQ(second.position[0], 1);
  EXPECT_FLOAT_EQ(second.normal[2], 1);
  EXPECT_FLOAT_EQ(second.uv[0], 1);
  EXPECT_FLOAT_EQ(second.uv[1], 0);
}

TEST_F(FbxConversion, DeduplicationMergesOnlyCornersEqualInEveryByte) {
  // Two triangles sharing an edge: the shared corners are equal in position,
  // normal and uv and merge; the fan's other corners stay.
  FixtureMesh quad{"quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {}, {}, {{0, 1, 2}, {0, 2, 3}}};
  quad.normals.assign(4, {0, 0, 1});
  quad.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const ModelData model = Convert(ExportFbx({quad}));
  ASSERT_EQ(model.meshCount, 1u);
  EXPECT_EQ(model.meshes[0].indexCount, 6u);
  EXPECT_EQ(model.meshes[0].vertexCount, 4u);
}

TEST_F(FbxConversion, MeshesKeepTheSceneOrder) {
  const ModelData model = Convert(ExportFbx({Triangles("first", 1, 0), Triangles("second", 2, 1)}));
  ASSERT_EQ(model.meshCount, 2u);
  EXPECT_EQ(model.meshes[0].indexCount, 3u);
  EXPECT_EQ(model.meshes[1].indexCount, 6u);
  EXPECT_FLOAT_EQ(CornerOf(model.meshes[0], 0).position[2], 0);
  EXPECT_FLOAT_EQ(CornerOf(model.meshes[1], 0).position[2], 1);
}

// tests/data/model/two_materials.fbx: one mesh of three triangles whose
// polygons use two materials (1, 0, 1) is one record, its corners in the
// file's polygon order, the shared corners merged by de-duplication.
TEST_F(FbxConversion, AMeshOfSeveralMaterialsIsOneRecord) {
  std::ifstream file(DataFolder() / "model/two_materials.fbx", std::ios::binary);
  ASSERT_TRUE(file) << "missing fixture";
  const std::string fbx((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const float corners[9][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}, {1, 0}, {2, 1}, {1, 1}};
  for (const bool deduplicate : {false, true}) {
    SCOPED_TRACE(deduplicate);
    LogCapture log;
    const ModelData model = Convert(fbx, deduplicate);
    ASSERT_EQ(model.meshCount, 1u);
    const ModelMeshData& mesh = model.meshes[0];
    ASSERT_EQ(mesh.indexCount, 9u);
    EXPECT_EQ(mesh.vertexCount, deduplicate ? 5u : 9u);
    for (uint32_t k = 0; k < 9; ++k) {
      const Corner c = CornerOf(mesh, k);
      EXPECT_EQ(c.position[0], corners[k][0]) << k;
      EXPECT_EQ(c.position[1], corners[k][1]) << k;
      EXPECT_EQ(c.uv[0], corners[k][0] / 2) << k;
    }
    EXPECT_EQ(log.Text(), "");
  }
}

TEST_F(FbxConversion, MissingNormalsAndTextureCoordinatesAreZero) {
  FixtureMesh bare{"bare", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {{0, 1, 2}}};
  const ModelData model = Convert(ExportFbx({bare}));
  ASSERT_EQ(model.meshCount, 1u);
  ASSERT_EQ(model.meshes[0].vertexCount, 3u);
  for (uint32_t v = 0; v < 3; ++v) {
    const Corner c = CornerOf(model.meshes[0], v);
    EXPECT_EQ(c.normal[0], 0);
    EXPECT_EQ(c.normal[1], 0);
    EXPECT_EQ(c.normal[2], 0);
    EXPECT_EQ(c.uv[0], 0);
    EXPECT_EQ(c.uv[1], 0);
  }
}

TEST_F(FbxConversion, BytesThatAreNotAnFbxFileGiveAnEmptyModelAndOneErrorLine) {
  const std::string valid = ExportFbx({QuadCube()});
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "this is not a model at all"},
      {"cut in half", valid.substr(0, valid.size() / 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    const ModelData model = Convert(c.bytes);
    EXPECT_EQ(model.meshCount, 0u);
    EXPECT_EQ(model.meshes, nullptr);
    EXPECT_NE(log.Text().find("Model 'fixture.fbx' is not a readable FBX file: "), std::string::npos) << log.Text();
  }
}

} // namespace
} // namespace zel::test
