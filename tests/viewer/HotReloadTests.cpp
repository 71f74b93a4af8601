// The hot reload's watch of the screen images without a device: a room
// whose images are not all rendered yet, images that appear, empty images
// caught mid-write, writes ending within the recorded clock tick and write
// times that move backwards.
#include "tests/support/LogCapture.h"
#include "rwfiles/Room.h"
#include "viewer/Rain.h"

#include <gtest/gtest.h>

#include <fstream>

namespace rain {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ScreenWatch : public ::testing::Test {
protected:
  void SetUp() override {
    viewer.room = zel::sptr<nuv::Room*>(new nuv::Room());
    viewer.room->screenCount = 2;
    viewer.roomPath = folder.Path() / "tt_a01";
  }
  fs::path Image(int screen) const { return folder.Path() / ("tt_a01_" + std::to_string(screen + 1) + ".png"); }
  static void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }
  static void Age(const fs::path& file, std::chrono::seconds by) {
    fs::last_write_time(file, fs::last_write_time(file) - by);
  }

  zel::test::TempFolder folder;
  Rain viewer;
};

TEST_F(ScreenWatch, AScreenNotRenderedYetIsWatchedAndItsImageCountsAsAChange) {
  Write(Image(0), "png");
  // The second image is missing: recording must not throw.
  ASSERT_NO_THROW(viewer.RecordWatchedFiles());
  ASSERT_EQ(viewer.watchedFiles.screenImageTimes.size(), 2u);
  EXPECT_FALSE(viewer.ScreenImageChanged(0));
  EXPECT_FALSE(viewer.ScreenImageChanged(1));

  Write(Image(1), "png");
  EXPECT_TRUE(viewer.ScreenImageChanged(1));
  // Recorded with it: no second change for the same write.
  EXPECT_FALSE(viewer.ScreenImageChanged(1));
}

TEST_F(ScreenWatch, NewerImagesChangeEmptyAndOlderOnesDoNot) {
  Write(Image(0), "png");
  Write(Image(1), "png");
  Age(Image(0), 10s);
  Age(Image(1), 10s);
  viewer.RecordWatchedFiles();

  // An editor's first step: the file is emptied. Nothing until it has content.
  Write(Image(0), "");
  EXPECT_FALSE(viewer.ScreenImageChanged(0));
  Write(Image(0), "png again");
  EXPECT_TRUE(viewer.ScreenImageChanged(0));

  // Restored from an older copy: the time moves backwards, nothing happens.
  Age(Image(1), 100s);
  EXPECT_FALSE(viewer.ScreenImageChanged(1));
  // A vanished image is no change either.
  fs::remove(Image(1));
  EXPECT_FALSE(viewer.ScreenImageChanged(1));
}

TEST_F(ScreenWatch, AWriteEndingInTheTickOfTheRecordCountsByItsSize) {
  Write(Image(0), "png");
  Write(Image(1), "png");
  viewer.RecordWatchedFiles();
  const fs::file_time_type recorded = fs::last_write_time(Image(0));

  // The rest of the file arrives within the same tick of the file system's clock.
  Write(Image(0), "png, written to its end");
  fs::last_write_time(Image(0), recorded);
  EXPECT_TRUE(viewer.ScreenImageChanged(0));
  EXPECT_FALSE(viewer.ScreenImageChanged(0));

  // The same size at the same time is the file that was read.
  Write(Image(1), "PNG");
  fs::last_write_time(Image(1), fs::last_write_time(Image(1)) - 10s);
  viewer.RecordWatchedFiles();
  const fs::file_time_type second = fs::last_write_time(Image(1));
  Write(Image(1), "png");
  fs::last_write_time(Image(1), second);
  EXPECT_FALSE(viewer.ScreenImageChanged(1));
}

TEST_F(ScreenWatch, ScreenIndicesOutsideTheRoomWatchTheClampedImage) {
  Write(Image(0), "png");
  Write(Image(1), "png");
  Age(Image(1), 10s);
  viewer.RecordWatchedFiles();
  Write(Image(1), "newer");
  EXPECT_TRUE(viewer.ScreenImageChanged(5));
  EXPECT_FALSE(viewer.ScreenImageChanged(-3));
}

} // namespace
} // namespace rain
