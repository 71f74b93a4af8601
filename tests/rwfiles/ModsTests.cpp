// Mod scan and palette index.
#include "RwTestSupport.h"

#include "Engine/assets/image/PngEncoder.h"
#include "rwfiles/Mods.h"

namespace nuv {
namespace {

namespace fs = std::filesystem;

// The three lists are program-wide; every test starts from empty ones.
struct ModsFixture : testing::Test {
  zel::test::TempFolder dir;
  std::string data;

  void SetUp() override {
    ModList.clear();
    PaletteMap.clear();
    PaletteNumbers.clear();
    data = dir.Path().string() + "/";
  }
  void TearDown() override { SetUp(); }
  // A 1 x 1 RGB image the decoder can load.
  void Touch(const std::string& relative) {
    zel::PixelBuffer pixel(1, 1, false);
    std::vector<uint8_t> png = zel::EncodePng(&pixel, false);
    test::WriteText(data + relative, std::string(png.begin(), png.end()));
  }
};

TEST(ModInfo, FindsIdAndName) {
  struct Case {
    const char* json;
    bool found;
    const char* id;
    const char* name;
  };
  const Case cases[] = {
      {R"({"id": "mymod", "name": "My Mod", "version": "1.0"})", true, "mymod", "My Mod"},
      {R"({"name": "My Mod", "id": "mymod"})", true, "mymod", "My Mod"},
      {"{\n  \"id\": \"mymod\",\n  \"name\": \"My Mod\",\n  \"version\": \"1.0\"\n}\n", true, "mymod", "My Mod"},
      {R"({"id": "m", "name": "Mods, Palettes and More"})", true, "m", "Mods"}, // cut at the comma
      {R"({"id": "m", "authors": "x"})", false, "m", ""},
      {R"({"id": 5, "name": "n"})", true, "", "n"}, // no quote after ':' gives an empty value
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    ModInfo info = ReadModInfo(c.json);
    EXPECT_EQ(info.hasId && info.hasName, c.found);
    EXPECT_EQ(info.id, c.id);
    EXPECT_EQ(info.name, c.name);
  }
}

TEST_F(ModsFixture, IndexesGameAndModPalettes) {
  for (const char* f : {"palettes/palette0.png", "palettes/palette12.png", "palettes/palette3.png",
                        "palettes/paletteX.png", "palettes/palette.png", "palettes/palette-1.png",
                        "palettes/palette5.PNG", "palettes/palette07.png", "palettes/notes.txt"})
    Touch(f);
  test::WriteText(data + "mods/extra/modinfo.json", R"({"id": "extra", "name": "Extra"})");
  Touch("mods/extra/palettes/palette3.png");
  Touch("mods/extra/palettes/palette40.png");
  test::WriteText(data + "mods/broken/modinfo.json", R"({"id": "broken"})");
  Touch("mods/broken/palettes/palette99.png");
  fs::create_directories(data + "mods/plain/palettes");

  LoadMods(data);
  ASSERT_EQ(ModList.size(), 2u);
  EXPECT_EQ(ModList[0].name, "Rain World");
  EXPECT_EQ(ModList[0].id, "Rain World");
  EXPECT_EQ(ModList[1].id, "extra");
  EXPECT_EQ(PaletteNumbers, (std::vector<int>{-1, 0, 3, 3, 12, 40}));
  ASSERT_NE(FindPalette(3), nullptr);
  EXPECT_EQ(FindPalette(3)->y, 0); // the game's own palette wins
  ASSERT_NE(FindPalette(40), nullptr);
  EXPECT_EQ(FindPalette(40)->y, 1);
  EXPECT_EQ(GetPalettePath(*FindPalette(40)), fs::path(data + "mods/extra/palettes/palette40.png"));
  EXPECT_EQ(FindPalette(7), nullptr); // palette07.png stands for 7 only beside a palette7.png
  EXPECT_EQ(FindPalette(99), nullptr);
}

TEST_F(ModsFixture, GameWithoutModsFolderStillGetsItsPalettes) {
  Touch("palettes/palette1.png");
  LoadMods(data);
  EXPECT_EQ(ModList.size(), 1u);
  EXPECT_EQ(PaletteNumbers, std::vector<int>{1});

  SetUp();
  LoadMods(data + "missing/"); // no folder at all
  EXPECT_EQ(ModList.size(), 1u);
  EXPECT_TRUE(PaletteNumbers.empty());
}

// Indexed-colour and 16-bit palettes (which mods ship) cannot be decoded, so
// they are not offered; each is reported once.
TEST_F(ModsFixture, PalettesTheDecoderCannotLoadAreSkippedWithAWarning) {
  auto header = [](uint8_t bitDepth, uint8_t colourType) {
    std::string png = "\x89PNG\r\n\x1a\n";
    png += std::string("\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01", 16);
    png += std::string{char(bitDepth), char(colourType), 0, 0, 0};
    return png + std::string(4, '\0');
  };
  Touch("palettes/palette1.png");
  test::WriteText(data + "palettes/palette2.png", header(8, 3));
  test::WriteText(data + "palettes/palette3.png", header(16, 6));
  test::WriteText(data + "palettes/palette4.png", "not an image");
  test::WriteText(data + "palettes/palette5.png", header(8, 6));
  test::StdoutCapture out;
  LoadMods(data);
  EXPECT_EQ(PaletteNumbers, (std::vector<int>{1, 5}));
  EXPECT_EQ(FindPalette(2), nullptr);
  const std::string palettes = data + "palettes/";
  for (const std::string& line :
       {"[ Skipping palette image \"" + palettes + "palette2.png\": PNG colour type 3 with bit depth 8 cannot be "
        "loaded (8-bit greyscale, greyscale with alpha, RGB and RGBA are supported) ]\n",
        "[ Skipping palette image \"" + palettes + "palette3.png\": PNG colour type 6 with bit depth 16 cannot be "
        "loaded (8-bit greyscale, greyscale with alpha, RGB and RGBA are supported) ]\n",
        "[ Skipping palette image \"" + palettes + "palette4.png\": not a PNG image ]\n"}) {
    size_t at = out.Text().find(line);
    ASSERT_NE(at, std::string::npos) << out.Text();
    EXPECT_EQ(out.Text().find(line, at + 1), std::string::npos) << "reported twice: " << line;
  }
}

TEST_F(ModsFixture, RealModsAndInterlacedPalettes) {
  NUV_REQUIRE_RWDATA();
  LoadMods(test::StreamingAssets());
  std::vector<std::string> ids;
  for (const ModEntry& mod : ModList) ids.push_back(mod.id);
  EXPECT_EQ(ids.size(), 4u);
  // palette336.png is Adam7-interlaced; the index takes it like any other.
  ASSERT_NE(FindPalette(336), nullptr);
  EXPECT_EQ(FindPalette(336)->y, 0);
  EXPECT_TRUE(fs::is_regular_file(GetPalettePath(*FindPalette(336))));
  EXPECT_TRUE(std::is_sorted(PaletteNumbers.begin(), PaletteNumbers.end()));
}

} // namespace
} // namespace nuv
