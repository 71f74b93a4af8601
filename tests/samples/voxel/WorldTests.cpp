// Chunk map regions, the floating origin, the view grid, generation, the
// mesh dispatcher's priorities and budget, and the shutdown's task collection.
#include "samples/voxel/World.h"
#include "tests/samples/voxel/VoxelTestSupport.h"

#include <algorithm>
#include <set>

namespace quarnite {
namespace {

using test::VoxelTest;

// Regions are 8 chunks wide, with floor division and a local index of 0..7. For example, −9 = −2 ×
// 8 + 7 gives region −2 and local 7, and −16 gives region −2 and local 0.
TEST_F(VoxelTest, ChunkCoordinatesFallInRegionsOfEight) {
  struct Case {
    zel::Vector3Int chunk, region, local;
  };
  const Case cases[] = {
      {{-1, 0, 8}, {-1, 0, 1}, {7, 0, 0}},
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {{7, -8, 15}, {0, -1, 1}, {7, 0, 7}},
      {{-9, -16, 16}, {-2, -2, 2}, {7, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chunk.x);
    EXPECT_EQ(RegionOf(c.chunk), c.region);
    EXPECT_EQ(LocalOf(c.chunk), c.local);
  }
}

// A new chunk starts dirty and ungenerated, and a second lookup returns the same pointer. Local
// (7,0,0) sits at 7 × 64, so x is the slowest of the 8 × 8 × 8 indices. (−2,0,9) falls in the same
// region (−1,0,1), while (0,0,8) opens region (0,0,1).
TEST_F(VoxelTest, GetChunkCreatesOnceAndKeepsItsRegion) {
  Chunk* a = GetChunk(-1, 0, 8);
  EXPECT_EQ(a->position, zel::Vector3Int(-1, 0, 8));
  EXPECT_TRUE(a->meshDirty);
  EXPECT_TRUE(a->needsGeneration);
  EXPECT_EQ(GetChunk(-1, 0, 8), a);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0]->position, zel::Vector3Int(-1, 0, 1));
  EXPECT_EQ(regions[0]->chunks[7 * 64], a);
  GetChunk(-2, 0, 9);
  EXPECT_EQ(regions.size(), 1u);
  GetChunk(0, 0, 8);
  EXPECT_EQ(regions.size(), 2u);
}

// The coordinate is truncated towards zero, then floor-divided by 32. Thus −0.5 → 0 → 0, −32.5 →
// −32 → −1, and −33 → −2.
TEST_F(VoxelTest, OriginTruncatesTowardsZeroThenShifts) {
  struct Case {
    double x;
    int origin;
  };
  for (const Case& c : {Case{31.9, 0}, Case{32, 1}, Case{-0.5, 0}, Case{-1, -1}, Case{-32.5, -1}, Case{-33, -2}}) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(OriginOf(c.x), c.origin);
  }
}

// World y 100.25 lies in chunk 3, so local y is 100.25 − 96 = 4.25; likewise x is −33 + 64 = 31.
// Adding the origin back in double precision restores the light's 70-block radius.
TEST_F(VoxelTest, LocalPositionsAreRelativeToTheOriginChunk) {
  EXPECT_TRUE(UpdateOrigin({-33, 100.25, 64}, nullptr));
  EXPECT_EQ(originChunk, zel::Vector3Int(-2, 3, 2));
  const zel::Vector3 local = ToLocal({-33, 100.25, 64});
  EXPECT_FLOAT_EQ(local.x, 31.0f);
  EXPECT_FLOAT_EQ(local.y, 4.25f);
  EXPECT_FLOAT_EQ(local.z, 0.0f);
  // The moving light stays 70 blocks from the vertical axis whatever the origin.
  const zel::Vector3 light = ToLocal({70 * std::sin(1.0), 15, 70 * std::cos(1.0)});
  const double dx = double(light.x) + 32.0 * originChunkD.x, dz = double(light.z) + 32.0 * originChunkD.z;
  EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 70.0, 1e-4);
}

// Offsets span 23 × 15 × 23 = 7935 slots, indexed (x+11) × 345 + (y+7) × 23 + (z+11), where 345 =
// 15 × 23. The inner 21 × 13 × 21 = 5733 slots leave a shell of 2202 edges.
TEST_F(VoxelTest, FullGridHasItsSlotsEachAtItsOwnIndexAndAShellOfEdges) {
  std::set<ChunkRegionSlot*> slots;
  int edges = 0;
  for (int x = -11; x <= 11; ++x)
    for (int y = -7; y <= 7; ++y)
      for (int z = -11; z <= 11; ++z) {
        slots.insert(GetSlot(x, y, z));
        if (IsEdgeOffset(x, y, z)) ++edges;
      }
  EXPECT_EQ(slots.size(), 7935u);
  EXPECT_EQ(*slots.begin(), &slotGrid[0]);
  EXPECT_EQ(*slots.rbegin(), &slotGrid[7934]);
  EXPECT_EQ(GetSlot(-11, -7, -11), &slotGrid[0]);
  EXPECT_EQ(GetSlot(0, 0, 1), &slotGrid[11 * 345 + 7 * 23 + 12]);
  EXPECT_EQ(edges, 2202);
  EXPECT_EQ(7935 - edges, 5733);
}

// Extent (3,2,3) gives 7 × 5 × 7 slots. Only the 5 × 3 × 5 inner ones start a generation task, so
// edge chunks alone still report needsGeneration. isEdge is 0 or 1 and is summed as a count.
TEST_F(VoxelTest, SlotGridStartsGenerationOfInnerSlotsOnly) {
  StartWorkers();
  viewExtent = {3, 2, 3};
  BuildSlotGrid(false);
  ASSERT_EQ(slotList.size(), 7u * 5u * 7u);
  EXPECT_EQ(generateTasks.size(), 5u * 3u * 5u);
  size_t edges = 0;
  for (ChunkRegionSlot* slot : slotList) {
    ASSERT_NE(slot->chunk, nullptr);
    EXPECT_EQ(slot->chunk->slot, slot);
    EXPECT_EQ(slot->chunk->position, slot->gridPos);
    EXPECT_EQ(slot->chunk->needsGeneration, slot->isEdge == 1);
    edges += slot->isEdge;
  }
  EXPECT_EQ(edges, 7u * 5u * 7u - 5u * 3u * 5u);
  // x outermost, z innermost.
  EXPECT_EQ(slotList[0]->gridPos, zel::Vector3Int(-3, -2, -3));
  EXPECT_EQ(slotList[1]->gridPos, zel::Vector3Int(-3, -2, -2));
}

// Position 31.9 stays in chunk 0, and UpdateOrigin reports no change. At 32 the origin moves to
// chunk 1, and each slot takes the chunk one further in x.
TEST_F(VoxelTest, MovingOneChunkInXRebindsEverySlotAndGeneratesOnlyTheNewInnerChunks) {
  StartWorkers();
  viewExtent = {2, 1, 2};
  BuildSlotGrid(false);
  FinishPendingTasks();
  EXPECT_FALSE(UpdateOrigin({31.9, 1.5, 1}, nullptr));
  EXPECT_TRUE(UpdateOrigin({32, 1.5, 1}, nullptr));
  EXPECT_EQ(originChunk, zel::Vector3Int(1, 0, 0));
  for (ChunkRegionSlot* slot : slotList) {
    EXPECT_EQ(slot->chunk->position.x, slot->gridPos.x + 1);
    EXPECT_EQ(slot->chunk->slot, slot);
  }
  // Inner x offsets -1..1 now show chunks 0..2: only chunk x = 2 is new to an inner slot.
  EXPECT_EQ(generateTasks.size(), 3u);
  for (int64_t id : generateTasks) {
    auto* c = static_cast<Chunk*>(zel::Task::FetchResult(id));
    EXPECT_EQ(c->position.x, 2);
  }
  // The results have already been fetched, so the ids are dropped before the tear-down's map free
  // collects the list again.
  generateTasks.clear();
}

// The generator puts stone only at y = 1 in columns where world x and z are both odd. In chunk
// (−1,0,2), wx = −32 + x stays odd under C++'s signed %, which gives −1, not 0. The chunk above is
// all air.
TEST_F(VoxelTest, GeneratedGroundChunkHoldsStoneAtHeightOneOnOddColumns) {
  for (const zel::Vector3Int at : {zel::Vector3Int{0, 0, 0}, zel::Vector3Int{-1, 0, 2}}) {
    Chunk* c = GetChunk(at.x, at.y, at.z);
    WorldGen::TASK_generateContainer work;
    work.chunk = c;
    EXPECT_EQ(WorldGen::TASK_generateContainer::Run(&work), c);
    EXPECT_TRUE(c->meshDirty);
    for (int x = 0; x < 32; ++x)
      for (int y = 0; y < 32; ++y)
        for (int z = 0; z < 32; ++z) {
          const int wx = 32 * at.x + x, wz = 32 * at.z + z;
          const bool stone = y == 1 && wx % 2 != 0 && wz % 2 != 0;
          ASSERT_EQ(c->GetBlockId(x, y, z), stone ? 1 : 0) << x << " " << y << " " << z;
        }
  }
  Chunk* above = GetChunk(0, 1, 0);
  WorldGen::TASK_generateContainer work;
  work.chunk = above;
  WorldGen::TASK_generateContainer::Run(&work);
  EXPECT_TRUE(std::all_of(above->blocks, above->blocks + above->blockCount, [](uint16_t id) { return id == 0; }));
}

// A chunk that is not 32³ is handed back untouched, with only a log line.
TEST_F(VoxelTest, GenerationRefusesChunksOfOtherSizes) {
  Chunk odd(4, 2, 3, 0, 0, 0, true);
  WorldGen::TASK_generateContainer work;
  work.chunk = &odd;
  zel::test::LogCapture log;
  EXPECT_EQ(WorldGen::TASK_generateContainer::Run(&work), &odd);
  EXPECT_TRUE(log.Contains("Tried to generate a chunk that does not conform to default chunk dimensions"));
}

// Priority is the Manhattan distance with height divided by 5. For (−3,−10,2) it is 3 + 10/5 + 2 =
// 7, and (0,5,0) gives 5/5 = 1. A lower priority sorts first.
TEST_F(VoxelTest, PriorityCountsHeightAtOneFifth) {
  Chunk* up = GetChunk(0, 5, 0);
  Chunk* side = GetChunk(1, 0, 0);
  Chunk* far = GetChunk(-3, -10, 2);
  EXPECT_FLOAT_EQ(ChunkPriority(*up, {0, 0, 0}), 1.0f);
  EXPECT_FLOAT_EQ(ChunkPriority(*side, {0, 0, 0}), 1.0f);
  EXPECT_FLOAT_EQ(ChunkPriority(*far, {0, 0, 0}), 7.0f);
  EXPECT_FLOAT_EQ(ChunkPriority(*far, {-3, -10, 2}), 0.0f);
  up->priority = 1;
  far->priority = 7;
  EXPECT_TRUE(ChunkPriorityLess(up, far));
  EXPECT_FALSE(ChunkPriorityLess(far, up));
}

// With a budget of 11, the dispatcher takes the 11 nearest (x 0..10) and clears their dirty flag,
// leaving the nine with x ≥ 11 queued.
TEST_F(VoxelTest, BudgetOfElevenMeshesTheNearestElevenOfTwenty) {
  StartWorkers();
  for (int i = 0; i < 20; ++i) {
    // Distances 19 down to 0 in x, so the queue starts farthest first.
    Chunk* c = GetChunk(19 - i, 0, 0);
    c->meshData = ChunkMeshData();
    chunksToMesh.push_back(c);
  }
  meshBudget = 11;
  DispatchChunkMeshing();
  ASSERT_EQ(chunksToMesh.size(), 9u);
  for (Chunk* c : chunksToMesh) {
    EXPECT_GE(c->position.x, 11);
    EXPECT_TRUE(c->meshDirty);
  }
  for (int x = 0; x < 11; ++x)
    EXPECT_FALSE(GetChunk(x, 0, 0)->meshDirty) << x;
}

// A budget of 0 places no limit: the whole queue is dispatched at once.
TEST_F(VoxelTest, BudgetOfZeroMeshesEveryQueuedChunk) {
  StartWorkers();
  for (int i = 0; i < 20; ++i)
    chunksToMesh.push_back(GetChunk(i, 2, -i));
  meshBudget = 0;
  DispatchChunkMeshing();
  EXPECT_TRUE(chunksToMesh.empty());
}

// Collection is polled until every task has finished. Each chunk is then queued dirty, with stone
// at (1,1,1) because world x = 1 and z = 1 are odd.
TEST_F(VoxelTest, GeneratedChunksAreCollectedOnceDoneAndQueuedForMeshing) {
  StartWorkers();
  for (int x = 0; x < 5; ++x)
    StartGenerate(GetChunk(x, 0, 0), false);
  while (!generateTasks.empty())
    CollectGeneratedChunks();
  ASSERT_EQ(chunksToMesh.size(), 5u);
  for (Chunk* c : chunksToMesh) {
    EXPECT_TRUE(c->meshDirty);
    EXPECT_EQ(c->GetBlockId(1, 1, 1), 1);
  }
}

// Freeing the map collects every generation task first: no worker may touch
// a chunk after it is gone.
TEST_F(VoxelTest, FreeingTheMapCollectsEveryPendingGenerationTask) {
  // Freeing the map collects the tasks, so fetching any of their ids afterwards finds nothing and
  // logs the id.
  StartWorkers();
  for (int x = 0; x < 40; ++x)
    StartGenerate(GetChunk(x, 0, 0), false);
  const std::vector<int64_t> ids = generateTasks;
  FreeChunkMap();
  EXPECT_TRUE(generateTasks.empty());
  EXPECT_TRUE(regions.empty());
  zel::test::LogCapture log;
  for (int64_t id : ids)
    EXPECT_EQ(zel::Task::FetchResult(id), nullptr);
  EXPECT_TRUE(log.Contains("Could not find a task with ID: " + std::to_string(ids.back())));
}

// Freeing the map unbinds every slot, and a later build binds each slot to its chunk again.
TEST_F(VoxelTest, FreeingTheMapLeavesNoSlotPointingAtAChunk) {
  StartWorkers();
  viewExtent = {2, 1, 2};
  BuildSlotGrid(false);
  FreeChunkMap();
  for (const ChunkRegionSlot& slot : slotGrid) ASSERT_EQ(slot.chunk, nullptr);
  // A second grid binds afresh.
  BuildSlotGrid(false);
  for (ChunkRegionSlot* slot : slotList) EXPECT_EQ(slot->chunk->slot, slot);
}

} // namespace
} // namespace quarnite
