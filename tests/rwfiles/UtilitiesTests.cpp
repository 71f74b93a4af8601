// Shared routines of the file library and the data-folder instance.
#include "RwTestSupport.h"

#include "Engine/assets/image/Image.h"
#include "rwfiles/Images.h"
#include "rwfiles/Instance.h"
#include "rwfiles/Room.h"
#include "rwfiles/Utilities.h"

#include <memory>
#include <stdexcept>

namespace nuv {
namespace {

TEST(RemoveTrailingZeros, ShortensDecimalTexts) {
  const std::pair<const char*, const char*> cases[] = {
      {"1.500000", "1.5"}, {"2.000000", "2"}, {"-0.250000", "-0.25"}, {"10.000000", "10"},
      {"0.000000", "0"},   {"100", "100"},    {"5.", "5"},            {"", ""}};
  for (auto [in, out] : cases) EXPECT_EQ(RemoveTrailingZeros(in), out) << in;
}

TEST(CaseConversion, TouchesOnlyAsciiLetters) {
  const std::string text = "Gate_su_DS \x80\xe9\xff z";
  EXPECT_EQ(ToUpper(text), "GATE_SU_DS \x80\xe9\xff Z");
  EXPECT_EQ(ToLower(text), "gate_su_ds \x80\xe9\xff z");
}

TEST(SplitString, BehavesLikeRepeatedLineReads) {
  struct Case {
    const char* text;
    bool skipEmpty;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"a,b,", false, {"a", "b"}},        {"a,,b", false, {"a", "", "b"}}, {"a,,b", true, {"a", "b"}},
      {",a", false, {"", "a"}},           {"", false, {}},                 {",,", true, {}},
      {"one", false, {"one"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitString(c.text, ',', c.skipEmpty), c.pieces) << c.text;
}

TEST(FileExists, ReportsMissingFilesAndFoldersUnlessQuiet) {
  zel::test::TempFolder dir;
  test::WriteText(dir.Path() / "Room.TXT", "x");
  {
    test::StdoutCapture out;
    EXPECT_TRUE(FileExists(dir.Path() / "room.txt", false)); // the game's lookup ignores case
    EXPECT_EQ(out.Text(), "");
  }
  {
    test::StdoutCapture out;
    EXPECT_FALSE(FileExists(dir.Path() / "gone\".txt", false));
    EXPECT_EQ(out.Text(), "[ \"" + (dir.Path() / "gone\\\".txt").string() + "\" not found. ]\n");
  }
  {
    test::StdoutCapture out;
    EXPECT_FALSE(FileExists(dir.Path(), false));
    EXPECT_EQ(out.Text(), "[ \"" + dir.Path().string() + "\" is not a file. May be a directory ]\n");
  }
  test::StdoutCapture out;
  EXPECT_FALSE(FileExists(dir.Path() / "gone.txt", true));
  EXPECT_EQ(out.Text(), "");
}

TEST(Instance, FoldersEndWithSlash) {
  const std::pair<const char*, const char*> cases[] = {
      {"/games/rw", "/games/rw/"}, {"/games/rw/", "/games/rw/"}, {"C:\\rw\\", "C:\\rw\\/"}};
  for (auto [in, stored] : cases) {
    Instance instance(in, in);
    EXPECT_EQ(instance.inputFolder.string(), stored);
    EXPECT_EQ(instance.outputFolder.string(), stored);
    EXPECT_FALSE(instance.useCustomRoomFolder);
    EXPECT_TRUE(instance.customRoomFolder.empty());
    EXPECT_TRUE(instance.regionFolder.empty());
  }
}

TEST(Instance, EmptyFoldersThrowStandardExceptions) {
  auto message = [](const char* in, const char* out) -> std::string {
    try {
      Instance instance(in, out);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no exception";
  };
  EXPECT_EQ(message("", ""), "input had length 0.");
  EXPECT_EQ(message("", "out"), "input had length 0.");
  EXPECT_EQ(message("in", ""), "output had length 0.");
}

TEST(Instance, NameListsCompareExactly) {
  Instance instance("in", "out");
  instance.firstList = {"SU_A01"};
  instance.secondList = {"x"};
  EXPECT_TRUE(instance.InFirstList("SU_A01"));
  EXPECT_FALSE(instance.InFirstList("su_a01"));
  EXPECT_TRUE(instance.InSecondList("x"));
  EXPECT_FALSE(instance.InSecondList("SU_A01"));
}

TEST(FindRoomIndex, FirstRoomOfThatName) {
  Room a, b, c;
  a.name = "su_a01";
  b.name = "su_a02";
  c.name = "su_a02";
  EXPECT_EQ(FindRoomIndex({&a, &b, &c}, "su_a02"), 1);
  EXPECT_EQ(FindRoomIndex({&a, &b}, "SU_A02"), -1);
  EXPECT_EQ(FindRoomIndex({}, "su_a01"), -1);
}

TEST(MirrorImage, FlipsColumnsIntoFourChannels) {
  // Three channels, 2 x 1: red then green.
  zel::PixelBuffer rgb(2, 1, false);
  rgb.SetPixel(0, 0, zel::Color32(255, 0, 0, 0));
  rgb.SetPixel(1, 0, zel::Color32(0, 255, 0, 0));
  std::unique_ptr<zel::PixelBuffer> mirrored(MirrorImage(rgb));
  ASSERT_EQ(mirrored->channels, 4);
  zel::Color32 left = ReadPixel(*mirrored, 0, 0), right = ReadPixel(*mirrored, 1, 0);
  EXPECT_EQ((std::vector<int>{left.r, left.g, left.b, left.a}), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ((std::vector<int>{right.r, right.g, right.b, right.a}), (std::vector<int>{255, 0, 0, 255}));

  // One pixel wide, four channels: unchanged, alpha kept.
  zel::PixelBuffer narrow(1, 2, true);
  narrow.SetPixel(0, 0, zel::Color32(1, 2, 3, 4));
  narrow.SetPixel(0, 1, zel::Color32(5, 6, 7, 8));
  std::unique_ptr<zel::PixelBuffer> same(MirrorImage(narrow));
  EXPECT_EQ(ReadPixel(*same, 0, 0).a, 4);
  EXPECT_EQ(ReadPixel(*same, 0, 1).r, 5);
}

} // namespace
} // namespace nuv
