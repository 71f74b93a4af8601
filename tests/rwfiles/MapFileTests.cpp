// Map files and room dimensions: reading, writing, comments and mirroring.
#include "RwTestSupport.h"

#include "rwfiles/MapFile.h"

namespace nuv {
namespace {

namespace fs = std::filesystem;

TEST(MapFile, ReadsAndWritesRoomsConnectionsAndComments) {
  zel::test::TempFolder dir;
  const std::string text = "// placed by the region editor\nSU_A01: 120.5><300><10><20><1><Outskirts\n"
                           "SU_B01: 1><2><3><4><1><><48><35\n"
                           "SU_A02: -1005><180><-796><156><1><\n//connections\n"
                           "Connection: SU_A01,SU_A02,47,20,0,20,2,0\n";
  test::WriteText(dir.Path() / "map_su.txt", text + "\r\n\n");
  MapFile map;
  map.Read(dir.Path() / "Map_SU.txt");
  ASSERT_TRUE(map.loaded);
  ASSERT_EQ(map.rooms.size(), 3u);
  EXPECT_EQ(map.rooms[0].positionA.x, 120.5f);
  EXPECT_EQ(map.rooms[0].positionB.y, 20);
  EXPECT_EQ(map.rooms[0].layer, 1);
  EXPECT_EQ(map.rooms[0].subregion, "Outskirts");
  EXPECT_EQ(map.rooms[1].subregion, "");
  EXPECT_EQ(map.rooms[1].extraFields, "48><35");
  EXPECT_EQ(map.rooms[2].subregion, "");
  ASSERT_EQ(map.connections.size(), 1u);
  const MapConnection& c = map.connections[0];
  EXPECT_EQ(c.roomA, "SU_A01");
  EXPECT_EQ(c.roomB, "SU_A02");
  EXPECT_EQ((std::vector<int>{c.xA, c.yA, c.xB, c.yB, c.directionA, c.directionB}),
            (std::vector<int>{47, 20, 0, 20, 2, 0}));
  map.Write(dir.Path() / "out.txt");
  EXPECT_EQ(test::ReadText(dir.Path() / "out.txt"), text);

  map.Read(dir.Path() / "map_su.txt"); // reading again appends
  EXPECT_EQ(map.rooms.size(), 6u);
  EXPECT_EQ(map.connections.size(), 2u);
}

// Numbers with more digits than a float holds come back as they were written,
// in an unedited line and, for the fields an edit left alone, in an edited one.
TEST(MapFile, NumbersKeepTheirDigits) {
  zel::test::TempFolder dir;
  const std::string text = "XX_A01: -808.556505158><412.25><-1.123456789><20.000><1><Sub\n"
                           "XX_B01:1.50,2,3,4,0,\n";
  test::WriteText(dir.Path() / "map_xx.txt", text);
  MapFile map;
  map.Read(dir.Path() / "map_xx.txt");
  ASSERT_TRUE(map.loaded);
  EXPECT_EQ(map.ToText(), text);

  map.rooms[0].positionA.y = 5;
  map.rooms[0].layer = 2;
  map.rooms[1].subregion = "New";
  EXPECT_EQ(map.ToText(), "XX_A01: -808.556505158><5><-1.123456789><20.000><2><Sub\n"
                          "XX_B01: 1.50,2,3,4,0,New\n");
}

TEST(MapFile, UnreadableLines) {
  struct Case {
    const char* text;
    bool loaded;
    std::string report;
  };
  const Case cases[] = {
      {"A: 1><2\nno colon here\nB: 1><2\n", false, "[ Failed to parse room entry in map_<region>.txt ]\n"},
      {"A: x><2><3><4><5><S\n", true, "[ Failed to parse map data {  x } to float, room line kept as it was ]\n"},
      {"Connection: A,B,1,q,3,4,5,6,7\n", true, "[ Failed to parse map data to int, defaulting to 0 ]\n"},
      {"Connection:\n", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    zel::test::TempFolder dir;
    test::WriteText(dir.Path() / "map.txt", c.text);
    MapFile map;
    test::StdoutCapture out;
    map.Read(dir.Path() / "map.txt");
    EXPECT_EQ(map.loaded, c.loaded);
    EXPECT_NE(out.Text().find(c.report), std::string::npos) << out.Text();
    map.Write(dir.Path() / "out.txt");
    EXPECT_EQ(fs::exists(dir.Path() / "out.txt"), c.loaded);
  }
}

TEST(MapFile, MirrorsWithTheRoomsWidths) {
  zel::test::TempFolder dir;
  test::WriteText(dir.Path() / "map.txt", "A: 100><50><200><60><1><S\nGATE_X: 10><10><300><70><1><\n"
                                          "Connection: A,GATE_X,47,20,0,20,2,0\nConnection: A,B,5,1,6,1,1,7\n");
  test::WriteText(dir.Path() / "dims.txt", "A: 100,40,60,35\n\nnot a room\n");
  MapFile map;
  {
    test::StdoutCapture out;
    map.Mirror();
    EXPECT_EQ(out.Text(), "[ Could not mirror map data.  map data is marked as invalid ]\n");
  }
  map.Read(dir.Path() / "map.txt");
  map.ReadDimensions(dir.Path() / "dims.txt", 1000, 500);
  ASSERT_TRUE(map.dimensionsLoaded);
  ASSERT_EQ(map.dimensions.size(), 1u);
  test::StdoutCapture out;
  map.Mirror();
  // Room A is 60 wide; GATE_X has no record (48 wide, not reported); B neither (reported).
  EXPECT_EQ(map.rooms[0].positionA.x, -100);
  EXPECT_EQ(map.rooms[0].positionB.x, 500 - 200 + 60);
  EXPECT_EQ(map.rooms[1].positionB.x, 500 - 300 + 48);
  EXPECT_EQ(map.connections[0].xA, 60 - 1 - 47);
  EXPECT_EQ(map.connections[0].xB, 48 - 1 - 0);
  EXPECT_EQ(map.connections[0].directionA, 0);
  EXPECT_EQ(map.connections[0].directionB, 2);
  EXPECT_EQ(map.connections[1].directionA, 1);
  EXPECT_EQ(map.connections[1].directionB, 7); // outside the table: left alone
  EXPECT_EQ(map.dimensions[0].position.x, 1000 - (100 + 60));
  EXPECT_EQ(out.Text(), "[ A room was not found.  Proud owner of 'most helpful error message' award. ]\n");

  map.WriteDimensions(dir.Path() / "dims_out.txt");
  EXPECT_EQ(test::ReadText(dir.Path() / "dims_out.txt"), "A: 840,40,60,35\n");
}

TEST(MapFile, MissingFiles) {
  zel::test::TempFolder dir;
  MapFile map;
  test::StdoutCapture out;
  map.Read(dir.Path() / "none.txt");
  map.ReadDimensions(dir.Path() / "none.txt", 7, 8);
  EXPECT_FALSE(map.loaded);
  EXPECT_FALSE(map.dimensionsLoaded);
  EXPECT_EQ(map.width, 7);
  EXPECT_EQ(map.height, 8);
  map.WriteDimensions(dir.Path() / "d.txt");
  EXPECT_FALSE(fs::exists(dir.Path() / "d.txt"));
}

TEST(MapFile, RealMapMirroredTwiceComesBack) {
  NUV_REQUIRE_RWDATA();
  const fs::path region = test::StreamingAssets() / "world/O7";
  MapFile map;
  test::StdoutCapture out;
  map.Read(region / "map_O7.txt");
  ASSERT_TRUE(map.loaded);
  map.ReadDimensions(region / "map_image_o7.txt", 2000, 1000);
  EXPECT_EQ(out.Text().find("ailed"), std::string::npos);
  const std::string before = map.ToText();
  EXPECT_EQ(before, test::ReadText(region / "map_O7.txt"));
  const MapConnection original = map.connections[2]; // O7_AB01 (118 wide) to O7_SWborder
  ASSERT_EQ(original.roomA, "O7_AB01");
  const float positionA = map.rooms[0].positionA.x;
  map.Mirror();
  EXPECT_EQ(map.connections[2].xA, 118 - 1 - original.xA);
  EXPECT_EQ(map.rooms[0].positionA.x, -positionA);
  map.Mirror();
  EXPECT_EQ(map.connections[2].xA, original.xA);
  EXPECT_EQ(map.connections[2].directionA, original.directionA);
  EXPECT_EQ(map.rooms[0].positionA.x, positionA);
}

TEST(MapFile, RealMapsWriteBackUnchanged) {
  NUV_REQUIRE_RWDATA();
  int files = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(test::StreamingAssets())) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file() || name.rfind("map_", 0) != 0 || e.path().extension() != ".txt" ||
        name.rfind("map_image", 0) == 0)
      continue;
    SCOPED_TRACE(e.path().string());
    MapFile map;
    test::StdoutCapture out;
    map.Read(e.path());
    ASSERT_TRUE(map.loaded);
    EXPECT_EQ(out.Text(), "");
    std::string original = test::ReadText(e.path());
    // The writer ends every line with a line feed; blank lines are not kept.
    std::string expected;
    std::istringstream in(original);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) expected += line + "\n";
    }
    EXPECT_TRUE(map.ToText() == expected);
    ++files;
  }
  EXPECT_GE(files, 4);
}

} // namespace
} // namespace nuv
