// Tile types, chunk tiles, light grids, collider boxes, chunk slots and the
// look-ups by world coordinate.
#include "tests/samples/tiles/TileWorldFixture.h"

#include "Engine/render/Material.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using jex::Chunk;
using jex::test::TileWorldTest;
using zel::Vector2Int;
using zel::Vector3;

TEST_F(TileWorldTest, TileTypeTable) {
  ASSERT_EQ(jex::tileTypes.size(), 3u);
  struct Row {
    uint16_t id;
    bool solid, wall;
    float transparency;
  };
  const Row rows[] = {{0, false, false, 1}, {1, true, true, 0}, {2, true, false, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    const jex::TileType* t = jex::GetTileType(row.id);
    EXPECT_EQ(t->id, row.id);
    EXPECT_EQ(t->solid, row.solid);
    EXPECT_EQ(t->IsWall(), row.wall);
    EXPECT_EQ(t->transparency, row.transparency);
  }
  const jex::TileType fromId(7);
  EXPECT_TRUE(fromId.solid);
  EXPECT_TRUE(fromId.wall);
  EXPECT_EQ(fromId.transparency, 0.0f);
}

// A tile read outside 0..63 on either axis gives 0 rather than failing. uint32_t(-1) wraps to the
// largest unsigned value, so a negative coordinate also lands past 63.
TEST_F(TileWorldTest, TileAccessAnswersZeroOutsideTheChunk) {
  Chunk* c = AddChunk(0, 0);
  c->Fill(5);
  c->SetTile(63, 63, 9);
  c->SetTile(3, 2, 4);
  EXPECT_EQ(c->tiles[size_t(jex::TileIndex(3, 2))], 4);
  // Tiles are stored row by row, 64 to a row along y: (3, 2) is 2 * 64 + 3 = 131.
  EXPECT_EQ(jex::TileIndex(3, 2), 131);
  EXPECT_EQ(c->GetTile(63, 63), 9);
  EXPECT_EQ(c->GetTile(0, 0), 5);
  EXPECT_EQ(c->GetTile(64, 0), 0);
  EXPECT_EQ(c->GetTile(0, 64), 0);
  EXPECT_EQ(c->GetTile(uint32_t(-1), 5), 0);
}

// A new chunk creates exactly one GPU buffer for its 65 x 65 grid of corner floats: 4225 * 4 =
// 16900 bytes, host-visible uniform. Its zeroed contents show up as a write only after Flush.
TEST_F(TileWorldTest, NewChunkHasADirtyMeshAndAZeroLightGridOnTheGpu) {
  Chunk c(2, -3);
  EXPECT_EQ(c.position, Vector2Int(2, -3));
  EXPECT_TRUE(c.meshDirty);
  EXPECT_EQ(c.slot, nullptr);
  EXPECT_TRUE(c.colliders.empty());
  ASSERT_EQ(c.lightData.size(), 4225u);
  for (float v : c.lightData)
    ASSERT_EQ(v, 0.0f);
  ASSERT_EQ(gpu.created.size(), 1u);
  EXPECT_EQ(gpu.created[0].size, 16900u);
  EXPECT_EQ(gpu.created[0].type, zel::BufferType::UniformHost);
  Flush();
  ASSERT_EQ(gpu.writes.size(), 1u);
  EXPECT_EQ(gpu.writes[0], std::vector<uint8_t>(16900, 0));
  EXPECT_EQ(c.material->GetBuffer("LightData"), &c.lightBuffer);
}

// Construction already queued the all-zero upload, so UploadLightData's write is the second.
// Corner (64, 64) is entry 64 * 65 + 64 = 4224, which starts at byte 4224 * 4 = 16896, the last
// float.
TEST_F(TileWorldTest, UploadLightDataWritesTheGridAsLaidOut) {
  Chunk c(0, 0);
  c.lightData[0] = 1;
  c.lightData[size_t(64 * 65 + 64)] = 0.5f;
  c.UploadLightData();
  Flush();
  ASSERT_EQ(gpu.writes.size(), 2u);
  const std::vector<uint8_t>& bytes = gpu.writes[1];
  ASSERT_EQ(bytes.size(), 16900u);
  float first = 0, last = 0;
  std::memcpy(&first, bytes.data(), 4);
  std::memcpy(&last, bytes.data() + 16896, 4);
  EXPECT_EQ(first, 1.0f);
  EXPECT_EQ(last, 0.5f);
}

// Chunk (1, -1) covers world tiles x 64..127 and y -64..-1. The ground box reaches half a tile
// past each edge: x 63.5..128.5 and z -64.5..0.5, one unit deep below y 0. So tile y maps onto
// world z.
TEST_F(TileWorldTest, AllFloorChunkHasOnlyTheGroundBox) {
  Chunk* c = AddChunk(1, -1);
  ASSERT_EQ(c->colliders.size(), 1u);
  EXPECT_EQ(c->colliders[0].min, Vector3(63.5f, -1, -64.5f));
  EXPECT_EQ(c->colliders[0].max, Vector3(128.5f, 0, 0.5f));
  ASSERT_EQ(c->colliderRefs.size(), 1u);
  EXPECT_EQ(c->colliderRefs[0], &c->colliders[0]);
}

// Walls are given out of order but their boxes come in tile-index order: (0, 0) index 0, (7, 0)
// index 7, (5, 1) index 69. The ground box comes last. Chunk (2, 3) starts at world (128, 192), so
// tile (7, 0) gives min x 128 + 7 - 0.5 = 134.5.
TEST_F(TileWorldTest, WallBoxesFollowTileIndexOrderBeforeTheGround) {
  Chunk* c = AddChunk(2, 3, {{5, 1}, {7, 0}, {0, 0}});
  ASSERT_EQ(c->colliders.size(), 4u);
  EXPECT_EQ(c->colliders[0].min, Vector3(127.5f, 0, 191.5f));
  EXPECT_EQ(c->colliders[0].max, Vector3(128.5f, 1, 192.5f));
  EXPECT_EQ(c->colliders[1].min, Vector3(134.5f, 0, 191.5f));
  EXPECT_EQ(c->colliders[2].min, Vector3(132.5f, 0, 192.5f));
  EXPECT_EQ(c->colliders[3].min.y, -1.0f);
  // colliderRefs mirror colliders entry for entry, each pointing at the box of the same index.
  for (size_t i = 0; i < c->colliders.size(); ++i)
    EXPECT_EQ(c->colliderRefs[i], &c->colliders[i]);
  // Changing tiles and marking the chunk rebuilds the boxes and dirties the mesh.
  c->meshDirty = false;
  // Removing the wall at (0, 0) only takes effect through MarkChanged, which leaves three boxes.
  c->SetTile(0, 0, jex::tileFloor);
  c->MarkChanged();
  EXPECT_TRUE(c->meshDirty);
  EXPECT_EQ(c->colliders.size(), 3u);
}

// A slot holds one chunk at a time. Binding another chunk clears the slot pointer of the chunk it
// held before.
TEST_F(TileWorldTest, BindingASecondChunkUnbindsTheFirst) {
  Chunk* a = AddChunk(0, 0);
  Chunk* b = AddChunk(5, 5);
  jex::ChunkSlot& slot = jex::chunkSlots[jex::centreSlot];
  slot.Bind(a);
  EXPECT_EQ(a->slot, &slot);
  slot.Bind(b);
  EXPECT_EQ(a->slot, nullptr);
  EXPECT_EQ(b->slot, &slot);
  EXPECT_EQ(slot.chunk, b);
}

// The split floors toward negative infinity with 64 tiles per chunk. -1 becomes chunk -1, local
// 63. -65 = -2 * 64 + 63, so it becomes chunk -2, local 63.
TEST_F(TileWorldTest, WorldCoordinatesSplitIntoChunkAndLocal) {
  struct Case {
    int x, y;
    Vector2Int chunk, local;
  };
  const Case cases[] = {{0, 0, {0, 0}, {0, 0}},     {63, 64, {0, 1}, {63, 0}},   {-1, -1, {-1, -1}, {63, 63}},
                        {-64, -65, {-1, -2}, {0, 63}}, {70, 3, {1, 0}, {6, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(jex::WorldToChunk(c.x, c.y), c.chunk);
    EXPECT_EQ(jex::WorldToLocal(c.x, c.y), c.local);
  }
}

// A tile in no chunk of jex::chunks looks up as the tileOutside type, never null.
TEST_F(TileWorldTest, TileLookUpOutsideLoadedChunksIsTheSolidOutsideType) {
  AddChunk(0, 0, {{5, 5}});
  EXPECT_EQ(jex::GetTileAt(-1, -1)->id, jex::tileOutside);
  EXPECT_EQ(jex::GetTileAt(64, 0)->id, jex::tileOutside);
  EXPECT_EQ(jex::GetTileAt(5, 5)->id, jex::tileWall);
  EXPECT_EQ(jex::GetTileAt(6, 5)->id, jex::tileFloor);
  EXPECT_EQ(jex::FindChunk(0, 0), jex::chunks[0]);
  EXPECT_EQ(jex::FindChunk(1, 0), nullptr);
  EXPECT_EQ(jex::FindChunkAtTile(63, 63), jex::chunks[0]);
}

TEST_F(TileWorldTest, TileLookUpReadsNeighbourChunksBoundOrNot) {
  Chunk* west = AddChunk(-1, -1, {{63, 63}});
  Chunk* east = AddChunk(1, 0, {{6, 3}});
  jex::chunkSlots[17].Bind(east); // slot of chunk (1, 0)
  // World (-1, -1) is local (63, 63) of chunk (-1, -1), the wall placed there. Its west neighbour
  // (-2, -1) is floor.
  EXPECT_EQ(jex::GetTileAt(-1, -1)->id, jex::tileWall);
  EXPECT_EQ(jex::GetTileAt(-2, -1)->id, jex::tileFloor);
  EXPECT_EQ(jex::GetTileAt(70, 3)->id, jex::tileWall);
  EXPECT_EQ(jex::FindChunkAtTile(-1, -1), west);
  // A bound slot answers before the chunk list.
  Chunk* shadow = AddChunk(1, 0);
  // Before the swap the list holds west, east, shadow; after it, shadow comes first. FindChunk now
  // returns shadow, yet GetTileAt still finds the wall of east, which is bound to slot 17.
  std::swap(jex::chunks.front(), jex::chunks.back());
  EXPECT_EQ(jex::FindChunk(1, 0), shadow);
  EXPECT_EQ(jex::GetTileAt(70, 3)->id, jex::tileWall);
}

} // namespace
