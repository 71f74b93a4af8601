// The pack builder: the exact bytes it writes, round trips through the
// reader, converters chosen by extension, progress lines, names the reader
// could not read back, write failures, shader containers and folder links.
#include "Engine/assets/image/PngDecoder.h"
#include "Engine/assets/image/PngEncoder.h"
#include "Engine/assets/pack/ResourcePack.h"
#include "Engine/assets/pack/ResourcePacker.h"
#include "Engine/assets/pack/Resources.h"
#include "Engine/core/ByteWriter.h"
#include "tests/assets/pack/PackTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>

namespace zel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

class PackBuilder : public PackFixture {
protected:
  fs::path Res() const { return folder.Path() / "Resources"; }
  fs::path Out() const { return folder.Path() / "out.brelk"; }
  void File(const std::string& relative, const std::string& bytes) { WriteWholeFile(Res() / relative, bytes); }

  // Packs Res() into Out() with standard output captured into `progress`.
  bool PackIt(const fs::path& source) {
    ::testing::internal::CaptureStdout();
    const bool ok = ResourcePacker::Pack(Out(), source);
    progress = ::testing::internal::GetCapturedStdout();
    return ok;
  }
  bool PackIt() { return PackIt(Res()); }

  // Reads the written pack through the engine's reader.
  std::string Read(const std::string& packPath) {
    Zel::resourcesPath = Out();
    const std::vector<char> bytes = Resources::Load_ShaderBytes(packPath);
    return {bytes.begin(), bytes.end()};
  }

  void ExpectFailedWithoutPack() {
    EXPECT_FALSE(fs::exists(Out()));
    EXPECT_FALSE(log.Contains("Resources packed successfully! Yay!!"));
    EXPECT_EQ(progress.find("100%"), std::string::npos);
  }

  std::string progress;
};

TEST_F(PackBuilder, EmptyFolderGives31Bytes) {
  fs::create_directories(Res());
  ASSERT_TRUE(PackIt());
  EXPECT_EQ(ReadWholeFile(Out()), std::string(pack::headerText) + "X<" + LE(31, 8) + "<");
  EXPECT_TRUE(log.Contains("Friendly reminder to fix Z3D compression on absurdly large models taking forever."));
  EXPECT_TRUE(log.Contains("Packing 0 resources..\n"));
  EXPECT_TRUE(log.Contains("Resources packed successfully! Yay!!"));
  EXPECT_EQ(progress, "[" + std::string(50, '#') + "] 100%\n");
}

TEST_F(PackBuilder, WritesDirectoryBreadthFirstThenData) {
  File("a.png", "AAA");
  File("ui/b.txt", "BB");
  ASSERT_TRUE(PackIt());

  RawPack expected;
  const uint64_t a = expected.Record("a.png", true);
  const uint64_t ui = expected.Record("ui", false);
  expected.Marker();
  expected.Patch(ui, expected.Position());
  const uint64_t b = expected.Record("b.txt", true);
  expected.Marker();
  expected.EndDirectory();
  expected.Patch(a, expected.Block("AAA"));
  expected.Patch(b, expected.Block("BB"));
  EXPECT_EQ(ReadWholeFile(Out()), expected.bytes);
}

TEST_F(PackBuilder, RoundTripsNestedFoldersThroughTheReader) {
  const std::string binary("\0\x01\xff\r\n<", 6);
  File("z.bin", binary);
  File("empty.txt", "");
  File("ui/icons/a.png", "icon");
  File("ui/layout.txt", "x\r\ny");
  File("deep/er/est/f", "F");
  fs::create_directories(Res() / "ui" / "nothing");
  ASSERT_TRUE(PackIt());
  const std::string bytes = ReadWholeFile(Out());

  Zel::resourcesPath = Out();
  std::vector<ResourceEntry> files;
  Resources::ListFilesRecursive("", files);
  std::vector<std::string> names;
  for (const ResourceEntry& e : files)
    names.push_back(e.name);
  // Depth first in directory order; the entries of a folder sorted by name.
  EXPECT_THAT(names, ElementsAre("deep/er/est/f", "empty.txt", "ui/icons/a.png", "ui/layout.txt", "z.bin"));
  EXPECT_EQ(Read("z.bin"), binary);
  EXPECT_EQ(Read("empty.txt"), "");
  EXPECT_EQ(Resources::Load_Text("ui/layout.txt"), "x\ny");
  EXPECT_EQ(Read("deep/er/est/f"), "F");
  const ResourceLookup nothing = Resources::FindEntry("ui/nothing");
  EXPECT_TRUE(nothing.isFolder);
  EXPECT_TRUE(Resources::ListFolder("ui/nothing", false).empty());

  // A trailing separator packs exactly the same.
  for (const char* trailing : {"/", "\\"}) {
    SCOPED_TRACE(trailing);
    ASSERT_TRUE(PackIt(Res().string() + trailing));
    EXPECT_EQ(ReadWholeFile(Out()), bytes);
  }
}

TEST_F(PackBuilder, ChoosesConvertersByExactExtension) {
  EXPECT_EQ(ResourcePacker::FindConverter("shader"), 1);
  EXPECT_EQ(ResourcePacker::FindConverter("SHADER"), -1);
  EXPECT_EQ(ResourcePacker::FindConverter(""), -1); // empty slots match nothing
  EXPECT_EQ(ResourcePacker::FindConverter("txt"), -1);

  ResourcePacker::Converter& slot = ResourcePacker::converters.back();
  const ResourcePacker::Converter saved = slot;
  slot = {"gz", [](const std::string& source, BinaryWriter& writer) {
            const std::string out = "converted " + fs::path(source).filename().string();
            writer.Write(out.data(), out.size());
            return true;
          }};
  File("archive.tar.gz", "raw");
  File("gz", "raw");
  File("Upper.GZ", "raw");
  File("dot.", "raw");
  File("dot.gz.txt", "raw");
  const bool ok = PackIt();
  slot = saved;
  ASSERT_TRUE(ok);
  const std::pair<const char*, const char*> cases[] = {
      {"archive.tar.gz", "converted archive.tar.gz"}, // the extension is the last piece
      {"gz", "converted gz"},                         // no '.': the whole name
      {"Upper.GZ", "raw"},                            // case-sensitive
      {"dot.", "raw"},
      {"dot.gz.txt", "raw"},
  };
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Read(name), content);
  }
}

TEST_F(PackBuilder, GenericImageConverterFlipsRows) {
  // 1 x 2 RGBA: red on the first row, blue on the second.
  PixelBuffer source(1, 2, true);
  const uint8_t pixels[] = {255, 0, 0, 255, 0, 0, 255, 128};
  std::copy(std::begin(pixels), std::end(pixels), source.data);
  const std::vector<uint8_t> png = EncodePng(&source, true);
  WriteWholeFile(folder.Path() / "in.png", std::string(png.begin(), png.end()));

  std::stringstream out;
  BinaryWriter writer(out);
  ASSERT_TRUE(ResourcePacker::ConvertGenericImage((folder.Path() / "in.png").string(), writer));
  const std::string converted = out.str();
  const std::unique_ptr<PixelBuffer> decoded =
      DecodePng(std::span(reinterpret_cast<const uint8_t*>(converted.data()), converted.size()), "converted");
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->channels, 4);
  EXPECT_EQ(std::vector<uint8_t>(decoded->data, decoded->data + 8),
            (std::vector<uint8_t>{0, 0, 255, 128, 255, 0, 0, 255}));

  WriteWholeFile(folder.Path() / "bad.png", "not a png");
  ::testing::internal::CaptureStdout(); // the decoder reports there
  EXPECT_FALSE(ResourcePacker::ConvertGenericImage((folder.Path() / "bad.png").string(), writer));
  EXPECT_NE(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(PackBuilder, FormatsProgressLines) {
  EXPECT_EQ(ResourcePacker::FormatProgress(3, 1), "[" + std::string(17, '#') + std::string(33, ' ') + "] 33.3%\n");
  EXPECT_EQ(ResourcePacker::FormatProgress(3, 2), "[" + std::string(34, '#') + std::string(16, ' ') + "] 66.6%\n");
  EXPECT_EQ(ResourcePacker::FormatProgress(8, 1), "[" + std::string(7, '#') + std::string(43, ' ') + "] 12.5%\n");
  EXPECT_EQ(ResourcePacker::FormatProgress(2, 0), "[" + std::string(50, ' ') + "] 0%\n");
  EXPECT_EQ(ResourcePacker::FormatProgress(1, 1), "[" + std::string(50, '#') + "] 100%\n");
}

TEST_F(PackBuilder, PrintsProgressAboutFiftyTimes) {
  for (const auto& [files, lines] : {std::pair{7, 8}, std::pair{120, 61}}) {
    SCOPED_TRACE(files);
    fs::remove_all(Res());
    for (int i = 0; i < files; ++i)
      File("f" + std::to_string(1000 + i), "x");
    ASSERT_TRUE(PackIt());
    EXPECT_EQ(std::count(progress.begin(), progress.end(), '\n'), lines);
    EXPECT_TRUE(progress.ends_with("] 100%\n"));
    EXPECT_TRUE(log.Contains("Packing " + std::to_string(files) + " resources..\n"));
  }
}

TEST_F(PackBuilder, RefusesNamesTheReaderCouldNotReadBack) {
  const std::string cases[] = {
      std::string(51, 'n'),                   // record length 60 = '<'
      std::string(47, 'n') + ".png",          // the same length with an extension
      "back\\slash.txt",                      // '\' reads as a separator
      "folder" + std::string(45, 'f') + "/x", // a folder name of 51 bytes
  };
  for (const std::string& name : cases) {
    SCOPED_TRACE(name);
    fs::remove_all(Res());
    File("fine.txt", "ok");
    File(name, "data");
    log.Clear();
    EXPECT_FALSE(PackIt());
    EXPECT_TRUE(log.Contains("Can't pack '")) << log.Text();
    ExpectFailedWithoutPack();
  }
  // 50 and 52 bytes are fine.
  fs::remove_all(Res());
  File(std::string(50, 'a'), "50");
  File(std::string(52, 'b'), "52");
  ASSERT_TRUE(PackIt());
  EXPECT_EQ(Read(std::string(52, 'b')), "52");
}

TEST_F(PackBuilder, WriteFailureDeletesThePartialPack) {
  File("a.txt", std::string(100000, 'a'));
  log.Clear();
  EXPECT_FALSE(ResourcePacker::Pack(folder.Path() / "missing" / "out.brelk", Res()));
  EXPECT_TRUE(log.Contains("There was an issue writing to the file.  Please don't cry"));
  EXPECT_FALSE(log.Contains("Resources packed successfully! Yay!!"));

  // A file-size limit makes the data writes fail part way (as a full disk would).
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = 4096;
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  log.Clear();
  const bool ok = PackIt();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(log.Contains("There was an issue writing to the file.  Please don't cry")) << log.Text();
  ExpectFailedWithoutPack();
}

TEST_F(PackBuilder, PacksCompiledShaderContainers) {
  File("Shaders/.engine/sprite.shader", "#stage vert\n...");
  File("Shaders/ui/a.b.shader", "#stage vert\n...");
  File("Shaders/readme.txt", "notes");
  WriteWholeFile(folder.Path() / "VK shader cache" / ".engine" / "sprite.zelshader", "SPRITE CONTAINER");
  WriteWholeFile(folder.Path() / "VK shader cache" / "ui" / "a.b.zelshader", "AB CONTAINER");
  ASSERT_TRUE(PackIt()) << log.Text();
  EXPECT_EQ(ResourcePacker::shaderCacheFolder, (folder.Path() / "VK shader cache").string());
  EXPECT_EQ(ResourcePacker::packFolder, Res().string());
  EXPECT_EQ(Zel::dataFolder, folder.Path());
  EXPECT_EQ(Read("Shaders/.engine/sprite.shader"), "SPRITE CONTAINER");
  EXPECT_EQ(Read("Shaders/ui/a.b.shader"), "AB CONTAINER");
  EXPECT_EQ(Read("Shaders/readme.txt"), "notes");
}

TEST_F(PackBuilder, MissingShaderContainerEndsWithTheCompilerError) {
  File("Shaders/lit.shader", "#stage vert\n...");
  log.Clear();
  EXPECT_THROW(PackIt(), std::runtime_error);
  ::testing::internal::GetCapturedStdout();
  const std::string container = (folder.Path() / "VK shader cache" / "lit.zelshader").string();
  EXPECT_TRUE(log.Contains("Missing compiled shader '" + container + "' for '" +
                           (Res() / "Shaders/lit.shader").string() + "'."))
      << log.Text();
  EXPECT_TRUE(log.Contains("ShaderCompiler::CompileShaders() should not be run outside of editor mode!"));
  EXPECT_TRUE(fs::is_directory(folder.Path() / "VK shader cache")); // created for the compiler
  ExpectFailedWithoutPack();
}

TEST_F(PackBuilder, ShaderSourceOutsideShadersIsRefused) {
  File("lost.shader", "#stage vert\n...");
  log.Clear();
  EXPECT_FALSE(PackIt());
  EXPECT_TRUE(log.Contains("': a .shader file must lie below the packed folder's 'Shaders' folder.")) << log.Text();
  ExpectFailedWithoutPack();
}

TEST_F(PackBuilder, LeavesOutThePackItWritesInsideTheFolder) {
  File("a.txt", "AAA");
  const fs::path inside = Res() / "built.brelk";
  for (int run = 0; run < 2; ++run) { // the second run finds the first pack in the folder
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(ResourcePacker::Pack(inside, Res()));
    ::testing::internal::GetCapturedStdout();
  }
  fs::copy_file(inside, Out());
  EXPECT_EQ(Read("a.txt"), "AAA");
  EXPECT_TRUE(log.Contains("Packing 1 resources..\n"));
  EXPECT_FALSE(log.Contains("Packing 2 resources"));
}

TEST_F(PackBuilder, DoesNotFollowFolderLinks) {
  File("a.txt", "A");
  fs::create_directory_symlink(Res(), Res() / "loop");
  fs::create_symlink(Res() / "a.txt", Res() / "alias.txt");
  ASSERT_TRUE(PackIt());
  EXPECT_TRUE(log.Contains("Not following the folder link '"));
  Zel::resourcesPath = Out();
  EXPECT_TRUE(Resources::FindEntry("loop").isFolder);
  EXPECT_TRUE(Resources::ListFolder("loop", false).empty());
  EXPECT_EQ(Read("alias.txt"), "A"); // a file link is packed as the file
}

} // namespace
} // namespace zel::test
