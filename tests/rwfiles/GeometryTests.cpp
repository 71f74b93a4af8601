// Room geometry: reading the header lines and the tile grid, flags, failures,
// writing back and the character map.
#include "RwTestSupport.h"

#include "rwfiles/Instance.h"
#include "rwfiles/Room.h"
#include "rwfiles/detail/Scan.h"

#include <algorithm>

#include <stdexcept>

namespace nuv {
namespace {

namespace fs = std::filesystem;

// A geometry file as the game writes one: name, size and water, sunlight,
// cameras, border, four empty lines, two data lines, the tile line.
std::string RoomText(const std::string& size, const std::string& tiles, const std::string& sunlight = "1*2|0|0",
                     const std::string& cameras = "10,20") {
  return "room\n" + size + "\n" + sunlight + "\n" + cameras + "\nBorder: Solid\n\n\n\n\n0|0\nAAAA\n" + tiles + "\n";
}

std::string Bars(int n) { return std::string(static_cast<size_t>(n), '|'); }

std::vector<int> Values(const Tile& tile) {
  std::vector<int> v;
  for (int i = 0; i < tile.count; ++i) v.push_back(tile.values[i]);
  return v;
}

TEST(RoomGeometry, SizeAndWaterLine) {
  struct Case {
    const char* line;
    int width, height, water;
    bool inFront;
    const char* report; // expected among the printed lines ("" for none)
  };
  const Case cases[] = {
      {"72*43|12|0", 72, 43, 12, false, ""},
      {"48*35", 48, 35, -1, false, ""},
      {"48|10", 48, 48, 10, false, ""}, // no '*': both numbers from the whole piece
      {"3*2|-1|1", 3, 2, -1, true, ""},
      {"3*2|x|y", 3, 2, 0, false, "failed to parse Water Height\n"},
      {"3*2|x|y", 3, 2, 0, false, "failed to parse WaterRenderInFront\n"},
      {"3*2|  |1", 3, 2, -1, true, "failed to parse Water Height\n"}, // blanks leave the level alone
      {"3*h", 3, 0, -1, false, "failed to parse Height\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Room room;
    test::StdoutCapture out;
    EXPECT_TRUE(room.ParseGeometry(RoomText(c.line, Bars(c.width * c.height))));
    const RoomGeometry& g = room.geometry;
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
    EXPECT_EQ(g.waterLevel, c.water);
    EXPECT_EQ(g.waterInFront, c.inFront);
    EXPECT_EQ(g.tileCount, c.width * c.height);
    EXPECT_NE(out.Text().find("dim: " + std::to_string(c.width) + " x " + std::to_string(c.height) + "\n"),
              std::string::npos);
    EXPECT_NE(out.Text().find(c.report), std::string::npos) << out.Text();
  }
}

TEST(RoomGeometry, UnreadableWidthTakesFirstLineWithoutBars) {
  Room room;
  test::StdoutCapture out;
  EXPECT_TRUE(room.ParseGeometry(RoomText("w*3", "1|1|1")));
  EXPECT_NE(out.Text().find("failed to parse Width\n"), std::string::npos);
  EXPECT_EQ(room.geometry.tileCount, 0);
  EXPECT_EQ(room.geometry.headerLines.size(), 4u); // "Border: Solid" was taken as the tile line
}

TEST(RoomGeometry, SunlightAndCameras) {
  struct Case {
    const char* sunlight;
    const char* cameras;
    float a, b;
    std::vector<std::pair<int, int>> positions;
  };
  const Case cases[] = {
      {"5.3430*6.6965|0|0", "10,20|30", 5.343f, 6.6965f, {{10, 20}}},
      {"1.5*2.5", "10,x,20|30,40", 1.5f, 2.f, {{10, 20}, {30, 40}}}, // no '|': the last character is dropped
      {"abc*-1|", "-220,-50", 0.f, -1.f, {{-220, -50}}},
      {"", "", 0.f, 0.f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sunlight);
    Room room;
    test::StdoutCapture out;
    ASSERT_TRUE(room.ParseGeometry(RoomText("2*1", "1|1|", c.sunlight, c.cameras)));
    EXPECT_FLOAT_EQ(room.geometry.sunlightDirection.x, c.a);
    EXPECT_FLOAT_EQ(room.geometry.sunlightDirection.y, c.b);
    ASSERT_EQ(room.geometry.cameras.size(), c.positions.size());
    for (size_t k = 0; k < c.positions.size(); ++k) {
      EXPECT_EQ(room.geometry.cameras[k].position.x, c.positions[k].first);
      EXPECT_EQ(room.geometry.cameras[k].position.y, c.positions[k].second);
      EXPECT_EQ(room.geometry.cameras[k].index, static_cast<int>(k));
    }
  }
}

TEST(RoomGeometry, TilePiecesAndFlags) {
  Room room;
  test::StdoutCapture out;
  // Column-major 2 x 3 grid; the piece after the sixth bar is ignored.
  ASSERT_TRUE(room.ParseGeometry(RoomText("2*3", "1,2|0||257|3,5,12|a,4|9")));
  EXPECT_NE(out.Text().find(std::string("Failed to parse tile (5)\n")), std::string::npos);
  const RoomGeometry& g = room.geometry;
  ASSERT_EQ(g.tileCount, 6);
  const std::vector<std::vector<int>> values = {{1, 2}, {0}, {}, {1}, {3, 5, 12}, {0, 4}};
  const int flags[] = {Solid | BeamHorizontal, 0, 0, Solid, Geometry3 | Feature5, Feature4};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Values(g.tiles[i]), values[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(g.tiles[i].GetFlags(), flags[i]) << i;
  }
  EXPECT_EQ(room.TileIndex(1, 2), 5);
}

TEST(CountByte, CountsAcrossBlockAndCounterLimits) {
  for (size_t size : {0u, 15u, 16u, 17u, 4080u, 4081u, 100000u}) {
    std::string text(size, '|');
    for (size_t i = 0; i < size; i += 3) text[i] = 'x';
    size_t expected = static_cast<size_t>(std::count(text.begin(), text.end(), '|'));
    EXPECT_EQ(detail::CountByte(text.data(), text.size(), '|'), expected) << size;
  }
}

TEST(RoomGeometry, FlagTable) {
  struct Case {
    std::vector<uint8_t> values;
    int flags;
  };
  const Case cases[] = {
      {{1, 3}, 0x021},          {{0, 4, 5}, 0x006},        {{4}, Geometry4},        {{2, 1}, Geometry2 | BeamVertical},
      {{3, 9, 10}, 0x380},      {{5, 6, 7, 8, 11}, 0},     {{0}, 0},
  };
  for (const Case& c : cases) {
    Tile tile;
    for (uint8_t v : c.values) tile.Push(v);
    EXPECT_EQ(tile.GetFlags(), c.flags);
  }
}

TEST(Tile, PushAndGetThrowStandardExceptions) {
  Tile tile;
  for (uint8_t v = 0; v < 5; ++v) tile.Push(v);
  EXPECT_THROW(tile.Push(6), std::runtime_error);
  EXPECT_EQ(tile.Get(4), 4);
  EXPECT_THROW(tile.Get(5), std::out_of_range);
  tile.Clear();
  try {
    tile.Get(0);
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "value out of range");
  }
}

TEST(RoomGeometry, MalformedFilesFailTheLoad) {
  struct Case {
    const char* name;
    std::string text;
    std::string report;
  };
  const std::string missing = std::string("Failed to find tile data for (bad)\n");
  const Case cases[] = {
      {"no tile line", RoomText("2*2", "1|1|1|"), missing},
      {"four lines", "room\n2*2\n1*1\n0,0\n", missing},
      {"empty", "", missing},
      {"line 1 without pieces", RoomText("||", "1|"), missing},
      {"six values on a tile", RoomText("2*1", "1|1,1,1,1,1,1|"),
       std::string("Failed to parse tile (1): ") + "too many values on tile\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Room room;
    room.name = "bad";
    test::StdoutCapture out;
    EXPECT_FALSE(room.ParseGeometry(c.text));
    EXPECT_TRUE(room.geometry.loaded);
    EXPECT_NE(out.Text().find(c.report), std::string::npos) << out.Text();
  }
  // The tiles before the sixth value stay.
  Room room;
  test::StdoutCapture out;
  room.ParseGeometry(RoomText("2*1", "1|1,1,1,1,1,1|"));
  EXPECT_EQ(Values(room.geometry.tiles[0]), std::vector<int>{1});
}

TEST(RoomGeometry, LoadsFromTheGameFoldersIgnoringCase) {
  zel::test::TempFolder dir;
  const std::string text = RoomText("2*1", "1|0|");
  test::WriteText(dir.Path() / "World/SU-Rooms/SU_A01.TXT", text);
  test::WriteText(dir.Path() / "World/gates/GATE_SU_DS.txt", text);
  test::WriteText(dir.Path() / "World/Gate Shelters/gate_su_ds.txt", text);
  test::WriteText(dir.Path() / "elsewhere/mine.txt", text);
  Instance instance(dir.Path(), dir.Path() / "out");
  struct Case {
    RoomType type;
    const char* region;
    const char* name;
    bool custom;
  };
  const Case cases[] = {{RoomType::Normal, "su", "su_a01", false},
                        {RoomType::Gate, "", "gate_su_ds", false},
                        {RoomType::GateShelter, "", "GATE_SU_DS", false},
                        {RoomType::Normal, "", "mine", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    instance.useCustomRoomFolder = c.custom;
    instance.customRoomFolder = dir.Path() / "elsewhere";
    Room room;
    room.type = c.type;
    room.region = c.region;
    room.name = c.name;
    test::StdoutCapture out;
    EXPECT_TRUE(room.LoadGeometry(instance));
    EXPECT_EQ(room.geometry.tileCount, 2);
  }
  Room room;
  room.region = "su";
  room.name = "su_a99";
  instance.useCustomRoomFolder = false;
  test::StdoutCapture out;
  EXPECT_FALSE(room.LoadGeometry(instance));
  EXPECT_FALSE(room.geometry.loaded);
  EXPECT_NE(out.Text().find(" not found. ]\n"), std::string::npos);
}

// One owner of a room's folder: the game's folders by type, or the custom
// folder with exactly one '/' before the file names (so the settings beside a
// room opened from a folder given without its last '/' are found too).
TEST(RoomGeometry, FolderOfARoomIsTheLibrarysAnswer) {
  zel::test::TempFolder dir;
  Instance instance(dir.Path(), dir.Path() / "out");
  const std::string input = instance.inputFolder.string();
  const std::string custom = (dir.Path() / "elsewhere").string();
  struct Case {
    RoomType type;
    bool useCustom;
    std::string customFolder;
    std::string expected;
  };
  const Case cases[] = {{RoomType::Normal, false, "", input + "world/su-rooms/"},
                        {RoomType::Gate, false, "", input + "world/gates/"},
                        {RoomType::GateShelter, false, "", input + "world/gate shelters/"},
                        {RoomType::Normal, true, custom + "/", custom + "/"},
                        {RoomType::Normal, true, custom, custom + "/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    instance.useCustomRoomFolder = c.useCustom;
    instance.customRoomFolder = c.customFolder;
    Room room;
    room.type = c.type;
    room.region = "su";
    EXPECT_EQ(room.FolderIn(instance).string(), c.expected);
  }

  test::WriteText(dir.Path() / "elsewhere/mine.txt", RoomText("2*1", "1|0|"));
  test::WriteText(dir.Path() / "elsewhere/mine_settings.txt", "Palette: 7\n");
  Room room;
  room.name = "mine";
  room.roomFolder = room.FolderIn(instance); // the custom folder without its last '/'
  test::StdoutCapture out;
  EXPECT_TRUE(room.LoadGeometry(instance));
  room.LoadSettings(&instance);
  EXPECT_EQ(room.settings.palette, 7);
}

TEST(RoomGeometry, WritesBackEveryLineVerbatim) {
  zel::test::TempFolder dir;
  fs::create_directories(dir.Path() / "su-rooms");
  fs::create_directories(dir.Path() / "gates");
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"line feeds", RoomText("2*2", "3,5,12||1|0|")},
      {"carriage returns, camera angles, no final line end",
       "su_a01\r\n2*2|5|1\r\n1*1|0|0\r\n0,0\r\nBorder: Passable\r\n\r\n\r\n\r\n\r\n0|5|15\r\nAAAA\r\n"
       "3,5,12||1|0|\r\ncamera angles:1.5,0.6"},
      {"nothing after the tile line", "r\n1*1\n0*0\n0,0\nB\n1|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Room room;
    room.region = "su";
    room.name = "su_a01";
    test::StdoutCapture out;
    ASSERT_TRUE(room.ParseGeometry(c.text));
    room.WriteGeometry(dir.Path().string() + "/");
    EXPECT_EQ(test::ReadText(dir.Path() / "su-rooms/su_a01.txt"), c.text);
  }
  // Tiles changed in memory are written in storage order.
  Room gate;
  gate.type = RoomType::Gate;
  gate.name = "gate_a_b";
  test::StdoutCapture out;
  ASSERT_TRUE(gate.ParseGeometry(RoomText("1*2", "1|1|")));
  gate.geometry.tiles[1].Clear();
  gate.geometry.tiles[0].Push(4);
  gate.WriteGeometry(dir.Path().string() + "/");
  EXPECT_EQ(test::ReadText(dir.Path() / "gates/gate_a_b.txt"), RoomText("1*2", "1,4||"));
}

TEST(RoomGeometry, PrintsTheCharacterMap) {
  {
    Room room;
    room.name = "map";
    test::StdoutCapture out;
    // 3 columns x 2 rows, column-major: (0,0) (0,1) (1,0) (1,1) (2,0) (2,1).
    ASSERT_TRUE(room.ParseGeometry(RoomText("3*2", "1|0,4|0,1,2|1,3|4|0,3|")));
    room.Print();
    EXPECT_NE(out.Text().find("\nPrintingRoom (map)\n#+<\nD@.\n"), std::string::npos) << out.Text();
  }

  Room flat; // height 0: a heading and no rows
  test::StdoutCapture none;
  flat.Print();
  EXPECT_EQ(none.Text(), "\nPrintingRoom ()\n");
}

} // namespace
} // namespace nuv
