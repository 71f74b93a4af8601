// The pack reader over hand-made packs: listings, lookups, the format's
// corner cases, and damaged packs, which must end with the message and an
// empty result (never a crash, a hang or a huge allocation).
#include "Engine/assets/pack/ResourcePack.h"
#include "Engine/assets/pack/Resources.h"
#include "tests/assets/pack/PackTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

namespace zel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> Names(const std::vector<ResourceEntry>& entries) {
  std::vector<std::string> names;
  for (const ResourceEntry& e : entries)
    names.push_back(e.name);
  return names;
}

using PackReader = PackFixture;

TEST_F(PackReader, ListsFoldersByPath) {
  UsePack(ExamplePack());
  EXPECT_THAT(Names(Resources::ListFolder("", false)), ElementsAre("a.png", "Shaders", "empty", "ui"));
  EXPECT_THAT(Names(Resources::ListFolder("ui", true)), ElementsAre("ui/b.txt", "ui/icons"));
  EXPECT_THAT(Names(Resources::ListFolder("ui/icons", true)), ElementsAre("ui/icons/c.png"));
  EXPECT_THAT(Names(Resources::ListFolder("ui\\icons", true)), ElementsAre("ui/icons/c.png"));
  EXPECT_THAT(Names(Resources::ListFolder("ui/", false)), ElementsAre("b.txt", "icons"));
  // Absent, case-different, leading separator, empty folder, a file: nothing.
  for (const char* path : {"UI/icons", "/", "/ui", "empty", "a.png", "nope", "ui//icons"}) {
    SCOPED_TRACE(path);
    EXPECT_THAT(Resources::ListFolder(path, true), IsEmpty());
  }
  EXPECT_EQ(log.Text(), "");
}

TEST_F(PackReader, FindsFilesAndFolders) {
  UsePack(ExamplePack());
  struct Case {
    const char* path;
    const char* data; // nullptr: not a file
    bool folder;
  };
  const Case cases[] = {
      {"a.png", "PNGDATA", false},      {"ui/icons/c.png", "C", false}, {"ui//b.txt", "a\r\nb\r", false},
      {"ui\\icons\\c.png", "C", false}, {"empty", nullptr, true},       {"ui", nullptr, true},
      {"ui/b.txt/", nullptr, false},    {"", nullptr, false},           {"/a.png", nullptr, false},
      {"a.png/x", nullptr, false},      {"UI/b.txt", nullptr, false},   {"ui/nope.txt", nullptr, false},
  };
  const std::string bytes = ReadWholeFile(PackPath());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const ResourceLookup found = Resources::FindEntry(c.path);
    EXPECT_EQ(found.isFolder, c.folder);
    if (c.data) {
      ASSERT_TRUE(found.Found());
      EXPECT_EQ(found.size, std::string(c.data).size());
      EXPECT_EQ(bytes.substr(found.offset + 4, found.size), c.data); // data starts 4 bytes after the offset
    } else if (c.folder) {
      EXPECT_EQ(found.offset, 0u);
      EXPECT_EQ(found.size, 0u);
    } else {
      EXPECT_EQ(found.offset, ResourceLookup::notFound);
      EXPECT_EQ(found.size, ResourceLookup::notFound);
    }
  }
  EXPECT_EQ(log.Text(), "");
}

TEST_F(PackReader, ListsFilesRecursivelyInDirectoryOrder) {
  UsePack(ExamplePack());
  std::vector<ResourceEntry> out{{"kept", true, 1}};
  Resources::ListFilesRecursive("", out);
  EXPECT_THAT(Names(out), ElementsAre("kept", "a.png", "Shaders/x.shader", "ui/b.txt", "ui/icons/c.png"));
  out.clear();
  Resources::ListFilesRecursive("ui", out);
  EXPECT_THAT(Names(out), ElementsAre("ui/b.txt", "ui/icons/c.png"));
  out.clear();
  Resources::ListFilesRecursive("empty", out);
  Resources::ListFilesRecursive("nope", out);
  EXPECT_THAT(out, IsEmpty());
}

TEST_F(PackReader, SplitsPaths) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Resources::SplitPath(""), V{});
  EXPECT_EQ(Resources::SplitPath("a/b.png"), (V{"a", "b.png"}));
  EXPECT_EQ(Resources::SplitPath("a\\b/"), (V{"a", "b"}));
  EXPECT_EQ(Resources::SplitPath("a//b"), (V{"a", "", "b"}));
  EXPECT_EQ(Resources::SplitPath("/a"), (V{"", "a"}));
}

TEST_F(PackReader, PackOfOnlyTheRootMarkerHoldsNothing) {
  RawPack p;
  p.Marker();
  p.EndDirectory();
  ASSERT_EQ(p.bytes.size(), 31u);
  UsePack(p.bytes);
  EXPECT_THAT(Resources::ListFolder("", true), IsEmpty());
  EXPECT_FALSE(Resources::FindEntry("a").Found());
  EXPECT_EQ(log.Text(), "");
}

// The format's own limit, kept by the reader: a record length with 0x3C as its
// low byte reads as the end of the list.
TEST_F(PackReader, NameOf51BytesEndsItsListEarly) {
  RawPack p;
  const uint64_t before = p.Record("before", true);
  const uint64_t long51 = p.Record(std::string(51, 'n'), true);
  const uint64_t after = p.Record("after", true);
  p.Marker();
  p.EndDirectory();
  for (uint64_t field : {before, long51, after})
    p.Patch(field, p.Block("x"));
  UsePack(p.bytes);
  EXPECT_THAT(Names(Resources::ListFolder("", false)), ElementsAre("before"));
  EXPECT_FALSE(Resources::FindEntry("after").Found());
}

TEST_F(PackReader, MissingPackIsReportedAndFindsNothing) {
  Zel::resourcesPath = folder.Path() / "absent.brelk";
  EXPECT_THAT(Resources::ListFolder("", false), IsEmpty());
  EXPECT_FALSE(Resources::FindEntry("a.png").Found());
  EXPECT_TRUE(log.Contains("Failed to read resources.brelk"));
}

// Damaged packs. Every case is read by listing, lookup and loading: all end
// empty, and the pack is reported as unreadable.
TEST_F(PackReader, DamagedPacksAreReportedNeverFollowed) {
  struct Case {
    const char* what;
    std::string bytes;
    bool listable = false; // the fault lies in a data block, which listings do not read
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, auto build, bool listable = false) {
    RawPack p;
    build(p);
    cases.push_back({what, p.bytes, listable});
  };
  cases.push_back({"shorter than the header", "BRELK, hello"});
  add("directoryEnd past the file", [](RawPack& p) {
    p.Marker();
    p.Patch(pack::directoryEndOffset, 1000);
  });
  add("directoryEnd leaves no room for a list", [](RawPack& p) { p.EndDirectory(); });
  add("record longer than 1000 bytes", [](RawPack& p) {
    p.Raw(LE(1001, 4) + std::string(1001, 'a'));
    p.Marker();
    p.EndDirectory();
  });
  add("record length below 9", [](RawPack& p) {
    p.Raw(LE(5, 4) + "abcde");
    p.Marker();
    p.EndDirectory();
  });
  add("record runs past the directory", [](RawPack& p) {
    p.Record("a", true);
    p.Patch(pack::directoryEndOffset, p.Position() - 3);
  });
  add("list without its marker", [](RawPack& p) {
    const uint64_t a = p.Record("a", true);
    p.EndDirectory();
    p.Patch(a, p.Block("x"));
  });
  add("folder list outside the directory", [](RawPack& p) {
    p.Record("a", false, 5000);
    p.Marker();
    p.EndDirectory();
  });
  add("folder pointing at its own list", [](RawPack& p) {
    p.Record("a", false, pack::directoryStart);
    p.Marker();
    p.EndDirectory();
  });
  add("folder pointing at an ancestor's list", [](RawPack& p) {
    const uint64_t a = p.Record("a", false);
    p.Marker();
    p.Patch(a, p.Position());
    p.Record("b", false, pack::directoryStart);
    p.Marker();
    p.EndDirectory();
  });
  add("two folders sharing one list", [](RawPack& p) {
    const uint64_t a = p.Record("a", false);
    const uint64_t b = p.Record("b", false);
    p.Marker();
    p.Patch(a, p.Position());
    p.Patch(b, p.Position());
    p.Record("c", false);
    p.Marker();
    p.EndDirectory();
  });
  add(
      "file size past the end of the file",
      [](RawPack& p) {
        const uint64_t a = p.Record("a", true);
        p.Marker();
        p.EndDirectory();
        p.Patch(a, p.Position());
        p.Raw(LE(0xFFFFFFF0u, 4) + "abc");
      },
      true);
  add("file data inside the directory", [](RawPack& p) {
    p.Record("a", true, pack::directoryStart);
    p.Marker();
    p.EndDirectory();
  });

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UsePack(c.bytes);
    log.Clear();
    std::vector<ResourceEntry> all;
    Resources::ListFilesRecursive("", all);
    EXPECT_EQ(all.size(), c.listable ? 1u : 0u);
    EXPECT_TRUE(Resources::Load_Bytes("a").empty());
    EXPECT_TRUE(Resources::Load_Text("a/b/c").empty());
    EXPECT_TRUE(log.Contains("Failed to read resources.brelk")) << log.Text();
  }
}

// Random byte changes and truncations of a valid pack: whatever the reader
// makes of them, it ends without a crash or hang, and never reports data past
// the end of the file.
TEST_F(PackReader, RandomlyDamagedPacksStayInBounds) {
  const std::string original = ExamplePack();
  std::mt19937 random(20261214);
  for (int round = 0; round < 300; ++round) {
    std::string bytes = original;
    const int changes = 1 + int(random() % 4);
    for (int i = 0; i < changes; ++i)
      bytes[random() % bytes.size()] = char(random());
    if (random() % 5 == 0) bytes.resize(random() % bytes.size());
    UsePack(bytes);
    std::vector<ResourceEntry> all;
    Resources::ListFilesRecursive("", all);
    for (const char* path : {"a.png", "ui/icons/c.png", "ui/b.txt", "Shaders/x.shader"}) {
      const ResourceLookup found = Resources::FindEntry(path);
      if (found.Found() && !found.isFolder) {
        ASSERT_LE(found.offset + 4 + found.size, bytes.size()) << round;
      }
      ASSERT_LE(Resources::Load_ShaderBytes(path).size(), bytes.size()) << round;
    }
    Dialogs().errorBoxes.clear();
    log.Clear();
  }
}

} // namespace
} // namespace zel::test
