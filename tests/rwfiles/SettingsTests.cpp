// Room settings, region properties and templates: keys, sections, header and
// trailer texts, the order of the three sources, and writing back.
#include "RwTestSupport.h"

#include "rwfiles/Instance.h"
#include "rwfiles/Room.h"

namespace nuv {
namespace {

namespace fs = std::filesystem;

// A room "su_a01" of region "su" whose folders lie in a temporary folder.
struct SettingsFixture : testing::Test {
  zel::test::TempFolder dir;
  Room room;
  Instance instance{dir.Path(), dir.Path() / "out"};

  void SetUp() override {
    zel::test::BecomeMainThread();
    room.region = "su";
    room.name = "su_a01";
    room.roomFolder = dir.Path().string() + "/world/su-rooms/";
    room.regionFolder = dir.Path().string() + "/world/su/";
    instance.regionFolder = room.regionFolder;
  }
  void WriteRoomFile(const std::string& text) { test::WriteText(room.roomFolder / "su_a01_settings.txt", text); }
  // Gives a room the fixture room's name and folders, its settings not read yet.
  void NameLikeTheRoom(nuv::Room& fresh) const {
    fresh.name = room.name;
    fresh.roomFolder = room.roomFolder;
    fresh.regionFolder = room.regionFolder;
  }
  void Region(const std::string& file, const std::string& text) { test::WriteText(room.regionFolder / file, text); }
};

TEST_F(SettingsFixture, KeysHeaderAndTrailer) {
  WriteRoomFile("Palette: 12\nEffectColorA: 3\n\nEffectColorB: 7\nPlacedObjects: LightBeam><100><200><1~2, \nEffects: x\n");
  room.LoadSettings(nullptr);
  const RoomSettings& s = room.settings;
  EXPECT_TRUE(s.loaded);
  EXPECT_EQ(s.palette, 12);
  EXPECT_EQ(s.effectColorA, 3);
  EXPECT_EQ(s.effectColorB, 7);
  EXPECT_EQ(s.clouds, 0);
  EXPECT_EQ(s.headerText, "Palette: 12\nEffectColorA: 3\nEffectColorB: 7\n");
  EXPECT_EQ(s.trailerText, "Effects: x\n");
  ASSERT_EQ(s.placedObjects.size(), 1u);
  EXPECT_EQ(s.placedObjects[0].name, "LightBeam");
}

TEST_F(SettingsFixture, NumberValues) {
  struct Case {
    const char* text;
    float clouds;
    int palette, fadePalette;
    std::vector<float> fades;
  };
  const Case cases[] = {
      {"Clouds: abc\n", 0.25f, 0, 0, {}},
      {"Clouds: 0.5 0\nPalette: 1 2\n", 0.5f, 12, 0, {}}, // blanks inside a value disappear
      {"FadePalette: 15, 0.5, 1,0.25\n", 0, 0, 15, {0.5f, 1.f, 0.25f}},
      {"FadePalette: x,,y\n", 0, 0, 0, {0.f}},
      {"palette: 4\nPalette:\n", 0, 0, 0, {}}, // keys compare with case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteRoomFile(c.text);
    nuv::Room fresh;
    fresh.settings.Parse(room.roomFolder / "su_a01_settings.txt", false, nullptr);
    const RoomSettings& s = fresh.settings;
    EXPECT_FLOAT_EQ(s.clouds, c.clouds);
    EXPECT_EQ(s.palette, c.palette);
    EXPECT_EQ(s.fadePalette, c.fadePalette);
    EXPECT_EQ(s.fadeAmounts, c.fades);
  }
}

TEST_F(SettingsFixture, PropertiesTemplateAndRoomInThatOrder) {
  Region("Properties.txt", "Palette: 4\nClouds: 0.7\nAmbientSounds: OMNI><a.ogg><1><2><1, \n");
  Region("MyTemplate.txt", "EffectColorA: 9\nAmbientSounds: OMNI><b.ogg><1><2><1, \n");
  struct Case {
    const char* templateLine;
    int palette, effectA;
    size_t sounds;
  };
  const Case cases[] = {
      {"", 4, 0, 2},                          // properties only
      {"Template: None\n", 4, 0, 2},          // "none" names no template
      {"Template: My Template\n", 0, 9, 3},   // the template resets the properties' numbers
      {"Template: Missing\n", 0, 0, 2},       // a missing template still resets, silently
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateLine);
    WriteRoomFile(std::string(c.templateLine) + "AmbientSounds: OMNI><c.ogg><1><2><1, \n");
    nuv::Room fresh;
    NameLikeTheRoom(fresh);
    zel::test::LogCapture log;
    test::StdoutCapture out;
    fresh.LoadSettings(&instance);
    EXPECT_EQ(fresh.settings.palette, c.palette);
    EXPECT_EQ(fresh.settings.effectColorA, c.effectA);
    ASSERT_EQ(fresh.settings.ambientSounds.size(), c.sounds);
    EXPECT_EQ(fresh.settings.ambientSounds.back().secondName, "c.ogg");
    EXPECT_EQ(fresh.settings.ambientSounds.front().secondName, "a.ogg");
    EXPECT_TRUE(log.Contains("Properties.txt"));
    if (c.effectA) {
      EXPECT_TRUE(log.Contains("Template found: mytemplate"));
    }
  }
}

TEST_F(SettingsFixture, TheRoomsFadeAmountsReplaceTheTemplates) {
  Region("MyTemplate.txt", "FadePalette: 2, 0.52\n");
  struct Case {
    const char* roomFade;
    int fadePalette;
    std::vector<float> fades;
  };
  const Case cases[] = {
      {"FadePalette: 5, 0.6, 0.7\n", 5, {0.6f, 0.7f}},
      {"", 2, {0.52f}}, // without its own key the room keeps the template's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roomFade);
    WriteRoomFile(std::string("Template: My Template\n") + c.roomFade);
    nuv::Room fresh;
    NameLikeTheRoom(fresh);
    zel::test::LogCapture log;
    test::StdoutCapture out;
    fresh.LoadSettings(&instance);
    EXPECT_EQ(fresh.settings.fadePalette, c.fadePalette);
    EXPECT_EQ(fresh.settings.fadeAmounts, c.fades);
  }
}

TEST_F(SettingsFixture, MissingFilesAreNotErrors) {
  zel::test::LogCapture log;
  test::StdoutCapture out;
  room.LoadSettings(&instance); // neither the room file nor properties.txt exists
  EXPECT_TRUE(room.settings.loaded);
  EXPECT_EQ(room.settings.palette, 0);
  // The room file is tested quietly, and without it properties.txt is not looked at.
  EXPECT_EQ(out.Text(), "");
  test::WriteText(room.roomFolder / "su_a01_settings.txt", "Palette: 2\n");
  room.LoadSettings(&instance);
  EXPECT_NE(out.Text().find("properties.txt\" not found. ]"), std::string::npos) << out.Text();
  EXPECT_EQ(room.settings.palette, 2);
}

TEST_F(SettingsFixture, WritesBackInFileOrder) {
  const std::string text = "Palette: 3\n\nAmbientSounds: OMNI><a.ogg><709.3493><385.9236><0.6086956><1,\n"
                           "PlacedObjects: Rainbow><3018.93><404.2471><-931.299~284.8889~0~0~1,1,1,0,0.85\n"
                           "Triggers: A<tB>pos<tA>100<tB>200<tA>rest, B, \nWetTerrain: OFF";
  WriteRoomFile(text);
  room.LoadSettings(nullptr);
  fs::create_directories(dir.Path() / "out/su-rooms");
  room.WriteSettings(dir.Path().string() + "/out/");
  EXPECT_EQ(test::ReadText(dir.Path() / "out/su-rooms/su_a01_settings.txt"),
            "Palette: 3\nAmbientSounds: OMNI><a.ogg><709.3493><385.9236><0.6086956><1, \n"
            "PlacedObjects: Rainbow><3018.93><404.2471><-931.299~284.8889~0~0~1,1,1,0,0.85, \n"
            "Triggers: A<tB>pos<tA>100<tB>200<tA>rest, B, \nWetTerrain: OFF\n");
}

TEST_F(SettingsFixture, SectionOnTheFirstLineKeepsTheLinesAfterIt) {
  WriteRoomFile("PlacedObjects: A><1><2><x, \nFadePalette: 4, 0.5\n");
  room.LoadSettings(nullptr);
  EXPECT_EQ(room.settings.trailerText, "FadePalette: 4, 0.5\n");
  EXPECT_EQ(room.settings.ToText(), "PlacedObjects: A><1><2><x, \nFadePalette: 4, 0.5\n");
}

TEST_F(SettingsFixture, NothingWrittenBeforeLoading) {
  fs::create_directories(dir.Path() / "out/gates");
  room.type = RoomType::Gate;
  room.WriteSettings(dir.Path().string() + "/out/");
  EXPECT_FALSE(fs::exists(dir.Path() / "out/gates/su_a01_settings.txt"));
  room.settings.loaded = true;
  room.WriteSettings(dir.Path().string() + "/out/");
  EXPECT_TRUE(fs::exists(dir.Path() / "out/gates/su_a01_settings.txt"));
}

} // namespace
} // namespace nuv
