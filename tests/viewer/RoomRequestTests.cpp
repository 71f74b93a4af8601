// Room requests without a device: screen-image paths picked in the file
// dialog, the console command's refusals, the start rooms and the folder texts.
#include "tests/support/LogCapture.h"
#include "viewer/Rain.h"

#include <gtest/gtest.h>

namespace rain {
namespace {

namespace fs = std::filesystem;

TEST(RoomRequest, ScreenImagePathsGiveRegionRoomScreenAndFolder) {
  struct Case {
    const char* path;
    const char* region;
    const char* room;
    int screen;
    const char* folder;
  };
  const Case cases[] = {
      {"C:\\mods\\rooms\\SU_A41_2.png", "SU", "A41", 1, "C:/mods/rooms/"},
      {"/data/world/cc-rooms/CC_A02_3.png", "CC", "A02", 2, "/data/world/cc-rooms/"},
      {"/m/SU_A41_x.png", "SU", "A41", 0, "/m/"},
      {"/m/arena_1.png", "", "arena", 0, "/m/"},
      // The number follows the last '_': gates and rooms with '_' in their names.
      {"/w/gates/GATE_CC_UW_1.png", "GATE", "CC_UW", 0, "/w/gates/"},
      {"/w/sb-rooms/SB_D06_X_4.png", "SB", "D06_X", 3, "/w/sb-rooms/"},
      // Numbered 0: screen -1, which showing the screen clamps.
      {"/m/SU_A41_0.png", "SU", "A41", -1, "/m/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string region = "unset", room;
    fs::path folder;
    int screen = 99;
    Rain::OpenRoomFile(c.path, region, room, folder, screen);
    EXPECT_EQ(region, c.region);
    EXPECT_EQ(room, c.room);
    EXPECT_EQ(screen, c.screen);
    EXPECT_EQ(folder.string(), c.folder);
  }
}

TEST(RoomRequest, OtherFilesRequestNothing) {
  struct Case {
    const char* path;
    const char* report; // "" for none
  };
  const Case cases[] = {
      {"/m/SUA41.png", ""},
      {"/m/SU_A41", ""},
      {"/m/SU_A41.txt", "opening a room from .txt not supported (yet?)."},
      {"/m/SU_A41_1.jpg", "Unknown extension '.jpg'."},
      {"/m/SU_A41_1.PNG", "Unknown extension '.PNG'."},
  };
  zel::test::BecomeMainThread();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    zel::test::LogCapture log;
    std::string region, room;
    fs::path folder;
    int screen = 99;
    Rain::OpenRoomFile(c.path, region, room, folder, screen);
    EXPECT_EQ(room, "");
    EXPECT_EQ(screen, 99);
    EXPECT_TRUE(folder.empty());
    if (*c.report) {
      EXPECT_TRUE(log.Contains(c.report)) << log.Text();
    }
  }
}

TEST(RoomRequest, ConsoleRefusalsAndTheMissingName) {
  zel::test::BecomeMainThread();
  zel::test::LogCapture log;
  RoomCommand({});
  EXPECT_TRUE(log.Contains("Not enough arguments, 1 expected.")) << log.Text();
  EXPECT_TRUE(log.Contains("please provide a room name such as \"cc_a02\"")) << log.Text();
  for (const char* name : {"su_../x", "su_a/b", "su_a\\b"}) {
    log.Clear();
    RoomCommand({name});
    EXPECT_TRUE(log.Contains(std::string("Refused room name '") + name +
                             "': a room name may not contain '/', '\\' or \"..\"."))
        << log.Text();
  }
}

TEST(RoomRequest, StartRoomsSplitIntoRegionAndRoom) {
  ASSERT_EQ(StartRooms().size(), 13u);
  EXPECT_EQ(StartRooms().front(), "ds_a01");
  EXPECT_EQ(StartRooms().back(), "uw_d05");
  for (int i = 0; i < 50; ++i) {
    std::string region, room;
    PickRandomStartRoom(region, room);
    const std::string name = region + "_" + room;
    EXPECT_NE(std::find(StartRooms().begin(), StartRooms().end(), name), StartRooms().end()) << name;
  }
}

TEST(RoomRequest, TrailingSlash) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {Case{"", "/"}, Case{"/a", "/a/"}, Case{"/a/", "/a/"}, Case{"C:\\a\\", "C:\\a\\"}}) {
    std::string text = c.in;
    EnsureTrailingSlash(text);
    EXPECT_EQ(text, c.out);
  }
}

} // namespace
} // namespace rain
