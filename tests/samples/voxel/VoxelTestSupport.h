// Shared set-up of the voxel sample's CPU tests: the block table, the face
// table and a small chunk pool, the task workers where a test needs them,
// and an empty chunk map afterwards.
#pragma once

#include "Engine/core/Task.h"
#include "samples/voxel/Blocks.h"
#include "samples/voxel/ChunkMesher.h"
#include "samples/voxel/World.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace quarnite::test {

class VoxelTest : public ::testing::Test {
protected:
  void SetUp() override {
    zel::test::BecomeMainThread();
    RegisterBlocks();
    InitChunks(64);
  }
  void TearDown() override {
    ReleaseSlots();
    FreeChunkMap();
    chunksToMesh.clear();
    viewExtent = ViewExtent();
    if (tasksRunning) Task_Shutdown();
    delete[] blockTable;
    blockTable = nullptr;
    blockCount = 0;
  }
  // A table of the test's own in place of the set-up's, which is freed (the
  // engine keeps a replaced table for readers that may still hold entries).
  static void ReplaceBlockTable(const std::vector<Block>& definitions) {
    Block* previous = blockTable;
    BuildBlockTable(definitions);
    delete[] previous;
  }
  void StartWorkers() {
    Task_Init();
    tasksRunning = true;
  }

  bool tasksRunning = false;
};

// Sets a block of a chunk (the caller is the only user of the chunk).
inline void Put(Chunk& c, int x, int y, int z, uint16_t id) { c.SetBlock(x, y, z, id); }

} // namespace quarnite::test
