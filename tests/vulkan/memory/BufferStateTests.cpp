// The buffer record's state machine over the pooled backend and the fake
// device: free, create and write in one frame; write then drop; records
// without a VkBuffer; descriptor writes resolved after the buffer operations.
#include "tests/scene/RecordingGpu.h"
#include "tests/vulkan/memory/MemoryFixture.h"

#include <algorithm>

namespace zel::test {
namespace {

class BufferStates : public MemoryFixture {};

TEST_F(BufferStates, FreeCreateAndWriteInOneFrameGoToTheNewBuffer) {
  vk::Buffer buffer;
  Graphics::CreateBuffer(3000, buffer, BufferType::Vertex);
  const VkBuffer first = buffer.GetRecord()->buffer;
  const GpuAllocation firstUnits = buffer.GetRecord()->allocation;
  EXPECT_EQ(firstUnits.unitCount, 2u);
  EXPECT_EQ(device->bindings[first].offset, VkDeviceSize{firstUnits.firstUnit} * 2048);
  Frame();

  const uint8_t bytes[100] = {42};
  Graphics::FreeBuffer(buffer);
  Graphics::CreateBuffer(6000, buffer, BufferType::Vertex);
  Graphics::BufferData(buffer, 50, 100, bytes);
  EXPECT_EQ(buffer.GetRecord()->buffer, first) << "the old buffer stays until the flush";
  FlushPendingBufferOps();
  const VkBuffer second = buffer.GetRecord()->buffer;
  EXPECT_NE(second, first);
  EXPECT_TRUE(device->destroyedBuffers.count(first));
  EXPECT_EQ(buffer.GetRecord()->allocation.unitCount, 3u);
  EXPECT_EQ(buffer.GetRecord()->allocation.firstUnit, firstUnits.firstUnit) << "the old units were returned first";
  SubmitStaging(true, false, true);
  ASSERT_EQ(device->copies.size(), 1u);
  EXPECT_EQ(device->copies[0].destination, second);
  EXPECT_EQ(device->copies[0].region.dstOffset, 50u);
  EXPECT_EQ(device->copies[0].region.size, 100u);
  Graphics::FreeBuffer(buffer);
}

TEST_F(BufferStates, WriteThenDropCancelsTheCopyAndDeletesTheRecord) {
  const uint64_t inUse = Graphics::GetVramInUse();
  {
    vk::Buffer buffer;
    Graphics::CreateBuffer(64, buffer, BufferType::UniformHost);
    const uint8_t bytes[64] = {1};
    Graphics::BufferData(buffer, 0, 64, bytes);
    Graphics::BufferData(buffer, 0, 64, bytes);
  }
  EXPECT_EQ(PendingBufferOpCount(), 3u);
  FlushPendingBufferOps();
  ASSERT_EQ(StagedCopyCount(), 2u);
  EXPECT_TRUE(StagedCopyAt(0).cancelled);
  EXPECT_TRUE(StagedCopyAt(1).cancelled);
  SubmitStaging(true, false, true);
  EXPECT_TRUE(device->copies.empty()) << "nothing is copied into a released buffer";
  EXPECT_EQ(Graphics::GetVramInUse(), inUse);
}

TEST_F(BufferStates, ARecordWithoutVkBufferHasNoGpuSide) {
  Dialogs().errorBoxes.clear();
  device->failBuffers = true;
  const uint64_t inUse = Graphics::GetVramInUse();
  vk::Buffer* buffer = new vk::Buffer();
  Graphics::CreateBuffer(64, buffer, BufferType::UniformHost);
  device->failBuffers = false;
  ASSERT_EQ(Dialogs().errorBoxes.size(), 1u);
  EXPECT_EQ(Dialogs().errorBoxes[0].text.substr(0, 24), "failed to create buffer.");
  EXPECT_EQ(Dialogs().errorBoxes[0].caption, "ZelEngine");
  EXPECT_EQ(buffer->GetRecord()->buffer, VK_NULL_HANDLE);
  EXPECT_TRUE(buffer->GetRecord()->allocation.IsEmpty());
  EXPECT_EQ(Graphics::GetVramInUse(), inUse) << "its units went back at once";
  const uint8_t bytes[64] = {};
  Graphics::BufferData(buffer, 0, 64, bytes);
  Graphics::FreeBuffer(buffer);
  delete buffer; // two operations still name the record: it must outlive them
  EXPECT_EQ(PendingBufferOpCount(), 3u);
  FlushPendingBufferOps();
  EXPECT_EQ(StagedCopyCount(), 0u) << "the write was dropped";
  EXPECT_EQ(Graphics::GetVramInUse(), inUse) << "the free released nothing";

  vk::Buffer never; // a record nothing names goes at once
  never.Reset();
  EXPECT_EQ(PendingBufferOpCount(), 0u);

  // Failed, freed and made again in one frame: the queued free must not take the new buffer.
  vk::Buffer again;
  device->failBuffers = true;
  Graphics::CreateBuffer(64, again, BufferType::UniformHost);
  device->failBuffers = false;
  Graphics::FreeBuffer(again);
  Graphics::CreateBuffer(64, again, BufferType::UniformHost);
  FlushPendingBufferOps();
  EXPECT_NE(again.GetRecord()->buffer, VK_NULL_HANDLE);
  EXPECT_TRUE(device->liveBuffers.count(again.GetRecord()->buffer));
  Graphics::FreeBuffer(again);

}

TEST_F(BufferStates, WritesUseTheFrameArenaUntilTheFlushStagedThem) {
  ASSERT_EQ(frameScratch.capacity, 16777216u);
  vk::Buffer buffer;
  Graphics::CreateBuffer(64, buffer, BufferType::UniformHost);
  const uint8_t bytes[64] = {9};
  Graphics::BufferData(buffer, 0, 64, bytes);
  EXPECT_EQ(frameScratch.used, 64u);
  frameScratch.Rewind(); // refused: a queued write still points into the arena
  EXPECT_EQ(frameScratch.used, 64u);
  bool mustFree = false;
  frameScratch.used = frameScratch.capacity - 10;
  uint8_t* own = frameScratch.Alloc(10, mustFree); // not strictly below the capacity: a heap block
  EXPECT_TRUE(mustFree);
  delete[] own;
  frameScratch.used = 64;
  FlushPendingBufferOps();
  EXPECT_EQ(frameScratch.used, 0u);
  Graphics::FreeBuffer(buffer);
}

// A uniform-buffer write bound to a record, as a material or transform queues it.
DeferredDescriptorWrite BoundWrite(const vk::Buffer& buffer, VkDescriptorSet set, VkDescriptorBufferInfo& info) {
  DeferredDescriptorWrite request;
  request.write.dstSet = set;
  request.write.dstBinding = 0;
  request.write.descriptorCount = 1;
  request.write.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
  request.write.pBufferInfo = &info;
  request.SetBuffer(buffer);
  return request;
}

TEST_F(BufferStates, DescriptorWritesBindWhatTheBufferFlushLeaves) {
  RecordingGpu sets;
  SetDescriptorBackend(&sets);
  vk::Buffer buffer;
  Graphics::CreateBuffer(256, buffer, BufferType::UniformHost);
  Frame();
  const VkBuffer old = buffer.GetRecord()->buffer;
  const auto set = reinterpret_cast<VkDescriptorSet>(0x51);
  VkDescriptorBufferInfo info{VK_NULL_HANDLE, 0, 256};

  // Free and re-create in one frame, then bind: the flush order is descriptors, then buffers.
  Graphics::FreeBuffer(buffer);
  Graphics::CreateBuffer(256, buffer, BufferType::UniformHost);
  BoundWrite(buffer, set, info).Queue();
  QueueDescriptorSetFree(&set, 1);
  FlushDescriptorQueues();
  EXPECT_TRUE(sets.descriptorWrites.empty()) << "held until the buffer operations ran";
  EXPECT_TRUE(sets.freedSets.empty()) << "set frees stay after the writes of their flush";
  FlushPendingBufferOps();
  ASSERT_EQ(sets.descriptorWrites.size(), 1u);
  EXPECT_EQ(sets.descriptorWrites[0].info.buffer, buffer.GetRecord()->buffer);
  EXPECT_NE(sets.descriptorWrites[0].info.buffer, old);
  EXPECT_EQ(sets.freedSets.size(), 1u);

  // The last handle goes with a write queued; the shutdown order flushes buffers first.
  BoundWrite(buffer, set, info).Queue();
  buffer.Reset();
  FlushPendingBufferOps();
  FlushDescriptorQueues(); // the record is still there to be read, with nothing to bind
  EXPECT_EQ(sets.descriptorWrites.size(), 1u);
  SetDescriptorBackend(nullptr);
}

TEST_F(BufferStates, DiscardedDescriptorWritesAreNeverAppliedButTheirFreesStay) {
  RecordingGpu sets;
  SetDescriptorBackend(&sets);
  vk::Buffer buffer;
  Graphics::CreateBuffer(256, buffer, BufferType::UniformHost);
  Frame();
  const auto set = reinterpret_cast<VkDescriptorSet>(0x52);
  VkDescriptorBufferInfo info{VK_NULL_HANDLE, 0, 256};
  BoundWrite(buffer, set, info).Queue();
  QueueDescriptorSetFree(&set, 1);
  DiscardDescriptorWrites();
  EXPECT_FALSE(DescriptorWritesPending());
  FlushDescriptorQueues();
  FlushPendingBufferOps();
  EXPECT_TRUE(sets.descriptorWrites.empty());
  EXPECT_EQ(sets.freedSets.size(), 1u);
  SetDescriptorBackend(nullptr);
}

} // namespace
} // namespace zel::test
