// The PNG encoder: round trips through libpng and the decoder, file layout,
// failures that leave nothing written.
#include "Engine/assets/image/PngDecoder.h"
#include "Engine/assets/image/PngEncoder.h"
#include "tests/assets/png/PngTestFiles.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace zel::test;

namespace {

// Reads four bytes as a big-endian number, the byte order PNG uses for chunk lengths.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

struct ChunkInfo {
  std::string type;
  // Offset of the chunk's first data byte, 8 past the chunk's start.
  size_t dataStart;
  uint32_t length;
};

// Walks the chunks after the 8-byte signature; each holds a 4-byte length, a 4-byte type, its data
// and a 4-byte CRC, so the next starts 12 + length bytes on. Stops once fewer than 12 bytes remain
// and checks no CRC.
std::vector<ChunkInfo> Chunks(const std::vector<uint8_t>& png) {
  std::vector<ChunkInfo> chunks;
  for (size_t pos = 8; pos + 12 <= png.size();) {
    uint32_t length = Be32(&png[pos]);
    chunks.push_back(
        {std::string(png.begin() + ptrdiff_t(pos + 4), png.begin() + ptrdiff_t(pos + 8)), pos + 8, length});
    pos += 12 + length;
  }
  return chunks;
}

std::unique_ptr<zel::PixelBuffer> BufferOf(const Picture& p) {
  // Only a 4-channel picture gives an RGBA buffer, anything else RGB; buffer->size bytes are then
  // copied from the samples.
  auto buffer = std::make_unique<zel::PixelBuffer>(int32_t(p.width), int32_t(p.height), p.channels == 4);
  std::memcpy(buffer->data, p.samples.data(), buffer->size);
  return buffer;
}

// RGBA of a picture as the encoder writes it: alpha dropped without `alpha`,
// made opaque for a 3-channel source.
std::vector<uint8_t> ExpectedRgba(const Picture& p, bool alpha) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < size_t(p.width) * p.height; ++i) {
    const uint8_t* s = &p.samples[i * p.channels];
    // For example RGBA {10, 20, 30, 40} becomes {10, 20, 30, 255} when alpha is false.
    out.insert(out.end(), {s[0], s[1], s[2], uint8_t(alpha && p.channels == 4 ? s[3] : 255)});
  }
  return out;
}

TEST(PngEncoder, RoundTripsThroughLibpng) {
  // Each picture is encoded with and without alpha, then read back by libpng and by the engine's
  // decoder.
  struct Case {
    uint32_t w, h;
    unsigned channels;
    Pattern pattern;
  } cases[] = {{1, 1, 4, Pattern::Noise},
               {37, 23, 4, Pattern::Mixed},
               {64, 40, 3, Pattern::Gradient},
               // Incompressible: the stream is larger than the raw samples.
               {300, 300, 4, Pattern::Noise}};
  for (const Case& c : cases) {
    for (bool alpha : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " channels " << c.channels << " alpha " << alpha);
      Picture picture = MakePicture(c.w, c.h, c.channels, c.pattern);
      auto buffer = BufferOf(picture);
      std::vector<uint8_t> png = zel::EncodePng(buffer.get(), alpha);
      Picture decoded = LibpngDecodeToEngineRgba(png); // libpng checks every CRC and the Adler-32
      ASSERT_FALSE(decoded.samples.empty());
      EXPECT_EQ(decoded.samples, ExpectedRgba(picture, alpha));
      auto ours = zel::DecodePng(std::span<const uint8_t>(png), "round trip");
      ASSERT_NE(ours, nullptr);
      EXPECT_EQ(std::vector<uint8_t>(ours->data, ours->data + ours->size), ExpectedRgba(picture, alpha));
      // The decoder finds alpha in the file only when it was asked for, so an encode without alpha
      // writes no alpha channel.
      EXPECT_EQ(ours->sourceHadAlpha, alpha);
    }
  }
}

TEST(PngEncoder, FileLayout) {
  Picture noise = MakePicture(300, 300, 4, Pattern::Noise);
  auto buffer = BufferOf(noise);
  std::vector<uint8_t> png = zel::EncodePng(buffer.get(), true);

  // The file must end with an empty IEND chunk: zero length, the type, then its CRC.
  EXPECT_EQ(std::vector<uint8_t>(png.end() - 12, png.end()),
            (std::vector<uint8_t>{0, 0, 0, 0, 'I', 'E', 'N', 'D', 174, 66, 96, 130}));
  std::vector<ChunkInfo> chunks = Chunks(png);
  ASSERT_GE(chunks.size(), 4u);
  EXPECT_EQ(chunks.front().type, "IHDR");
  // After the signature, IHDR length and type, width and height come bytes 24 to 28: depth 8,
  // colour type 6, then zero compression, filter and interlace.
  EXPECT_EQ(std::vector<uint8_t>(png.begin() + 24, png.begin() + 29), (std::vector<uint8_t>{8, 6, 0, 0, 0}));
  // IDAT pieces of 65535 bytes but the last, which is 1 to 65535 bytes.
  std::vector<uint8_t> stream;
  // Every chunk between the first (IHDR) and the last must be IDAT.
  for (size_t i = 1; i + 1 < chunks.size(); ++i) {
    ASSERT_EQ(chunks[i].type, "IDAT");
    // The last IDAT sits at chunks.size() - 2 and may be shorter.
    if (i + 2 < chunks.size()) {
      EXPECT_EQ(chunks[i].length, 65535u);
    }
    EXPECT_GT(chunks[i].length, 0u);
    stream.insert(stream.end(), png.begin() + ptrdiff_t(chunks[i].dataStart),
                  png.begin() + ptrdiff_t(chunks[i].dataStart + chunks[i].length));
  }
  // Noise does not compress, so the joined stream outgrows the 360000 raw sample bytes.
  EXPECT_GT(stream.size(), size_t(300) * 300 * 4);
  // Every row starts with filter 0.
  auto rows = zel::InflateBuffer(stream.data(), int32_t(stream.size()));
  ASSERT_TRUE(rows.has_value());
  // 300 rows, each one filter byte plus 300 * 4 samples.
  ASSERT_EQ(rows->size(), size_t(300) * (1 + 300 * 4));
  for (size_t y = 0; y < 300; ++y) {
    EXPECT_EQ((*rows)[y * (1 + 300 * 4)], 0) << "row " << y;
  }
}

TEST(PngEncoder, NoLargerThanLibpngAtTheSameSettings) {
  Picture picture = MakePicture(400, 300, 4, Pattern::Mixed);
  auto buffer = BufferOf(picture);
  // libpng runs without interlace, with filter 0 and 8192-byte IDAT pieces.
  EXPECT_LE(zel::EncodePng(buffer.get(), true).size(), LibpngEncode(picture, {false, 0, 8192, -1}).size());
}

TEST(PngEncoder, FailuresGiveNothingToWrite) {
  TempFolder folder;
  const auto path = folder.Path() / "out.png";
  // A zero-width buffer, which the encoder refuses.
  zel::PixelBuffer empty(0, 4, true);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(zel::EncodePng(nullptr, true).empty());
  // Both refusals print the same line, and the failed save creates no file.
  EXPECT_FALSE(zel::SavePng(&empty, path.string(), true));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not encode PNG.\nCould not encode PNG.\n");
  EXPECT_FALSE(std::filesystem::exists(path));

  // A deflate that cannot finish in the room it has.
  std::vector<uint8_t> input(5000, 1);
  for (size_t i = 0; i < input.size(); ++i)
    input[i] = uint8_t(i * 7919 >> 3);
  // Only 64 bytes of room for 5000 varying input bytes.
  std::vector<uint8_t> out(64);
  size_t length = 0;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(zel::DeflateRows(input.data(), input.size(), out.data(), out.size(), length));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not encode PNG.\n");
  // On failure the reported length stays 0.
  EXPECT_EQ(length, 0u);
}

TEST(PngEncoder, SavePngWritesTheEncodedBytes) {
  TempFolder folder;
  Picture picture = MakePicture(5, 3, 4, Pattern::Noise);
  auto buffer = BufferOf(picture);
  const std::string path = (folder.Path() / "saved.png").string();
  // Saved without alpha, so loading it gives back opaque RGBA.
  ASSERT_TRUE(zel::SavePng(buffer.get(), path, false));
  auto loaded = zel::LoadPngFile(path);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(loaded->data, loaded->data + loaded->size), ExpectedRgba(picture, false));

  // The folder "missing" does not exist, so opening fails and SavePng prints the path.
  const std::string unwritable = (folder.Path() / "missing" / "x.png").string();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(zel::SavePng(buffer.get(), unwritable, true));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "'" + unwritable + "' could not be opened for writing.\n");
}

} // namespace
