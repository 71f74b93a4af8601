// Concurrent chunk look-ups: threads that find or create chunks at the same
// coordinates get one chunk per coordinate, each with an array of its own,
// and mesh tasks that create missing neighbours side by side leave a
// consistent map. Built twice: in the CPU program, and in a program of its
// own (ctest label "tsan") that only runs in a ThreadSanitizer build
// (configure with -DZEL_SANITIZE_THREAD=ON) and skips otherwise.
#include "tests/samples/voxel/VoxelTestSupport.h"

#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <tuple>

namespace quarnite {
namespace {

// The program of its own names its suite apart, so ctest lists both.
#ifdef ZEL_TSAN_PROGRAM
#define ConcurrentChunkTest ConcurrentChunkTsanTest
#endif

class ConcurrentChunkTest : public test::VoxelTest {
protected:
  void SetUp() override {
#if defined(ZEL_TSAN_PROGRAM) && !defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer build not configured (configure a build with -DZEL_SANITIZE_THREAD=ON)";
#endif
    VoxelTest::SetUp();
  }
  void TearDown() override {
    if (!IsSkipped()) VoxelTest::TearDown();
  }

  // Every chunk of the map: one per coordinate, arrays not shared.
  void ExpectConsistentMap(size_t expectedChunks) {
    std::set<uint16_t*> arrays;
    std::set<std::tuple<int, int, int>> coordinates;
    size_t chunks = 0;
    for (ChunkRegion* region : regions)
      for (Chunk* c : region->chunks) {
        if (c == nullptr) continue;
        ++chunks;
        arrays.insert(c->blocks);
        coordinates.insert({c->position.x, c->position.y, c->position.z});
        EXPECT_EQ(RegionOf(c->position), region->position);
      }
    EXPECT_EQ(chunks, expectedChunks);
    EXPECT_EQ(arrays.size(), chunks) << "two chunks share one block array";
    EXPECT_EQ(coordinates.size(), chunks);
  }
};

TEST_F(ConcurrentChunkTest, ThreadsLookingUpTheSameChunksGetOneChunkEach) {
  constexpr int threads = 8;
  std::atomic<int> ready{0};
  std::vector<std::map<std::tuple<int, int, int>, Chunk*>> seen(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      ++ready;
      while (ready.load() < threads)
        std::this_thread::yield();
      // Each thread walks the same 4 x 4 x 4 block of chunks (two regions
      // wide) in its own order.
      for (int i = 0; i < 64; ++i) {
        const int k = (i * 7 + t * 13) % 64;
        const int x = (k & 3) + 6, y = (k >> 2) & 3, z = k >> 4;
        seen[size_t(t)][{x, y, z}] = GetChunk(x, y, z);
      }
    });
  for (std::thread& w : workers)
    w.join();
  for (int t = 1; t < threads; ++t)
    EXPECT_EQ(seen[size_t(t)], seen[0]) << "thread " << t;
  // The pool holds 64 arrays: every chunk took one.
  ExpectConsistentMap(64);
}

TEST_F(ConcurrentChunkTest, MeshTasksCreatingMissingNeighboursSideBySide) {
  StartWorkers();
  // A row of generated chunks; every mesh task meets missing neighbours.
  for (int x = 0; x < 12; x += 2) {
    Chunk* c = GetChunk(x, 0, 0);
    GenerateBlocks(*c);
    chunksToMesh.push_back(c);
  }
  meshBudget = 0;
  DispatchChunkMeshing();
  EXPECT_TRUE(chunksToMesh.empty());
  // 6 meshed chunks, the 7 beside them in x (-1 to 11, odd), and one above,
  // below, in front and behind each.
  ExpectConsistentMap(6 + 7 + 6 * 4);
}

} // namespace
} // namespace quarnite
