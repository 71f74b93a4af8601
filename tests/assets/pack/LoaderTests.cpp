// The byte and text loaders over the example pack: data, CR LF handling, the
// "not found" and "Shaders" boxes, folders, Exists, LocateFile, and the disk
// text loader.
#include "Engine/assets/pack/Resources.h"
#include "tests/assets/pack/PackTestSupport.h"

#include <gtest/gtest.h>

namespace zel::test {
namespace {


std::vector<char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

class PackLoader : public PackFixture {
protected:
  PackLoader() { UsePack(ExamplePack()); }

  // The boxes shown so far; each must carry the "ZelEngine" caption.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : Dialogs().errorBoxes) {
      EXPECT_EQ(box.caption, "ZelEngine");
      texts.push_back(box.text);
    }
    return texts;
  }
  static bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }
};

TEST_F(PackLoader, LoadsBytesAndText) {
  EXPECT_EQ(Resources::Load_Bytes("a.png"), Bytes("PNGDATA"));
  EXPECT_EQ(Resources::Load_Bytes("ui\\icons/c.png"), Bytes("C"));
  // Only a CR directly followed by LF goes.
  EXPECT_EQ(Resources::Load_Text("ui/b.txt"), "a\nb\r");
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(log.Text(), "");
}

TEST_F(PackLoader, MissingEntryShowsOneBoxNamingTheNormalisedPath) {
  EXPECT_EQ(Resources::Load_Text("ui\\missing.txt"), "");
  EXPECT_TRUE(Resources::Load_Bytes("ui/icons").empty()); // a folder has no data
  const std::vector<std::string> boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(StartsWith(boxes[0], "File: 'ui/missing.txt' not found!")) << boxes[0];
  EXPECT_TRUE(StartsWith(boxes[1], "File: 'ui/icons' not found!")) << boxes[1];
  EXPECT_EQ(log.Text(), ""); // nothing else is reported
}

TEST_F(PackLoader, ShadersFolderIsOnlyReadByTheShaderLoader) {
  EXPECT_TRUE(Resources::Load_Bytes("Shaders/x.shader").empty());
  EXPECT_TRUE(Resources::Load_Text("Shaders\\x.shader").empty());
  EXPECT_EQ(Resources::Load_ShaderBytes("Shaders/x.shader"), Bytes("SHADERBYTES"));
  // The refusal comes after the lookup: a missing file is "not found".
  EXPECT_TRUE(Resources::Load_Bytes("Shaders/y.shader").empty());
  const std::vector<std::string> boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_TRUE(StartsWith(boxes[0], "The 'Resources\\Shaders' folder is unsafe to read from as shaders will be compiled to SPIR-V, resulting in different files between editor mode and built mode."));
  EXPECT_TRUE(StartsWith(boxes[1], "The 'Resources\\Shaders' folder is unsafe to read from as shaders will be compiled to SPIR-V, resulting in different files between editor mode and built mode."));
  EXPECT_TRUE(StartsWith(boxes[2], "File: 'Shaders/y.shader' not found!"));
  EXPECT_TRUE(Resources::IsSafeToRead(""));
  EXPECT_TRUE(Resources::IsSafeToRead("shaders/x.shader"));
}

TEST_F(PackLoader, ExistsForFilesAndFolders) {
  const std::pair<const char*, bool> cases[] = {
      {"a.png", true}, {"ui", true}, {"ui/", true}, {"ui\\icons\\", true}, {"empty", true}, {"ui//", false},
      {"", false},     {"/", false}, {"UI", false}, {"a.png/", true},      {"nope", false}, {"ui/nope", false},
  };
  for (const auto& [path, exists] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Resources::Exists(path), exists);
  }
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PackLoader, LocateFileGivesTheDataPosition) {
  std::filesystem::path normalised;
  uint32_t size = 0;
  uint64_t offset = 0;
  ASSERT_TRUE(Resources::LocateFile("ui\\b.txt", normalised, size, offset));
  EXPECT_EQ(normalised, "ui/b.txt");
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(ReadWholeFile(PackPath()).substr(offset, size), "a\r\nb\r");
  EXPECT_FALSE(Resources::LocateFile("nope", normalised, size, offset));
  EXPECT_EQ(BoxTexts().size(), 1u);
}

TEST_F(PackLoader, UnreadablePackLogsAndShowsNotFound) {
  Zel::resourcesPath = folder.Path() / "absent.brelk";
  EXPECT_TRUE(Resources::Load_Bytes("a.png").empty());
  EXPECT_TRUE(log.Contains("Failed to read resources.brelk"));
  const std::vector<std::string> boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  // The box carries the error history after the message.
  EXPECT_TRUE(StartsWith(boxes[0], "File: 'a.png' not found!"));
  EXPECT_NE(boxes[0].find("Failed to read resources.brelk"), std::string::npos);
}

TEST_F(PackLoader, LoadsTextFromDisk) {
  WriteWholeFile(folder.Path() / "crlf.txt", "x\r\ny\r\n\r");
  WriteWholeFile(folder.Path() / "empty.txt", "");
  EXPECT_EQ(Resources::LoadDisk_Text(folder.Path() / "crlf.txt"), "x\ny\n\r");
  EXPECT_EQ(Resources::LoadDisk_Text(folder.Path() / "empty.txt"), "");
  EXPECT_EQ(log.Text(), "");

  for (const std::filesystem::path& bad : {folder.Path() / "absent.txt", folder.Path()}) {
    SCOPED_TRACE(bad.string());
    log.Clear();
    EXPECT_EQ(Resources::LoadDisk_Text(bad), "");
    EXPECT_TRUE(log.Contains("Could not open file: '" + bad.string() + "'.")) << log.Text();
  }
}

} // namespace
} // namespace zel::test
