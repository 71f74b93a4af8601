// Every real room and settings file of the shared data set: read, written
// back, compared; and no parse failure reported that the file does not deserve.
#include "RwTestSupport.h"

#include "Engine/assets/image/Image.h"
#include "rwfiles/Instance.h"
#include "rwfiles/Room.h"

#include <algorithm>
#include <memory>

namespace nuv {
namespace {

namespace fs = std::filesystem;

bool IsSettingsFile(const fs::path& p) { return p.filename().string().find("_settings") != std::string::npos; }

std::vector<fs::path> FilesUnder(const fs::path& root, bool (*keep)(const fs::path&)) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && e.path().extension() == ".txt" && keep(e.path())) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Room geometry files: the .txt files of "<region>-rooms" and "gates" folders
// that are not settings files.
bool IsGeometryFile(const fs::path& p) {
  std::string folder = p.parent_path().filename().string();
  bool roomFolder = folder.size() > 6 && folder.substr(folder.size() - 6) == "-rooms";
  bool modMerge = p.string().find("/modify/") != std::string::npos;
  return (roomFolder || folder == "gates") && !IsSettingsFile(p) && !modMerge;
}

TEST(RealRooms, EveryGeometryFileReadsAndWritesBackUnchanged) {
  NUV_REQUIRE_RWDATA();
  zel::test::TempFolder out;
  fs::create_directories(out.Path() / "out-rooms");
  std::vector<std::string> failed;
  int written = 0;
  for (const fs::path& file : FilesUnder(test::StreamingAssets(), IsGeometryFile)) {
    SCOPED_TRACE(file.string());
    Instance instance(test::StreamingAssets(), out.Path());
    instance.useCustomRoomFolder = true;
    instance.customRoomFolder = file.parent_path();
    Room room;
    room.region = "out";
    room.name = file.stem().string();
    test::StdoutCapture output;
    if (!room.LoadGeometry(instance)) {
      failed.push_back(file.filename().string());
      continue;
    }
    // Real rooms deserve no parse report: only the name and size lines.
    std::string text = output.Text();
    EXPECT_EQ(text.find("ailed"), std::string::npos) << text.substr(0, 300);
    room.WriteGeometry(out.Path().string() + "/");
    EXPECT_TRUE(test::ReadText(out.Path() / "out-rooms" / (room.name + ".txt")) == test::ReadText(file));
    ++written;
  }
  EXPECT_GT(written, 40);
  // The level-editor project lying in a rooms folder is the only non-room.
  EXPECT_EQ(failed, std::vector<std::string>{"O7_waterhousepourl4.txt"});
}

// What the writer gives for a settings file: line ends as line feeds, blank
// lines gone, section lines ending in the game's ", ".
std::string NormalisedSettings(const std::string& original) {
  std::string text;
  std::istringstream in(original);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    bool section = line.rfind("PlacedObjects:", 0) == 0 || line.rfind("AmbientSounds:", 0) == 0 ||
                   line.rfind("Triggers:", 0) == 0;
    if (section && line.size() >= 2 && line.substr(line.size() - 2) != ", " && line.back() == ',') line += " ";
    text += line + "\n";
  }
  return text;
}

TEST(RealRooms, EverySettingsFileReadsAndWritesBackUnchanged) {
  NUV_REQUIRE_RWDATA();
  int compared = 0;
  for (const fs::path& file : FilesUnder(test::StreamingAssets(), IsSettingsFile)) {
    SCOPED_TRACE(file.string());
    Room room;
    test::StdoutCapture output;
    room.settings.Parse(file, false, nullptr);
    EXPECT_EQ(output.Text().find("ailed"), std::string::npos) << output.Text().substr(0, 300);
    EXPECT_EQ(room.settings.ToText(), NormalisedSettings(test::ReadText(file)));
    ++compared;
  }
  EXPECT_GT(compared, 50);
}

// A room of the data set loaded the way the viewer loads one.
struct RealRoom {
  std::unique_ptr<Room> room = std::make_unique<Room>();
  bool loaded = false;
  std::string output;

  RealRoom(const std::string& region, const std::string& name, RoomType type = RoomType::Normal) {
    Instance instance(test::StreamingAssets(), "out");
    instance.regionFolder = test::StreamingAssets() / "world" / region;
    room->region = region;
    room->name = name;
    room->type = type;
    room->roomFolder = test::StreamingAssets().string() + "world/" + region + "-rooms/";
    room->regionFolder = test::StreamingAssets().string() + "world/" + region + "/";
    test::StdoutCapture capture;
    loaded = room->LoadGeometry(instance);
    if (loaded) room->LoadSettings(&instance);
    output = capture.Text();
  }
};

TEST(RealRooms, NamedFixtures) {
  NUV_REQUIRE_RWDATA();
  zel::test::BecomeMainThread();
  zel::test::LogCapture log;
  {
    SCOPED_TRACE("no water piece");
    RealRoom r("gw", "GW_SHS01");
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.room->geometry.width, 48);
    EXPECT_EQ(r.room->geometry.waterLevel, -1);
  }
  {
    SCOPED_TRACE("water and a camera-angles line; lower-case name of an upper-case file");
    RealRoom r("ntru", "ntru_a12");
    ASSERT_TRUE(r.loaded);
    const RoomGeometry& g = r.room->geometry;
    EXPECT_EQ(g.waterLevel, 37);
    EXPECT_FALSE(g.waterInFront);
    ASSERT_EQ(g.trailerLines.size(), 1u);
    EXPECT_EQ(g.trailerLines[0].rfind("camera angles:", 0), 0u);
    EXPECT_NE(r.output.find("name: RU_A12\n"), std::string::npos); // line 0 differs from the file name
    // Its settings: trailing ", " trimmed by hand, sections in the other order.
    const RoomSettings& s = r.room->settings;
    ASSERT_EQ(s.placedObjects.size(), 1u);
    EXPECT_EQ(s.placedObjects[0].attributes, "587~68.66025~4985~10");
    ASSERT_EQ(s.ambientSounds.size(), 2u);
    EXPECT_EQ(s.ambientSounds[1].secondName, "am_ind-utility02.ogg");
    EXPECT_EQ(s.ambientSounds[1].attributes, "0.5><1");
    EXPECT_EQ(s.ToText().find("AmbientSounds:"), 0u);
    EXPECT_EQ(s.fadePalette, 4988);
  }
  {
    SCOPED_TRACE("upper-case name of a lower-case settings file");
    RealRoom r("ntru", "NTRU_A12");
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.room->settings.placedObjects.size(), 1u);
    EXPECT_TRUE(log.Contains("Properties.txt")); // the region's file, found ignoring case
  }
  {
    SCOPED_TRACE("five values on a tile");
    RealRoom r("ntcb", "NTCB_B03");
    ASSERT_TRUE(r.loaded);
    int five = 0;
    for (int i = 0; i < r.room->geometry.tileCount; ++i) five += r.room->geometry.tiles[i].count == 5;
    EXPECT_GT(five, 0);
  }
  {
    SCOPED_TRACE("carriage returns; commas inside a Rainbow's attributes");
    RealRoom r("uy", "UY_SKYBRIDGE");
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.room->geometry.width, 222);
    EXPECT_EQ(r.room->geometry.headerLines[0], "UY_SKYBRIDGE\r\n");
    EXPECT_EQ(r.room->geometry.cameras.size(), 4u);
    const RoomSettings& s = r.room->settings;
    EXPECT_EQ(s.palette, 9);
    ASSERT_EQ(s.placedObjects.size(), 1u);
    EXPECT_EQ(s.placedObjects[0].name, "Rainbow");
    EXPECT_EQ(s.placedObjects[0].attributes, "-931.299~284.8889~0~0~1,1,1,0,0.8479959,0.02626834");
    EXPECT_EQ(s.fadeAmounts.size(), 4u);
  }
  {
    SCOPED_TRACE("screen previews");
    RealRoom r("ntru", "NTRU_C09");
    ASSERT_TRUE(r.loaded);
    r.room->screenCount = 4; // three screens on disk
    test::StdoutCapture out;
    r.room->LoadPreviewImages(test::StreamingAssets(), "ntru_c09");
    ASSERT_EQ(r.room->previewImages.size(), 3u) << out.Text();
    EXPECT_EQ(r.room->previewImages[0]->width, 1400);
    EXPECT_NE(out.Text().find("ntru_c09_4.png\" not found. ]"), std::string::npos);
    r.room->FreePreviewImages();
    EXPECT_TRUE(r.room->previewImages.empty());
  }
  {
    SCOPED_TRACE("a gate");
    RealRoom r("", "GATE_O7_AB", RoomType::Gate);
    EXPECT_TRUE(r.loaded);
  }
  {
    SCOPED_TRACE("level-editor project in a rooms folder");
    RealRoom r("O7", "O7_waterhousepourl4");
    EXPECT_FALSE(r.loaded);
    EXPECT_TRUE(r.room->geometry.loaded);
    EXPECT_NE(r.output.find("Failed to find tile data for (O7_waterhousepourl4)"), std::string::npos) << r.output;
  }
}

} // namespace
} // namespace nuv
