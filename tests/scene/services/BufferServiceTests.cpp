// GPU buffer handles, the buffer facade's checks and queue, and the deferred
// descriptor queue, against a recording backend.
#include "Engine/vulkan/Buffer.h"
#include "Engine/vulkan/DeferredDescriptor.h"
#include "tests/scene/RecordingGpu.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace zel {
namespace {

// SetUp makes this thread the main thread and points both the buffer and the descriptor backends
// at the recorder. TearDown flushes both queues while the recorder is still attached, then
// detaches it, so calls a test left queued are recorded instead of reaching a null backend.
class BufferTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::BecomeMainThread();
    SetGpuBufferBackend(&gpu);
    SetDescriptorBackend(&gpu);
  }
  void TearDown() override {
    FlushDescriptorQueues();
    FlushPendingBufferOps();
    SetGpuBufferBackend(nullptr);
    SetDescriptorBackend(nullptr);
  }
  test::RecordingGpu gpu;
};

// Each case has to throw a std::runtime_error whose message contains the expected text; a call
// that returns is reported as a failure. "made" is a live 64-byte buffer for the size checks, and
// "fresh" is never created.
TEST_F(BufferTest, FacadeMisuseIsFatal) {
  struct Case {
    const char* message;
    std::function<void()> call;
  };
  vk::Buffer made;
  Graphics::CreateBuffer(64, &made, BufferType::UniformHost);
  vk::Buffer fresh;
  const uint8_t bytes[65] = {};
  // The 0xFFFFFFFF offset with size 2 must still be rejected, even though offset plus size taken
  // in 32 bits wraps to 1, which is below 64.
  const Case cases[] = {
      {"Buffer cannot be nullptr!", [] { Graphics::CreateBuffer(4, nullptr, BufferType::Vertex); }},
      {"Cannot create a buffer with size 0!", [&] { Graphics::CreateBuffer(0, &fresh, BufferType::Vertex); }},
      {"Cannot create a buffer that has already been created!", [&] { Graphics::CreateBuffer(4, &made, BufferType::Vertex); }},
      {"Attempted to write to buffer that was never created!", [&] { Graphics::BufferData(&fresh, 0, 4, bytes); }},
      {"Attempted to write too much data to buffer!\nOffset=0  size=65  Buffer size=64",
       [&] { Graphics::BufferData(&made, 0, 65, bytes); }},
      {"Offset=4294967295  size=2", [&] { Graphics::BufferData(&made, 0xFFFFFFFFu, 2, bytes); }},
      {"Attempted to buffer data with a size of 0", [&] { Graphics::BufferData(&made, 0, 0, bytes); }},
      {"Tried to delete a buffer that is already null!", [&] { Graphics::FreeBuffer(&fresh); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      c.call();
      ADD_FAILURE() << "no fatal error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  Graphics::BufferData(&made, 0, 64, bytes); // the exact size is fine
  // Freed here so the TearDown flush releases it through the recorder.
  Graphics::FreeBuffer(&made);
}

TEST_F(BufferTest, WritesFreesAndRecreationsApplyInCallOrder) {
  vk::Buffer buffer;
  Graphics::CreateBuffer(8, &buffer, BufferType::UniformHost);
  ASSERT_EQ(gpu.created.size(), 1u) << "a never-created buffer is made at once";
  const VkBuffer first = buffer.GetRecord()->buffer;
  uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  Graphics::BufferData(&buffer, 0, 8, data);
  data[0] = 9; // the caller may reuse its bytes at once
  Graphics::BufferData(&buffer, 4, 4, data);
  // The free empties the handle at once (null, size 0), but the GPU release is only queued.
  Graphics::FreeBuffer(&buffer);
  EXPECT_TRUE(buffer == nullptr);
  EXPECT_EQ(buffer.GetSize(), 0u);
  Graphics::CreateBuffer(16, &buffer, BufferType::UniformHost);
  EXPECT_EQ(gpu.created.size(), 1u) << "re-creation waits for the flush to release the old buffer";
  // 4 matches the four calls still queued on the record: two writes, the free and the re-creation.
  EXPECT_EQ(buffer.GetRecord()->pendingOps, 4);

  // The flush replays the queue in call order: both writes (from their own copies of the bytes, so
  // the second carries 9), then the release of the first VkBuffer, then the 16-byte creation.
  FlushPendingBufferOps();
  ASSERT_EQ(gpu.writes.size(), 2u);
  EXPECT_EQ(gpu.writes[0].bytes[0], 1);
  EXPECT_EQ(gpu.writes[1].offset, 4u);
  EXPECT_EQ(gpu.writes[1].bytes[0], 9);
  EXPECT_EQ(gpu.released, std::vector<VkBuffer>{first});
  EXPECT_EQ(gpu.created, (std::vector<uint32_t>{8, 16}));
  EXPECT_EQ(buffer.GetRecord()->pendingOps, 0);
  // The re-created buffer is freed so TearDown's flush releases it.
  Graphics::FreeBuffer(&buffer);
}

TEST_F(BufferTest, LastHandleReleasesTheRecord) {
  {
    // A default handle already has a record. Copying it and then assigning the same handle again
    // leaves two holders, not three.
    vk::Buffer never;
    vk::Buffer copy = never;
    copy = never;
    EXPECT_EQ(never.GetRecord()->referenceCount, 2);
  }
  // When both handles leave scope, a record that never got a GPU buffer is dropped without queuing
  // anything.
  EXPECT_EQ(PendingBufferOpCount(), 0u) << "a record without a GPU buffer goes at once";

  VkBuffer made = VK_NULL_HANDLE;
  {
    vk::Buffer buffer;
    Graphics::CreateBuffer(4, &buffer, BufferType::Vertex);
    made = buffer.GetRecord()->buffer;
  }
  // The last handle of a created buffer queues exactly one op, the release, which the flush hands
  // to the backend.
  EXPECT_EQ(PendingBufferOpCount(), 1u);
  FlushPendingBufferOps();
  EXPECT_EQ(gpu.released, std::vector<VkBuffer>{made});
}

TEST_F(BufferTest, DescriptorWritesResolveTheBufferAtFlush) {
  vk::Buffer buffer;
  Graphics::CreateBuffer(64, &buffer, BufferType::UniformHost);
  DeferredDescriptorWrite request;
  VkDescriptorBufferInfo info{VK_NULL_HANDLE, 16, 32};
  request.write.dstSet = reinterpret_cast<VkDescriptorSet>(0x77);
  request.write.dstBinding = 2;
  request.write.descriptorCount = 1;
  request.write.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
  request.write.pBufferInfo = &info;
  // The info's buffer is VK_NULL_HANDLE. The handle set here supplies the real VkBuffer only when
  // the write is flushed.
  request.SetBuffer(buffer);
  request.Queue();
  info.offset = 999; // queued infos are copies

  const VkDescriptorSet sets[2] = {reinterpret_cast<VkDescriptorSet>(1), reinterpret_cast<VkDescriptorSet>(2)};
  // A count of 0 queues nothing.
  QueueDescriptorSetFree(sets, 0);
  EXPECT_EQ(QueuedDescriptorSetFreeCount(), 0u);
  QueueDescriptorSetFree(sets, 2);

  FlushDescriptorQueues();
  ASSERT_EQ(gpu.descriptorWrites.size(), 1u);
  EXPECT_EQ(gpu.descriptorWrites[0].info.buffer, buffer.GetRecord()->buffer);
  EXPECT_EQ(gpu.descriptorWrites[0].info.offset, 16u);
  EXPECT_EQ(gpu.descriptorWrites[0].info.range, 32u);
  // Both sets are freed, in the order they were given.
  EXPECT_EQ(gpu.freedSets, (std::vector<VkDescriptorSet>{sets[0], sets[1]}));
  EXPECT_EQ(QueuedDescriptorWriteCount(), 0u);
  Graphics::FreeBuffer(&buffer);
}

} // namespace
} // namespace zel
