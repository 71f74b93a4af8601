// Chunk meshing: the face pieces, a chunk's vertices and indices for floors,
// lone and neighbouring walls and walls on the border, and the meshing tasks
// (no second task while one is in flight; every task waited for before the
// chunks go).
#include "samples/tiles/ChunkMeshing.h"
#include "Engine/core/Log.h"
#include "Engine/core/Task.h"
#include "Engine/render/Mesh.h"
#include "tests/samples/tiles/TileWorldFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

namespace {

using jex::Chunk;
using jex::ChunkMeshData;
using jex::ChunkVertex;
using zel::Vector2Int;

class MeshingTest : public jex::test::TileWorldTest {
protected:
  void SetUp() override {
    TileWorldTest::SetUp();
    jex::BuildMeshParts();
  }
  static ChunkMeshData Mesh(Chunk* c) { return Chunk::GenerateMesh(Chunk::task_GenMesh{c}); }
  static std::set<std::pair<int, int>> CornersOf(const ChunkMeshData& d, size_t first, size_t count) {
    std::set<std::pair<int, int>> out;
    for (size_t i = first; i < first + count; ++i)
      out.insert({d.vertices[i].cornerX, d.vertices[i].cornerY});
    return out;
  }
};

// The worker pools, started once for the program.
class TaskEnvironment : public testing::Environment {
public:
  void SetUp() override {
    zel::test::BecomeMainThread();
    Task_Init();
  }
};
const testing::Environment* const taskEnvironment = testing::AddGlobalTestEnvironment(new TaskEnvironment);

TEST_F(MeshingTest, VertexLayoutIsTwentyEightBytes) {
  EXPECT_EQ(jex::chunkVertexStructure.stride, 28);
  const std::vector<zel::VertexAttribute> expected = {zel::POSITION_0, zel::UV_0, zel::INT, zel::INT};
  EXPECT_EQ(jex::chunkVertexStructure.attributes, expected);
  EXPECT_EQ(offsetof(ChunkVertex, cornerX), 20u);
}

TEST_F(MeshingTest, PiecesHoldTheirFaceCornersAndCentres) {
  EXPECT_EQ(jex::partTop.face, jex::PosY);
  EXPECT_EQ(jex::partFloor.face, jex::Floor);
  EXPECT_EQ(jex::partNegY.face, jex::NegY);
  EXPECT_EQ(jex::partPosZ.vertices[0].position, zel::Vector3(-0.5f, 0.5f, 0.5f));
  EXPECT_EQ(jex::partPosZ.vertices[3].cornerX, 1);
  EXPECT_EQ(jex::partPosZ.vertices[3].cornerY, 1);
  EXPECT_EQ(jex::partPosX.vertices[2].uv, zel::Vector2(0, 0));
  EXPECT_EQ(jex::partTop.vertices[4].cornerX, jex::topCapMarker);
  EXPECT_EQ(jex::partTop.vertices[4].uv, zel::Vector2(0.5f, 0.5f));
  EXPECT_EQ(jex::partFloor.vertices[4].position, zel::Vector3(0, -0.5f, 0));
  const uint32_t fan[12] = {4, 1, 0, 4, 3, 1, 4, 2, 3, 4, 0, 2};
  EXPECT_TRUE(std::equal(fan, fan + 12, jex::partFloor.indices));
}

TEST_F(MeshingTest, WrongPieceSizesAreFatal) {
  chunk::MeshPart<> part;
  zel::test::LogCapture log;
  EXPECT_THROW(part.SetVertices(std::vector<ChunkVertex>(3)), zel::FatalErrorException);
  EXPECT_TRUE(log.Contains("incorrect vertex count in chunk::MeshPart."));
  EXPECT_THROW(part.SetIndices({0, 1, 2}), zel::FatalErrorException);
  EXPECT_TRUE(log.Contains("incorrect index count in chunk::MeshPart."));
  chunk::CapPart cap;
  EXPECT_THROW(cap.SetVertices(std::vector<ChunkVertex>(4)), zel::FatalErrorException);
}

TEST_F(MeshingTest, FloorChunkIsFourThousandCaps) {
  const ChunkMeshData d = Mesh(AddChunk(0, 0));
  ASSERT_EQ(d.vertices.size(), 20480u);
  ASSERT_EQ(d.indices.size(), 49152u);
  // Tile (10, 20) is cap 10 + 64 * 20.
  const size_t cap = 10 + 64 * 20;
  const ChunkVertex& centre = d.vertices[cap * 5 + 4];
  EXPECT_EQ(centre.cornerX, -1073741824 + 10);
  EXPECT_EQ(centre.cornerY, -1073741824 + 20);
  EXPECT_EQ(centre.position, zel::Vector3(10, -0.5f, 20));
  EXPECT_EQ(CornersOf(d, cap * 5, 4), (std::set<std::pair<int, int>>{{10, 20}, {11, 20}, {10, 21}, {11, 21}}));
  EXPECT_EQ(d.indices[cap * 12], cap * 5 + 4);
}

TEST_F(MeshingTest, LoneWallShowsFourSidesAndItsTop) {
  const ChunkMeshData d = Mesh(AddChunk(0, 0, {{10, 20}}));
  EXPECT_EQ(d.vertices.size(), 4095u * 5 + 4 * 4 + 5);
  EXPECT_EQ(d.indices.size(), 4095u * 12 + 4 * 6 + 12);
  // The wall's pieces follow the 10 + 64 * 20 floor caps before it.
  const size_t first = (10 + 64 * 20) * 5;
  EXPECT_EQ(CornersOf(d, first, 21 - 1), (std::set<std::pair<int, int>>{{10, 20}, {11, 20}, {10, 21}, {11, 21}}));
  const ChunkVertex& top = d.vertices[first + 20];
  EXPECT_EQ(top.cornerX, jex::topCapMarker + 10);
  EXPECT_EQ(top.position, zel::Vector3(10, 0.5f, 20));
}

TEST_F(MeshingTest, NeighbouringWallsShareNoSides) {
  const ChunkMeshData d = Mesh(AddChunk(0, 0, {{10, 20}, {11, 20}}));
  EXPECT_EQ(d.vertices.size(), 4094u * 5 + 2 * (3 * 4 + 5));
  // At the foot of x = 10.5 only the floor caps in front of and behind the
  // walls and the walls' own front and back sides.
  int feet = 0;
  for (const ChunkVertex& v : d.vertices)
    feet += v.position.x == 10.5f && v.position.y == -0.5f && (v.position.z == 19.5f || v.position.z == 20.5f);
  EXPECT_EQ(feet, 8) << "no side between the two walls";
}

TEST_F(MeshingTest, WallOnTheBorderShowsItsOuterSide) {
  const ChunkMeshData d = Mesh(AddChunk(0, 0, {{63, 5}, {0, 9}}));
  // Both walls keep all four sides: outside the chunk reads as floor.
  EXPECT_EQ(d.vertices.size(), 4094u * 5 + 2 * (4 * 4 + 5));
  EXPECT_EQ(d.indices.size(), 4094u * 12 + 2 * (4 * 6 + 12));
}

TEST_F(MeshingTest, IndicesStayWithinTheirVertices) {
  const ChunkMeshData d = Mesh(AddChunk(0, 0, {{0, 0}, {1, 0}, {0, 1}, {40, 40}}));
  for (uint32_t i : d.indices)
    ASSERT_LT(i, d.vertices.size());
}

// Collects until no task is pending (bounded).
void CollectAll() {
  for (int i = 0; i < 2000 && !jex::pendingMeshTasks.empty(); ++i) {
    jex::CollectMeshTasks();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

TEST_F(MeshingTest, ADirtyChunkGetsNoSecondTaskWhileOneIsInFlight) {
  Chunk* c = AddChunk(0, 0, {{3, 3}});
  jex::StartMeshTasks();
  ASSERT_EQ(jex::pendingMeshTasks.size(), 1u);
  EXPECT_FALSE(c->meshDirty);
  c->MarkChanged();
  jex::StartMeshTasks();
  EXPECT_EQ(jex::pendingMeshTasks.size(), 1u) << "the first task still owns the mesh";
  EXPECT_TRUE(c->meshDirty);
  CollectAll();
  ASSERT_TRUE(jex::pendingMeshTasks.empty());
  EXPECT_EQ(c->meshTask, -1);
  EXPECT_EQ(c->mesh->GetVertexCount(), 4095 * 5 + 21);
  EXPECT_EQ(c->mesh->GetIndexCount(), 4095u * 12 + 36);
  EXPECT_EQ(c->mesh->GetStride(), 28);
  EXPECT_TRUE(c->meshDirty) << "the change made during the task is still to be meshed";
  jex::StartMeshTasks();
  EXPECT_EQ(jex::pendingMeshTasks.size(), 1u);
  jex::WaitForMeshTasks();
}

TEST_F(MeshingTest, WaitingForTasksLeavesNoneInFlight) {
  for (int i = 0; i < 4; ++i)
    AddChunk(i, 0, {{i, i}});
  jex::StartMeshTasks();
  EXPECT_EQ(jex::pendingMeshTasks.size(), 4u);
  jex::WaitForMeshTasks();
  EXPECT_TRUE(jex::pendingMeshTasks.empty());
  for (Chunk* c : jex::chunks)
    EXPECT_EQ(c->meshTask, -1);
}

} // namespace
