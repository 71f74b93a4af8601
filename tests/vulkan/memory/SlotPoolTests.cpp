// Uniform slot pools over the pooled buffers and the fake device: the
// occupancy bit rules, growth by 16, the slots' initial contents, and the
// shutdown that frees them.
#include "Engine/core/Zel.h"
#include "Engine/vulkan/UniformSlotPool.h"
#include "tests/vulkan/memory/MemoryFixture.h"

#include <cstring>

namespace zel::test {
namespace {

class SlotPools : public MemoryFixture {
protected:
  void TearDown() override {
    transformSlotPool.DestroySlots();
    lightingSlotPool.DestroySlots();
    MemoryFixture::TearDown();
  }
};

TEST_F(SlotPools, TheLowestFreeSlotIsTakenAndAFullPoolGrowsBy16) {
  UniformSlotPool& pool = transformSlotPool;
  pool.Grow(500);
  ASSERT_EQ(pool.SlotCount(), 512);
  EXPECT_EQ(pool.occupancy.size(), 32u);
  EXPECT_EQ(pool.Allocate(), 0);
  EXPECT_EQ(pool.occupancy[0], 0x8000);
  EXPECT_EQ(pool.Allocate(), 1);
  EXPECT_EQ(pool.occupancy[0], 0xC000);
  for (int i = 2; i < 512; ++i) ASSERT_EQ(pool.Allocate(), i);

  pool.Free(5);
  pool.Free(5); // freeing a free slot changes nothing
  EXPECT_EQ(pool.occupancy[0], 0xFBFF);
  EXPECT_EQ(pool.Allocate(), 5);

  UniformSlot* first = pool.slots[0];
  EXPECT_EQ(pool.Allocate(), 512);
  EXPECT_EQ(pool.SlotCount(), 528);
  EXPECT_EQ(pool.occupancy[32], 0x8000);
  EXPECT_EQ(pool.slots[0], first) << "slot records never move";
  EXPECT_EQ(pool.slots[527]->index, 527);
  pool.Grow(100); // already large enough
  EXPECT_EQ(pool.SlotCount(), 528);
}

TEST_F(SlotPools, SlotsStartWithTheirInitialContentsOnBothSides) {
  transformSlotPool.Grow(1);
  lightingSlotPool.Grow(1);
  EXPECT_EQ(transformSlotPool.SlotCount(), 16);
  EXPECT_EQ(lightingSlotPool.SlotSize(), 4112u);

  UniformSlot* transform = GetTransformUniformSlot(3);
  float matrix[16];
  std::memcpy(matrix, transform->cpuCopy, sizeof matrix);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(matrix[i], i % 5 == 0 ? 1.0f : 0.0f) << i;

  UniformSlot* lighting = GetLightingUniformSlot(0);
  int32_t header = 0;
  std::memcpy(&header, lighting->cpuCopy, sizeof header);
  EXPECT_EQ(header, 2147483647);
  for (uint32_t i = 4; i < 4112; ++i) ASSERT_EQ(lighting->cpuCopy[i], 0) << i;
  EXPECT_EQ(lighting->buffer.GetRecord()->allocation.type, BufferType::UniformHost);
  EXPECT_EQ(lighting->buffer.GetSize(), 4112u);

  // The same bytes go to the GPU through one queued write per slot: a
  // transform slot's matrix is staged, a lighting slot's header is staged and
  // the device fills the zeros after it.
  EXPECT_EQ(PendingBufferOpCount(), 32u);
  FlushPendingBufferOps();
  EXPECT_EQ(StagedCopyCount(), 16u + 2 * 16u);
  EXPECT_EQ(StagedCopyAt(15).size, 64u);
  EXPECT_FALSE(StagedCopyAt(15).zeros);
  EXPECT_EQ(StagedCopyAt(16).size, 4u);
  EXPECT_FALSE(StagedCopyAt(16).zeros);
  EXPECT_EQ(StagedCopyAt(17).destinationOffset, 4u);
  EXPECT_EQ(StagedCopyAt(17).size, 4108u);
  EXPECT_TRUE(StagedCopyAt(17).zeros);
  EXPECT_EQ(StagedBytes(), 16u * 64 + 16u * 4);
}

// Lighting slots taken while the lighting engine was on are freed at shutdown
// also when it has been switched off since (they were left behind before).
TEST_F(SlotPools, ShutdownFreesEverySlotWhateverTheLightingSwitchSays) {
  Zel::SetLightingEnabled(true);
  EXPECT_EQ(AllocateLightingUniformSlot(), 0);
  transformSlotPool.Grow(1);
  Zel::SetLightingEnabled(false);
  ShutdownUniformSlotPools();
  Zel::SetLightingEnabled(true);
  EXPECT_EQ(lightingSlotPool.SlotCount(), 0);
  EXPECT_EQ(transformSlotPool.SlotCount(), 0);
}

} // namespace
} // namespace zel::test
