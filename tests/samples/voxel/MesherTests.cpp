// The face table and the mesher's chunk cases.
#include "samples/voxel/ChunkMesher.h"
#include "tests/samples/voxel/VoxelTestSupport.h"

#include <cmath>
#include <stdexcept>

namespace quarnite {
namespace {

using test::Put;
using test::VoxelTest;

// One expected row of the face table. vertexFace is the face number written into each vertex;
// across the six rows it is always the enum value plus one (NegX 2 gives 3, PosY 0 gives 1), and
// the mesher tests below compare against int(face) + 1 for that reason.
struct FaceCase {
  Face face;
  int vertexFace;
  zel::Vector3 corner0, corner3;
  uint32_t indices[6];
};

TEST_F(VoxelTest, FaceTableHoldsTheSixUnitCubeFaces) {
  // The rows are not in enum order; the loop reaches each table entry through int(c.face).
  // Opposite faces use the two mirrored index orders: {2,1,0,2,3,1} for PosZ, NegX and PosY, and
  // {0,1,2,1,3,2} for NegZ, PosX and NegY.
  const FaceCase cases[] = {
      {Face::PosZ, 5, {-0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {2, 1, 0, 2, 3, 1}},
      {Face::NegZ, 6, {-0.5f, 0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0, 1, 2, 1, 3, 2}},
      {Face::NegX, 3, {-0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {2, 1, 0, 2, 3, 1}},
      {Face::PosX, 4, {0.5f, 0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {0, 1, 2, 1, 3, 2}},
      {Face::PosY, 1, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {2, 1, 0, 2, 3, 1}},
      {Face::NegY, 2, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {0, 1, 2, 1, 3, 2}},
  };
  // Every face shares these UVs. Vertex 0 (UV 0,1) and vertex 3 (UV 1,0) are diagonal corners,
  // which is why corner0 and corner3 differ in two coordinates.
  const zel::Vector2 uvs[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(int(c.face));
    const chunk::MeshPart& part = chunk::meshParts[int(c.face)];
    EXPECT_EQ(part.face, uint8_t(c.face));
    EXPECT_EQ(part.vertices[0].position, c.corner0);
    EXPECT_EQ(part.vertices[3].position, c.corner3);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(part.vertices[i].uv, uvs[i]);
      EXPECT_EQ(part.vertices[i].face, c.vertexFace);
    }
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(part.indices[i], c.indices[i]);
  }
  // Four vertices and six indices per quad are fixed for every part, not stored per face.
  EXPECT_EQ(chunk::MeshPart::GetVertexCount(), 4);
  EXPECT_EQ(chunk::MeshPart::GetIndexCount(), 6);
}

// A list of the wrong length is both logged and thrown as std::runtime_error, so the test needs
// the log capture and the throw check together.
TEST_F(VoxelTest, FaceListsOfTheWrongLengthAreFatal) {
  chunk::MeshPart part;
  zel::test::LogCapture log;
  EXPECT_THROW(part.SetVertices(std::vector<ChunkVertex>(3)), std::runtime_error);
  EXPECT_TRUE(log.Contains("incorrect vertex count in chunk::MeshPart."));
  EXPECT_THROW(part.SetIndices(std::vector<uint32_t>(7)), std::runtime_error);
  EXPECT_TRUE(log.Contains("incorrect index count in chunk::MeshPart."));
}

// The 24 bytes are three floats of position at 0, two floats of UV at 12, and one 4-byte int face
// number at 20.
TEST_F(VoxelTest, VertexLayoutIsPositionUvAndFaceInTwentyFourBytes) {
  EXPECT_EQ(chunkVertexStructure.stride, 24);
  ASSERT_EQ(chunkVertexStructure.attributes.size(), 3u);
  EXPECT_EQ(chunkVertexStructure.OffsetOf(zel::POSITION_0), 0);
  EXPECT_EQ(chunkVertexStructure.OffsetOf(zel::UV_0), 12);
  EXPECT_EQ(chunkVertexStructure.OffsetOf(zel::INT), 20);
}

// A lone block shows all six faces: 6 × 4 = 24 vertices and 6 × 6 = 36 indices. Block coordinates
// are cube centres, so every corner lies exactly 0.5 from (4, 7, 9) on each axis.
TEST_F(VoxelTest, ASingleStoneBlockGivesTwentyFourVerticesAroundItself) {
  Chunk c(32, 32, 32, 0, 0, 0, true);
  Put(c, 4, 7, 9, 1);
  const ChunkMeshData mesh = GenerateChunkMesh(c, false);
  ASSERT_EQ(mesh.vertices.size(), 24u);
  ASSERT_EQ(mesh.indexCount, 36u);
  for (const ChunkVertex& v : mesh.vertices) {
    EXPECT_FLOAT_EQ(std::fabs(v.position.x - 4.0f), 0.5f);
    EXPECT_FLOAT_EQ(std::fabs(v.position.y - 7.0f), 0.5f);
    EXPECT_FLOAT_EQ(std::fabs(v.position.z - 9.0f), 0.5f);
  }
  // Faces in face order; the second face's indices are the part's plus 4.
  EXPECT_EQ(mesh.vertices[0].face, 1);
  // The second quad's vertices start at index 4, so its indices are the table's shifted by 4; for
  // example, part index 1 becomes 5.
  EXPECT_EQ(mesh.vertices[4].face, 2);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(mesh.indices[size_t(6 + i)], chunk::meshParts[1].indices[i] + 4);
}

// Two neighbours in x share the plane x = 10.5. Each hides one face, so 12 − 2 = 10 faces remain,
// giving 40 vertices and 60 indices.
TEST_F(VoxelTest, TwoStonesSideBySideHideTheFacesBetweenThem) {
  Chunk c(32, 32, 32, 0, 0, 0, true);
  Put(c, 10, 3, 3, 1);
  Put(c, 11, 3, 3, 1);
  const ChunkMeshData mesh = GenerateChunkMesh(c, false);
  EXPECT_EQ(mesh.vertices.size(), 40u);
  EXPECT_EQ(mesh.indexCount, 60u);
  for (const ChunkVertex& v : mesh.vertices) {
    const bool xFace = v.face == int(Face::NegX) + 1 || v.face == int(Face::PosX) + 1;
    if (xFace) {
      EXPECT_NE(v.position.x, 10.5f) << "a face between the blocks";
    }
  }
}

// With no stone around it, a full 32³ chunk shows 32 × 32 faces on each of its six sides. That is
// 6144 faces, or 24576 vertices and 36864 indices. Once all six neighbours are filled and the
// neighbours are consulted (true), nothing is left, yet ready is still set.
TEST_F(VoxelTest, FullChunkShowsOnlyFacesTowardsAir) {
  Chunk* centre = GetChunk(0, 0, 0);
  centre->Fill(1);
  const ChunkMeshData alone = GenerateChunkMesh(*centre, false);
  EXPECT_EQ(alone.vertices.size(), 6u * 32u * 32u * 4u);
  EXPECT_EQ(alone.indexCount, 6u * 32u * 32u * 6u);

  for (const zel::Vector3Int d : {zel::Vector3Int{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}})
    GetChunk(d.x, d.y, d.z)->Fill(1);
  const ChunkMeshData enclosed = GenerateChunkMesh(*centre, true);
  EXPECT_TRUE(enclosed.vertices.empty());
  EXPECT_EQ(enclosed.indexCount, 0u);
  EXPECT_TRUE(enclosed.ready);
}

// Neighbour lookups create missing chunks. From chunk (2,0,0): x + 1 lies in region (0,0,0), y − 1
// in region (0,−1,0) and z − 1 in region (0,0,−1), so there are three regions.
TEST_F(VoxelTest, AirOnlyChunkGivesAnEmptyMeshWithoutErrors) {
  zel::test::LogCapture log;
  Chunk* c = GetChunk(2, 0, 0);
  const ChunkMeshData mesh = GenerateChunkMesh(*c, true);
  EXPECT_TRUE(mesh.vertices.empty());
  EXPECT_EQ(mesh.indexCount, 0u);
  EXPECT_EQ(log.Text(), "");
  // The missing neighbours were created on the way (y - 1 and z - 1 in regions of their own).
  EXPECT_EQ(regions.size(), 3u);
  EXPECT_EQ(GetChunk(3, 0, 0)->position, zel::Vector3Int(3, 0, 0));
}

// Block (31,4,6) faces block (0,4,6) of the next chunk in x. Of 12 faces, 11 remain. Every +x face
// left belongs to the z = 8 block, so its vertices have z within 7.5..8.5.
TEST_F(VoxelTest, StoneInTheNextChunkHidesTheFaceAcrossTheBorder) {
  Chunk* left = GetChunk(0, 0, 0);
  Chunk* right = GetChunk(1, 0, 0);
  Put(*left, 31, 4, 6, 1);
  Put(*left, 31, 4, 8, 1);
  Put(*right, 0, 4, 6, 1);
  const ChunkMeshData mesh = GenerateChunkMesh(*left, true);
  // Block (31, 4, 6) lost its +x face, block (31, 4, 8) kept all six.
  EXPECT_EQ(mesh.vertices.size(), 11u * 4u);
  for (const ChunkVertex& v : mesh.vertices) {
    if (v.face == int(Face::PosX) + 1) {
      EXPECT_NEAR(v.position.z, 8.0f, 0.5f);
    }
  }
}

// Block 2 has a model value the mesher does not handle. The message appears twice for the one
// block, and the block adds no vertices, so the 24 come from the stone alone. The loop counts
// occurrences by searching again from one past each hit.
TEST_F(VoxelTest, UnknownModelIsReportedInBothPassesAndSkipped) {
  ReplaceBlockTable(
      {Block(0, BlockModel::None, "air"), Block(1, BlockModel::Block, "stone"), Block(2, BlockModel(7), "odd")});
  Chunk c(32, 32, 32, 0, 0, 0, true);
  Put(c, 1, 1, 1, 1);
  Put(c, 5, 5, 5, 2);
  zel::test::LogCapture log;
  const ChunkMeshData mesh = GenerateChunkMesh(c, false);
  EXPECT_EQ(mesh.vertices.size(), 24u);
  size_t count = 0;
  for (size_t at = log.Text().find("unrecognized model type"); at != std::string::npos;
       at = log.Text().find("unrecognized model type", at + 1))
    ++count;
  EXPECT_EQ(count, 2u);
}

} // namespace
} // namespace quarnite
