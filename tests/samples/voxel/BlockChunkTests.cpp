// Block table, chunk index pairs, border lookups, fill and the chunk pool.
#include "Engine/render/Mesh.h"
#include "samples/voxel/Chunk.h"
#include "tests/samples/voxel/VoxelTestSupport.h"

#include <set>
#include <stdexcept>

namespace quarnite {
namespace {

using test::VoxelTest;

// The stock table holds two blocks. Reading id 0 logs nothing, while id 2, one past the end, logs
// the range message and falls back to an air entry.
TEST_F(VoxelTest, BlockTableHoldsAirAndStoneAndAnswersAirOutOfRange) {
  ASSERT_EQ(blockCount, 2);
  const Block* stone = GetBlock(1);
  EXPECT_EQ(stone->name, "stone");
  EXPECT_EQ(stone->model, BlockModel::Block);
  EXPECT_TRUE(IsSolid(stone));

  zel::test::LogCapture log;
  const Block* air = GetBlock(0);
  EXPECT_FALSE(log.Contains("out of range"));
  EXPECT_EQ(air->name, "air");
  EXPECT_FALSE(IsSolid(air));

  const Block* beyond = GetBlock(2);
  EXPECT_TRUE(log.Contains("Requested block out of range! returning air instead."));
  EXPECT_EQ(beyond->id, 0);
  EXPECT_EQ(beyond->model, BlockModel::None);
  EXPECT_EQ(beyond->name, "air");
}

TEST_F(VoxelTest, ATableThatSkipsAnIdKeepsTheStartEntryThere) {
  // A table whose ids are 0 and 3 grows to highest id + 1 = 4 entries. The skipped ids 1 and 2
  // keep a default entry: model Block, id 0 and an empty name.
  ReplaceBlockTable({Block(0, BlockModel::None, "air"), Block(3, BlockModel::Block, "brick")});
  ASSERT_EQ(blockCount, 4);
  for (uint16_t id : {1, 2}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(blockTable[id].model, BlockModel::Block);
    EXPECT_EQ(blockTable[id].id, 0);
    EXPECT_TRUE(blockTable[id].name.empty());
  }
  EXPECT_EQ(GetBlock(3)->name, "brick");
}

TEST_F(VoxelTest, IndexPairsOfBothChunkShapes) {
  // A 32-cube chunk uses ChunkIndex32, with x varying fastest: index = x + 32 * y + 1024 * z. For
  // example, (31, 31, 31) gives 31 + 992 + 31744 = 32767.
  Chunk cube(32, 32, 32, 0, 0, 0, true);
  EXPECT_EQ(cube.indexOf, &ChunkIndex32);
  struct Case {
    uint32_t x, y, z, index;
  };
  for (const Case& c : {Case{31, 0, 0, 31}, Case{0, 1, 0, 32}, Case{0, 0, 1, 1024}, Case{31, 31, 31, 32767}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(cube.GetIndex(c.x, c.y, c.z), c.index);
    EXPECT_EQ(cube.GetCoords(c.index), zel::Vector3Int(int(c.x), int(c.y), int(c.z)));
  }

  // Other shapes use ChunkIndexGeneric in the same x-fastest order. A 4 x 2 x 3 chunk holds 24
  // blocks, and (1, 1, 2) gives 1 + 4 * 1 + 8 * 2 = 21.
  Chunk small(4, 2, 3, 0, 0, 0, true);
  EXPECT_EQ(small.indexOf, &ChunkIndexGeneric);
  EXPECT_EQ(small.blockCount, 24u);
  EXPECT_EQ(small.GetIndex(1, 1, 2), 21u);
  EXPECT_EQ(small.GetCoords(21), zel::Vector3Int(1, 1, 2));
  // Every index of the generic pair maps back to itself.
  for (uint32_t i = 0; i < small.blockCount; ++i) {
    const zel::Vector3Int p = small.GetCoords(i);
    EXPECT_EQ(small.GetIndex(uint32_t(p.x), uint32_t(p.y), uint32_t(p.z)), i);
  }
}

TEST_F(VoxelTest, ANewChunkIsClearAndPooled) {
  // With true as the last argument the array comes from the pool. The new chunk starts all air,
  // waiting for generation, with a mesh that is not dirty.
  Chunk c(32, 32, 32, 3, -2, 5, true);
  EXPECT_TRUE(c.fromPool);
  EXPECT_EQ(c.position, zel::Vector3Int(3, -2, 5));
  EXPECT_TRUE(c.needsGeneration);
  EXPECT_FALSE(c.meshDirty);
  EXPECT_EQ(c.slot, nullptr);
  ASSERT_NE(c.mesh, nullptr);
  EXPECT_FALSE(c.mesh->KeepsDataInSystemMemory());
  for (uint32_t i = 0; i < c.blockCount; ++i)
    ASSERT_EQ(c.blocks[i], 0) << i;
}

TEST_F(VoxelTest, FillWithZeroAfterStoneLeavesOnlyZeros) {
  Chunk c(32, 32, 32, 0, 0, 0, false);
  c.Fill(1);
  EXPECT_EQ(c.GetBlockId(17, 3, 30), 1);
  // Filling with 0 after stone must clear all 32768 entries.
  c.Fill(0);
  for (uint32_t i = 0; i < c.blockCount; ++i)
    ASSERT_EQ(c.blocks[i], 0) << i;
}

// Each face section is indexed by the two coordinates lying in that face: Y faces by x * 32 + z, X
// faces by z * 32 + y, Z faces by x * 32 + y. A lookup from the chunk's edge layer (0 or 31) reads
// the section.
TEST_F(VoxelTest, BorderLookupsReadTheNeighboursSectionsOnlyAcrossTheBorder) {
  Chunk c(32, 32, 32, 0, 0, 0, true);
  auto borders = std::make_unique<ChunkBorders>();
  // Distinct ids in the entries each lookup must read; the table knows ids up to 7.
  ReplaceBlockTable({Block(0, BlockModel::None, "air"), Block(1, BlockModel::Block, "stone"),
                   Block(2, BlockModel::Block, "posY"), Block(3, BlockModel::Block, "negY"),
                   Block(4, BlockModel::Block, "negX"), Block(5, BlockModel::Block, "posX"),
                   Block(6, BlockModel::Block, "posZ"), Block(7, BlockModel::Block, "negZ")});
  const int x = 5, y = 9, z = 13;
  borders->Section(Face::PosY)[x * 32 + z] = 2;
  borders->Section(Face::NegY)[x * 32 + z] = 3;
  borders->Section(Face::NegX)[z * 32 + y] = 4;
  borders->Section(Face::PosX)[z * 32 + y] = 5;
  borders->Section(Face::PosZ)[x * 32 + y] = 6;
  borders->Section(Face::NegZ)[x * 32 + y] = 7;

  EXPECT_EQ(c.GetBlockPosY({x, 31, z}, *borders)->name, "posY");
  EXPECT_EQ(c.GetBlockNegY({x, 0, z}, *borders)->name, "negY");
  EXPECT_EQ(c.GetBlockNegX({0, y, z}, *borders)->name, "negX");
  EXPECT_EQ(c.GetBlockPosX({31, y, z}, *borders)->name, "posX");
  EXPECT_EQ(c.GetBlockPosZ({x, y, 31}, *borders)->name, "posZ");
  EXPECT_EQ(c.GetBlockNegZ({x, y, 0}, *borders)->name, "negZ");

  // Inside the chunk the chunk's own neighbour is read.
  c.SetBlock(x, 11, z, 1);
  // One step inside the chunk reaches the stone at (5, 11, 13): up from y 10, down from y 12, +x
  // from x 4 and -z from z 14. +z from the stone itself reads air.
  EXPECT_EQ(c.GetBlockPosY({x, 10, z}, *borders)->name, "stone");
  EXPECT_EQ(c.GetBlockNegY({x, 12, z}, *borders)->name, "stone");
  EXPECT_EQ(c.GetBlockPosX({x - 1, 11, z}, *borders)->name, "stone");
  EXPECT_EQ(c.GetBlockNegZ({x, 11, z + 1}, *borders)->name, "stone");
  EXPECT_EQ(c.GetBlockPosZ({x, 11, z}, *borders)->name, "air");
}

TEST_F(VoxelTest, PoolOfTheSamplesCapacityUsesUpItsLastWordAfterItIsFull) {
  // Each array holds 32 x 32 x 32 uint16 values = 65536 bytes. 3051 arrays need ceil(3051 / 32) =
  // 96 bitmap words, and only 11 bits of word 95 stand for arrays.
  ChunkPool::Init(3051);
  ASSERT_EQ(ChunkPool::bitmap.size(), 96u);
  EXPECT_EQ(ChunkPool::sizeBytes, 3051ull * 65536ull);
  std::set<uint16_t*> arrays;
  for (int i = 0; i < 3051; ++i) {
    uint16_t* a = ChunkPool::Take();
    ASSERT_NE(a, nullptr) << i;
    arrays.insert(a);
  }
  EXPECT_EQ(arrays.size(), 3051u);
  // Array 3051 would be bit 11 of word 95: taken, but no array.
  EXPECT_EQ(ChunkPool::Take(), nullptr);
  EXPECT_NE(ChunkPool::bitmap[95] & (1u << 11), 0u);
  // The remaining bits 12 to 31 of word 95 are each claimed by one Take that returns null. After
  // that the word is full and Take still returns null.
  for (int i = 12; i < 32; ++i)
    EXPECT_EQ(ChunkPool::Take(), nullptr);
  EXPECT_EQ(ChunkPool::bitmap[95], 0xFFFFFFFFu);
  EXPECT_EQ(ChunkPool::Take(), nullptr);
  for (uint16_t* a : arrays)
    ChunkPool::Return(a);
}

TEST_F(VoxelTest, PoolGivesTheReturnedArrayBackAndChunksFallBackToTheHeap) {
  // In a pool of two, a returned array is the next one handed out. Pooled takes the second array,
  // so heap finds none left and gets its array elsewhere.
  ChunkPool::Init(2);
  uint16_t* first = ChunkPool::Take();
  ASSERT_NE(first, nullptr);
  ChunkPool::Return(first);
  EXPECT_EQ(ChunkPool::Take(), first);

  Chunk pooled(32, 32, 32, 0, 0, 0, true);
  EXPECT_TRUE(pooled.fromPool);
  Chunk heap(32, 32, 32, 0, 0, 0, true);
  EXPECT_FALSE(heap.fromPool);
  ChunkPool::Return(first);
}

TEST_F(VoxelTest, ReturningAnArrayFromOutsideThePoolIsFatal) {
  // A pool of four spans base up to base + 4 * 32768 elements. Returning a pointer outside that
  // range logs the message and throws.
  ChunkPool::Init(4);
  uint16_t outside[8] = {};
  zel::test::LogCapture log;
  EXPECT_THROW(ChunkPool::Return(outside), std::runtime_error);
  EXPECT_TRUE(log.Contains("ermm, you just tried to return an array to the chunk pool that doesn't even reside in the "
                           "pool's memory range.."));
  // Just past the last array.
  EXPECT_THROW(ChunkPool::Return(ChunkPool::base + 4 * 32768), std::runtime_error);
}

} // namespace
} // namespace quarnite
