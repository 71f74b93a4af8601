// World files: rooms, spawn and lineage lines, and unchanged round trips.
#include "RwTestSupport.h"

#include "rwfiles/WorldFile.h"

#include <algorithm>

namespace nuv {
namespace {

namespace fs = std::filesystem;

WorldFile ReadWorld(const zel::test::TempFolder& dir, const std::string& text) {
  test::WriteText(dir.Path() / "world_su.txt", text);
  WorldFile world;
  test::StdoutCapture out;
  world.Read(dir.Path() / "WORLD_SU.txt"); // found ignoring case
  return world;
}

TEST(WorldFile, RoomsSpawnsAndLineages) {
  zel::test::TempFolder dir;
  WorldFile world = ReadWorld(dir, "ROOMS\nSU_A01 : SU_A02, SU_B03 : SHELTER\nSU_A02\n\n// note\nEND ROOMS\n"
                                   "CREATURES\nSU_A01 : 2-Small Centipede, 3-Pink, White\n"
                                   "(White)LINEAGE : SU_A01 : 4 : Small Centipede-0.5, NONE-0.0\n"
                                   "// comment\nSU_A02 : 1-Fly-3\nEND CREATURES\nafter\n");
  ASSERT_TRUE(world.loaded);
  ASSERT_EQ(world.rooms.size(), 2u); // the empty line and the comment are no rooms
  EXPECT_EQ(world.rooms[0].name, "SU_A01");
  EXPECT_EQ(world.rooms[0].connections, (std::vector<std::string>{"SU_A02", "SU_B03"}));
  EXPECT_EQ(world.rooms[0].tag, " SHELTER");
  EXPECT_TRUE(world.rooms[1].connections.empty());

  ASSERT_EQ(world.spawnLines.size(), 2u);
  const SpawnLine& spawn = world.spawnLines[0];
  EXPECT_EQ(spawn.room, "SU_A01");
  ASSERT_EQ(spawn.entries.size(), 3u);
  EXPECT_EQ(spawn.entries[0].den, 2);
  EXPECT_EQ(spawn.entries[0].creature, "Small Centipede");
  EXPECT_EQ(spawn.entries[1].den, 3);
  EXPECT_EQ(spawn.entries[2].den, 3); // no '-': the den of the entry before
  EXPECT_EQ(world.spawnLines[1].entries[0].creature, "Fly-3");

  ASSERT_EQ(world.lineageLines.size(), 1u);
  const SpawnLine& lineage = world.lineageLines[0];
  EXPECT_EQ(lineage.prefix, "(White)LINEAGE : ");
  EXPECT_EQ(lineage.room, "SU_A01");
  EXPECT_EQ(lineage.den, 4);
  EXPECT_EQ(lineage.entries[1].creature, "NONE-0.0");
  EXPECT_EQ(lineage.entries[1].den, -1);
  EXPECT_EQ(world.rest, "after\n"); // the line after END CREATURES is kept
}

TEST(WorldFile, WritesBackUnchanged) {
  const std::pair<const char*, std::string> cases[] = {
      {"conditional links, comments, lineage between spawns",
       "CONDITIONAL LINKS\n\nSpear : REPLACEROOM : A : B\n\nEND CONDITIONAL LINKS\n\nROOMS\n\n"
       "SU_A01 : SU_A02, SU_B03 : SHELTER\n//cloudstart\nSU_A02\n\nEND ROOMS\nCREATURES\n\n"
       "SU_A01 : 2-Small Centipede, 3-Pink\nLINEAGE : SU_A01 : 4 : Small Centipede-0.5, NONE-0.0\n"
       "// comment\nSU_A02 : 1-Fly\nEND CREATURES\nBAT MIGRATION BLOCKAGES\nEND BAT MIGRATION BLOCKAGES\n"},
      {"carriage returns, no final line end", "ROOMS\r\nA : B\r\nEND ROOMS\r\n\r\nCREATURES\r\nA : 1-Fly\r\nEND CREATURES"},
      {"no creature section", "ROOMS\nA : B\nEND ROOMS\nother\n"},
      {"nothing after END CREATURES", "ROOMS\nEND ROOMS\nCREATURES\nA : 1-Fly\nEND CREATURES\n"},
      {"creature section never ends", "ROOMS\nEND ROOMS\nCREATURES\nA : 1-Fly\n"},
      {"no ROOMS line", "CREATURES\nA : 1-Fly\nEND CREATURES\n"},
      {"blanks and separators as the mod wrote them",
       "ROOMS\nXX_A01 : XX_B01, DISCONNECTED , XX_C01\nXX_B01:XX_A01:SHELTER\nEND ROOMS\nCREATURES\n"
       "XX_A01 : 4-White, 5-Jet Fish-2, 8-SeaDrake,\nLINEAGE:XX_B01:2:Fly-0.5,  NONE-0.0\nEND CREATURES\n"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    zel::test::TempFolder dir;
    WorldFile world = ReadWorld(dir, text);
    ASSERT_TRUE(world.loaded);
    world.Write(dir.Path() / "out.txt");
    std::string expected = text;
    if (std::string(name) == "carriage returns, no final line end") expected += "\r\n";
    if (std::string(name) == "creature section never ends") expected += "END CREATURES\n";
    EXPECT_EQ(test::ReadText(dir.Path() / "out.txt"), expected);
  }
}

// Edited and new records take the writer's form; the others stay as read.
TEST(WorldFile, EditedListsAreWrittenInTheWritersForm) {
  zel::test::TempFolder dir;
  WorldFile world = ReadWorld(dir, "ROOMS\nA:B,C\nXX_A01 : XX_B01, DISCONNECTED , XX_C01\nEND ROOMS\nCREATURES\n"
                                   "A : 1-Fly\nXX_A01 : 4-White, 5-Jet Fish-2, 8-SeaDrake,\nEND CREATURES\n");
  world.rooms[1].connections[1] = "XX_D01";
  world.rooms.push_back({"D", "", {}, ""});
  world.spawnLines[0].entries.push_back({-1, "Pink"});
  world.spawnLines[1].entries[0].den = 6;
  SpawnLine lineage;
  lineage.prefix = "LINEAGE : ";
  lineage.room = "D";
  lineage.den = 2;
  lineage.entries = {{-1, "Fly-0.5"}};
  world.lineageLines.push_back(lineage);
  EXPECT_EQ(world.ToText(), "ROOMS\nA:B,C\nXX_A01 : XX_B01, XX_D01, XX_C01\nD\nEND ROOMS\nCREATURES\n"
                            "A : 1-Fly, Pink\nXX_A01 : 6-White, 5-Jet Fish-2, 8-SeaDrake\n"
                            "LINEAGE : D : 2 : Fly-0.5\nEND CREATURES\n");
}

TEST(WorldFile, FailuresAndUnreadableDens) {
  zel::test::TempFolder dir;
  WorldFile world;
  {
    test::StdoutCapture out;
    world.Read(dir.Path() / "world_xx.txt");
    EXPECT_NE(out.Text().find("FAILED TO FIND WORLD FILE\n"), std::string::npos);
    EXPECT_FALSE(world.loaded);
    world.Write(dir.Path() / "out.txt");
    EXPECT_NE(out.Text().find("FAILED TO WRITE WORLD FILE\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.Path() / "out.txt"));
  }
  test::WriteText(dir.Path() / "w.txt", "ROOMS\nEND ROOMS\nCREATURES\nA : x-Fly\nLINEAGE : A : y : Fly\nEND CREATURES\n");
  test::StdoutCapture out;
  world.Read(dir.Path() / "w.txt");
  EXPECT_NE(out.Text().find("[ Failed to parse non-lineage den index. defaulting to 0 ]\n"), std::string::npos);
  EXPECT_NE(out.Text().find("[ Failed to parse LINEAGE den index to integer.  defaulting to 0 ]\n"), std::string::npos);
  EXPECT_EQ(world.spawnLines[0].entries[0].den, 0);
  EXPECT_EQ(world.lineageLines[0].den, 0);
}

TEST(WorldFile, RealWorldFilesWriteBackUnchanged) {
  NUV_REQUIRE_RWDATA();
  zel::test::TempFolder out;
  int files = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(test::StreamingAssets())) {
    std::string name = e.path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    if (!e.is_regular_file() || name.rfind("world_", 0) != 0) continue;
    SCOPED_TRACE(e.path().string());
    WorldFile world;
    test::StdoutCapture capture;
    world.Read(e.path());
    EXPECT_EQ(capture.Text().find("ailed"), std::string::npos) << capture.Text();
    ASSERT_TRUE(world.loaded);
    world.Write(out.Path() / "out.txt");
    EXPECT_TRUE(test::ReadText(out.Path() / "out.txt") == test::ReadText(e.path()));
    if (name == "world_o7.txt") {
      EXPECT_EQ(world.head.rfind("CONDITIONAL LINKS\n", 0), 0u);
      EXPECT_GT(world.rooms.size(), 20u);
    }
    ++files;
  }
  EXPECT_GE(files, 5);
}

} // namespace
} // namespace nuv
