// Staging over the fake device (S = 1 MiB): writes of exactly S and of 2S + 1
// bytes, the transfer semaphore's pending signal, improper buffer kinds and
// cancelled texture uploads.
#include "tests/vulkan/memory/MemoryFixture.h"

#include <string>
#include <vector>

namespace zel::test {
namespace {

class Staging : public MemoryFixture {};

constexpr uint32_t S = 1u << 20;

TEST_F(Staging, ExactlySBytesGoInOneEarlySubmitAndTheEndOfFlushOnlyEnds) {
  ASSERT_EQ(StagingSize(), S);
  vk::Buffer buffer;
  Graphics::CreateBuffer(S, buffer, BufferType::UniformHost);
  const std::vector<uint8_t> half(S / 2, 7);
  Graphics::BufferData(buffer, 0, S / 2, half.data());
  Graphics::BufferData(buffer, S / 2, S / 2, half.data());
  FlushPendingBufferOps();
  SubmitStaging(true, false, true);
  const std::string s = std::to_string(S), h = std::to_string(S / 2);
  const std::vector<std::string> expected = {
      "wait-frames", "write " + s, "copy 0->0 " + h, "copy " + h + "->" + h + " " + h, "end",
      "submit wait=0 signal=0", "wait-fence", "begin", // the early submit
      "end",                                           // nothing left at the end of the flush
  };
  EXPECT_EQ(device->log, expected);
  EXPECT_FALSE(StagingSubmitted());
  EXPECT_FALSE(TakeTransferSignal()) << "nothing signalled, so nothing may wait";
  Graphics::FreeBuffer(buffer);
}

TEST_F(Staging, TwoSPlusOneBytesAreStagedAsSSAndOne) {
  vk::Buffer buffer;
  Graphics::CreateBuffer(2 * S + 1, buffer, BufferType::Vertex);
  const std::vector<uint8_t> bytes(2 * S + 1, 3);
  Graphics::BufferData(buffer, 0, 2 * S + 1, bytes.data());
  FlushPendingBufferOps();
  SubmitStaging(true, false, true);
  const std::string s = std::to_string(S), s2 = std::to_string(2 * S);
  const std::vector<std::string> early = {"end", "submit wait=0 signal=0", "wait-fence", "begin"};
  std::vector<std::string> expected = {"wait-frames", "write " + s, "copy 0->0 " + s};
  expected.insert(expected.end(), early.begin(), early.end());
  expected.insert(expected.end(), {"wait-frames", "write " + s, "copy 0->" + s + " " + s});
  expected.insert(expected.end(), early.begin(), early.end());
  expected.insert(expected.end(), {"wait-frames", "write 1", "copy 0->" + s2 + " 1", "end", "submit wait=0 signal=1"});
  EXPECT_EQ(device->log, expected);
  EXPECT_TRUE(StagingSubmitted());
  EXPECT_TRUE(TakeTransferSignal());
  Graphics::FreeBuffer(buffer);
}

TEST_F(Staging, TheTransferSemaphoreIsNeverSignalledTwiceNorWaitedOnUnsignalled) {
  vk::Buffer buffer;
  Graphics::CreateBuffer(16, buffer, BufferType::UniformHost);
  const uint8_t bytes[16] = {};
  for (int frame = 0; frame < 2; ++frame) {
    Graphics::BufferData(buffer, 0, 16, bytes);
    FlushPendingBufferOps();
    SubmitStaging(true, false, true);
  }
  EXPECT_EQ(device->log[4], "submit wait=0 signal=1");
  EXPECT_EQ(device->log.back(), "submit wait=1 signal=1") << "a pending signal is consumed before signalling again";
  device->log.clear();
  ConsumeTransferSignal();
  ConsumeTransferSignal();
  EXPECT_EQ(device->log, std::vector<std::string>{"semaphore-wait"});
  EXPECT_FALSE(TransferSignalPending());
  Graphics::FreeBuffer(buffer);
}

TEST_F(Staging, ImproperKindsAreFatalAndCancelledUploadsAreDropped) {
  vk::BufferRecord record;
  record.allocation.type = BufferType::ImageMemory;
  const uint8_t bytes[4] = {};
  PendingBufferOp op{&record, PendingBufferOp::Write, BufferType::Vertex, bytes, 4, 0, false};
  try {
    StageBufferWrite(op);
    ADD_FAILURE() << "no fatal error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Attempted to buffer to an improper buffer type."), std::string::npos);
  }

  TextureUpload* upload = QueueTextureUpload(1, 1, bytes, 4, true, VK_NULL_HANDLE, VK_NULL_HANDLE, nullptr, 1);
  EXPECT_EQ(upload->size, 4u);
  EXPECT_EQ(QueuedTextureUploadCount(), 1u);
  upload->cancelled = true;
  ProcessTextureUploads();
  EXPECT_EQ(QueuedTextureUploadCount(), 0u);
  EXPECT_TRUE(device->log.empty()) << "a cancelled upload touches nothing";
}

} // namespace
} // namespace zel::test
