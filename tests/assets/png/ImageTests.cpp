// zel::PixelBuffer, zel::Image and the colour conversions.
#include "Engine/assets/image/Image.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <stdexcept>

using zel::Color32;
using zel::Image;
using zel::PixelBuffer;
using zel::test::LogCapture;

namespace {

// Fixture for every test below; gtest builds a new instance per test, so each test reads its own
// log member through Contains to check what the code under test reported.
class ImageTest : public testing::Test {
protected:
  void SetUp() override { zel::test::BecomeMainThread(); }
  LogCapture log;
};

// PixelOffset counts row 0 from the end of memory, as offset = (height - 1 - y) * width * channels
// + x * channels. For this 4 x 2 RGBA buffer, (0,0) gives 1 * 16 + 0 = 16 and (3,1) gives 0 + 12 =
// 12. For the RGB one, (1,0) gives 1 * 12 + 3 = 15.
TEST_F(ImageTest, PixelOffsetCountsRowsFromTheLastInMemory) {
  PixelBuffer rgba(4, 2, true);
  EXPECT_EQ(rgba.PixelOffset(0, 0), 16u);
  EXPECT_EQ(rgba.PixelOffset(3, 1), 12u);
  PixelBuffer rgb(4, 2, false);
  EXPECT_EQ(rgb.PixelOffset(1, 0), 15u);
  // Each coordinate lies one step outside the 4 x 2 range on one side; every one must throw, and
  // the log must name the failure.
  for (auto [x, y] : {std::pair{-1, 0}, {4, 0}, {0, 2}, {0, -1}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    EXPECT_THROW(rgba.PixelOffset(x, y), std::runtime_error);
  }
  EXPECT_TRUE(log.Contains("Pixel position out of range"));
}

TEST_F(ImageTest, SetPixelLeavesTheNextByteOfAnRgbBufferAlone) {
  PixelBuffer rgb(2, 1, false);
  // Filling with 9 first makes a stray write visible: an RGB SetPixel writes three bytes and drops
  // the colour's alpha, so byte 3, the next pixel, keeps its 9.
  std::memset(rgb.data, 9, rgb.size);
  rgb.SetPixel(0, 0, Color32(1, 2, 3, 4));
  EXPECT_EQ(std::vector<uint8_t>(rgb.data, rgb.data + 6), (std::vector<uint8_t>{1, 2, 3, 9, 9, 9}));
  PixelBuffer rgba(1, 1, true);
  rgba.SetPixel(0, 0, Color32(1, 2, 3, 4));
  EXPECT_EQ(std::vector<uint8_t>(rgba.data, rgba.data + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(ImageTest, PixelBufferOwnership) {
  // Twelve bytes is more than either buffer below needs (3 and then 8), so both can adopt the same
  // block.
  auto* bytes = new uint8_t[12];
  {
    PixelBuffer adopted(1, 1, false, bytes);
    EXPECT_EQ(adopted.data, bytes);
    EXPECT_EQ(adopted.size, 3u);
    // Cleared before the scope ends, so leaving it does not release the adopted block.
    adopted.ownsData = false;
  }
  bytes[11] = 1; // still ours: a sanitizer build flags a free above
  {
    // The 2 x 1 RGBA buffer uses 8 of the 12 bytes; asking for 4 channels does not make an adopted
    // block count as having had alpha.
    PixelBuffer owning(2, 1, true, bytes); // frees the block
    EXPECT_EQ(owning.channels, 4);
    EXPECT_FALSE(owning.sourceHadAlpha);
  }
}

TEST_F(ImageTest, PixelBufferRefusesSizesPast32Bits) {
  // 65536 * 65536 * 4 bytes is 2^34, past 32 bits; a negative width is refused the same way.
  EXPECT_THROW(PixelBuffer(65536, 65536, true), std::runtime_error);
  EXPECT_THROW(PixelBuffer(-1, 2, true), std::runtime_error);
}

TEST_F(ImageTest, FlipVertically) {
  for (bool alpha : {true, false}) {
    SCOPED_TRACE(alpha);
    PixelBuffer b(2, 3, alpha);
    // Byte i holds i, so every byte records its first position; rows are 8 bytes for RGBA and 6
    // for RGB.
    std::iota(b.data, b.data + b.size, uint8_t(0));
    const size_t row = b.size / 3;
    std::vector<uint8_t> before(b.data, b.data + b.size);
    // With three rows the middle row must come back unchanged while the first and last swap
    // places.
    b.FlipVertically();
    EXPECT_EQ(std::vector<uint8_t>(b.data, b.data + row),
              std::vector<uint8_t>(before.end() - ptrdiff_t(row), before.end()));
    EXPECT_EQ(std::vector<uint8_t>(b.data + row, b.data + 2 * row),
              std::vector<uint8_t>(before.begin() + ptrdiff_t(row), before.begin() + ptrdiff_t(2 * row)));
    EXPECT_EQ(std::vector<uint8_t>(b.data + 2 * row, b.data + b.size),
              std::vector<uint8_t>(before.begin(), before.begin() + ptrdiff_t(row)));
  }
}

TEST_F(ImageTest, ImageTakesThePixelBufferBytesOver) {
  auto buffer = std::make_unique<PixelBuffer>(3, 2, false);
  uint8_t* bytes = buffer->data;
  // The Image adopts the buffer's byte block instead of copying it, so data keeps the same
  // address; size is 3 * 2 * 3 = 18.
  Image image(std::move(buffer));
  EXPECT_EQ(image.data, bytes);
  EXPECT_EQ(image.channels, 3);
  EXPECT_EQ(image.bytesPerChannel, 1);
  EXPECT_FALSE(image.hasAlpha);
  EXPECT_TRUE(image.ownsData);
  EXPECT_EQ(image.size, 18u);
  // An empty unique_ptr is refused with an exception rather than giving an empty image.
  EXPECT_THROW(Image(std::unique_ptr<PixelBuffer>()), std::runtime_error);
}

TEST_F(ImageTest, CopiesAreIndependent) {
  // 2 x 2 with four channels of one byte each: 2 * 2 * 4 * 1 = 16 bytes.
  Image source(2, 2, 4, 1, true);
  EXPECT_EQ(source.size, 16u);
  EXPECT_TRUE(source.hasAlpha);
  Image copy(source);
  // The copy owns a separate block; writing to it must leave the source's first byte at the 0 a
  // new Image starts with.
  ASSERT_NE(copy.data, source.data);
  copy.data[0] = 7;
  EXPECT_EQ(source.data[0], 0);
  EXPECT_EQ(copy.size, 16u);
}

TEST_F(ImageTest, As3Channel) {
  Image rgba(2, 1, 4, 1, false);
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::memcpy(rgba.data, bytes, 8);
  // Keeps the first three bytes of every four: {1,2,3,4,5,6,7,8} becomes {1,2,3,5,6,7}.
  auto rgb = rgba.As3Channel();
  EXPECT_EQ(rgb->channels, 3);
  EXPECT_FALSE(rgb->hasAlpha);
  EXPECT_EQ(std::vector<uint8_t>(rgb->data, rgb->data + rgb->size), (std::vector<uint8_t>{1, 2, 3, 5, 6, 7}));

  // A 3-channel source is accepted too and gives a separate block holding the same bytes.
  auto again = rgb->As3Channel();
  EXPECT_NE(again->data, rgb->data);
  EXPECT_EQ(std::vector<uint8_t>(again->data, again->data + again->size), (std::vector<uint8_t>{1, 2, 3, 5, 6, 7}));

  // A 0 x 0 image converts to an empty one without logging anything.
  EXPECT_EQ(Image(0, 0, 4, 1, false).As3Channel()->size, 0u);
  EXPECT_FALSE(log.Contains("As3Channel"));

  struct Case {
    uint8_t channels, stride;
    const char* message;
  } refused[] = {{4, 2, "Image->As3Channel() only works if the channel stride is 1."},
                 {2, 1, "Image->As3Channel() only works if the source Image is 4 channel."}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.message);
    // Filled with 9 so the all-zero result shows nothing was copied: each refused source logs its
    // message yet still returns a 2 x 1 three-channel image of six zero bytes.
    Image source(2, 1, c.channels, c.stride, false);
    std::memset(source.data, 9, source.size);
    auto zeroed = source.As3Channel();
    EXPECT_TRUE(log.Contains(c.message));
    EXPECT_EQ(std::vector<uint8_t>(zeroed->data, zeroed->data + zeroed->size), std::vector<uint8_t>(6, 0));
  }
}

TEST_F(ImageTest, UsesAlphaAlwaysSaysYes) {
  Image image(1, 1, 3, 1, true);
  EXPECT_TRUE(image.UsesAlpha());
  EXPECT_TRUE(log.Contains("Image::UsesAlpha() code is commented out"));
}

TEST_F(ImageTest, ColourConversions) {
  const uint8_t bytes[8] = {0, 51, 255, 128, 1, 2, 3, 4};
  zel::Vector4 colours[2];
  // Each byte becomes byte / 255 as a float, so 51 gives 0.2 and 255 gives 1.0.
  zel::BytesToColors(bytes, colours, 2, 1);
  EXPECT_FLOAT_EQ(colours[0].y, 0.2f);
  EXPECT_FLOAT_EQ(colours[0].z, 1.0f);
  uint8_t back[8] = {};
  zel::ColorsToBytes(colours, back, 2, 1);
  // Converting back must restore all eight bytes exactly, with no drift from the division.
  EXPECT_EQ(std::vector<uint8_t>(back, back + 8), std::vector<uint8_t>(bytes, bytes + 8));

  const zel::Vector4 edges[1] = {{1.0f, 0.999f, -1.0f, 2.0f}};
  // Float to byte truncates rather than rounds: 0.999 * 255 = 254.745 becomes 254, while 1.0 gives
  // 255.
  zel::ColorsToBytes(edges, back, 1, 1);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 4), (std::vector<uint8_t>{255, 254, 1, 254}));
}

} // namespace
