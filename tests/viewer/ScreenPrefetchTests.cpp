// Screen images decoded ahead of a switch, without a device: decodes found by
// their image, kept and dropped by the shown screen's links, read again when
// the file changed, and missing or corrupt files.
#include "Engine/assets/image/Image.h"
#include "Engine/assets/image/PngEncoder.h"
#include "Engine/core/Log.h"
#include "tests/support/LogCapture.h"
#include "viewer/detail/ScreenPrefetch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace rain::detail {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ScreenPrefetchTest : public ::testing::Test {
protected:
  // A width x 2 RGBA image whose first byte is `first`.
  fs::path WriteImage(const std::string& name, int width, uint8_t first) {
    zel::PixelBuffer buffer(width, 2, true);
    for (uint32_t i = 0; i < buffer.size; ++i) buffer.data[i] = uint8_t(i == 0 ? first : 9);
    const std::vector<uint8_t> png = zel::EncodePng(&buffer, true);
    const fs::path file = folder.Path() / name;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return file;
  }

  zel::test::TempFolder folder;
  ScreenPrefetch prefetch;
};

TEST_F(ScreenPrefetchTest, LinkedImagesAreDecodedAheadAndFoundByTheirPath) {
  const fs::path a = WriteImage("room_1.png", 3, 10);
  const fs::path b = WriteImage("room_2.png", 4, 20);
  prefetch.Keep({a, b}, {});
  ASSERT_EQ(prefetch.Count(), 2u);

  const ScreenPrefetch::Decoded* found = prefetch.Find(b);
  ASSERT_NE(found, nullptr);
  ASSERT_TRUE(found->header.has_value());
  EXPECT_EQ(found->header->width, 4u);
  EXPECT_EQ(found->header->height, 2u);
  ASSERT_EQ(found->scratch.pixels.size(), 4u * 2 * 4);
  EXPECT_EQ(found->scratch.pixels[0], 20);
  EXPECT_EQ(prefetch.Find(folder.Path() / "room_3.png"), nullptr);
}

TEST_F(ScreenPrefetchTest, KeepDropsWhatIsNeitherLinkedNorRetainedAndStartDropsNothing) {
  const fs::path a = WriteImage("room_1.png", 3, 10);
  const fs::path b = WriteImage("room_2.png", 3, 20);
  const fs::path c = WriteImage("room_3.png", 3, 30);
  prefetch.Keep({a, b}, {});
  // Screen 2 shown: its decode stays for a switch back, screen 3 is started, screen 1 goes.
  prefetch.Keep({c}, {b, folder.Path() / "room_4.png"});
  EXPECT_EQ(prefetch.Count(), 2u);
  EXPECT_EQ(prefetch.Find(a), nullptr);
  ASSERT_NE(prefetch.Find(b), nullptr);
  ASSERT_NE(prefetch.Find(c), nullptr);
  EXPECT_EQ(prefetch.Find(c)->scratch.pixels[0], 30);

  // A room's first screen starts before its links are known: added, nothing dropped, no second decode.
  prefetch.Start(a);
  prefetch.Start(a);
  EXPECT_EQ(prefetch.Count(), 3u);
  ASSERT_NE(prefetch.Find(a), nullptr);
  EXPECT_EQ(prefetch.Find(a)->scratch.pixels[0], 10);

  prefetch.Clear();
  EXPECT_EQ(prefetch.Count(), 0u);
  EXPECT_EQ(prefetch.Find(b), nullptr);
}

TEST_F(ScreenPrefetchTest, AnImageRewrittenSinceItsDecodeIsReadAgain) {
  const fs::path a = WriteImage("room_1.png", 3, 10);
  prefetch.Keep({a}, {});
  ASSERT_NE(prefetch.Find(a), nullptr);

  // A write ending within the clock tick of the decode: the same time, another size.
  const fs::file_time_type before = fs::last_write_time(a);
  WriteImage("room_1.png", 40, 11);
  fs::last_write_time(a, before);
  EXPECT_EQ(prefetch.Find(a), nullptr);
  EXPECT_EQ(prefetch.Count(), 0u);

  prefetch.Keep({a}, {});
  ASSERT_NE(prefetch.Find(a), nullptr);
  EXPECT_EQ(prefetch.Find(a)->scratch.pixels[0], 11);
  // A newer write time of the same bytes is a rewrite too.
  fs::last_write_time(a, fs::last_write_time(a) + 5s);
  EXPECT_EQ(prefetch.Find(a), nullptr);
}

TEST_F(ScreenPrefetchTest, AMissingImageIsNoDecodeAndWritesNoLine) {
  zel::test::LogCapture log;
  const fs::path missing = folder.Path() / "room_2.png";
  prefetch.Keep({missing}, {});
  EXPECT_EQ(prefetch.Find(missing), nullptr);
  // Rendered since: the next keep decodes it.
  WriteImage("room_2.png", 3, 40);
  prefetch.Keep({missing}, {});
  ASSERT_NE(prefetch.Find(missing), nullptr);
  EXPECT_EQ(prefetch.Find(missing)->scratch.pixels[0], 40);
  zel::FlushQueuedPrints();
  EXPECT_EQ(log.Text(), "");
}

TEST_F(ScreenPrefetchTest, ACorruptImageIsADecodeWithoutHeader) {
  const fs::path bad = folder.Path() / "room_1.png";
  std::ofstream(bad, std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
  prefetch.Keep({bad}, {});
  // Found, so the viewer shows the placeholder without decoding the file a second time.
  const ScreenPrefetch::Decoded* found = prefetch.Find(bad);
  ASSERT_NE(found, nullptr);
  EXPECT_FALSE(found->header.has_value());
}

} // namespace
} // namespace rain::detail
