// Staging over the fake device (S = 1 MiB): writes of exactly S and of 2S + 1
// bytes, the transfer semaphore's pending signal, improper buffer kinds,
// cancelled texture uploads and the zero runs filled on the device.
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

// Runs of zeros of at least zeroFillMinimum bytes between 4-byte boundaries
// of the buffer are filled on the device; everything else is staged, in the
// write's order.
TEST_F(Staging, LongZeroRunsAreFilledOnTheDeviceAndTheRestIsStaged) {
  struct Piece {
    uint8_t value;
    uint32_t count;
  };
  struct Case {
    const char* name;
    uint32_t offset;
    std::vector<Piece> pieces;
    std::vector<std::string> commands; // between "wait-frames" and "end"
  };
  const std::vector<Case> cases = {
      {"a lighting slot's initial contents", 0, {{0xff, 4}, {0, 4108}}, {"write 4", "copy 0->0 4", "zero 4 4108"}},
      {"a run one byte too short", 0, {{1, 8}, {0, 255}, {1, 8}}, {"write 271", "copy 0->0 271"}},
      {"unaligned ends of the run staged", 2, {{0, 300}}, {"write 4", "copy 0->2 2", "zero 4 296", "copy 2->300 2"}},
      {"too short once aligned", 1, {{0, 257}}, {"write 257", "copy 0->1 257"}},
      {"zeros only: nothing staged", 0, {{0, 1024}}, {"zero 0 1024"}},
      {"two runs", 0, {{1, 8}, {0, 512}, {1, 8}, {0, 512}},
       {"write 16", "copy 0->0 8", "zero 8 512", "copy 8->520 8", "zero 528 512"}},
  };
  vk::Buffer buffer;
  Graphics::CreateBuffer(8192, buffer, BufferType::UniformHost);
  Frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes;
    for (const Piece& piece : c.pieces) bytes.insert(bytes.end(), piece.count, piece.value);
    Graphics::BufferData(buffer, c.offset, static_cast<uint32_t>(bytes.size()), bytes.data());
    FlushPendingBufferOps();
    SubmitStaging(true, false, true);
    std::vector<std::string> expected = {"wait-frames"};
    expected.insert(expected.end(), c.commands.begin(), c.commands.end());
    expected.insert(expected.end(), {"end", "submit wait=0 signal=1"});
    EXPECT_EQ(device->log, expected);
    Frame();
  }
  Graphics::FreeBuffer(buffer);
}

} // namespace
} // namespace zel::test
