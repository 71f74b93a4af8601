// Container parsing and writing, stage names, shader names and the stage table.
#include "Engine/vulkan/shader/ShaderContainer.h"
#include "Engine/vulkan/shader/ShaderLibrary.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zel {
namespace {

// Little-endian byte builder for hand-made containers.
struct Bytes {
  std::vector<char> data;
  Bytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& Text(const std::string& s, bool terminate = true) {
    data.insert(data.end(), s.begin(), s.end());
    if (terminate) data.push_back('\0');
    return *this;
  }
  Bytes& Raw(size_t n, char fill = 0) {
    data.insert(data.end(), n, fill);
    return *this;
  }
  std::string_view View() const { return {data.data(), data.size()}; }
};

std::vector<char> SpirvFixture(const std::string& name) {
  std::ifstream in(std::string(ZEL_SHADER_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint32_t> Words(const std::vector<char>& bytes) {
  std::vector<uint32_t> words(bytes.size() / 4);
  std::memcpy(words.data(), bytes.data(), words.size() * 4);
  return words;
}

TEST(ShaderContainer, StageNamesFollowTheTable) {
  struct Case {
    const char* name;
    ShaderStage stage;
    bool text;
  };
  const Case cases[] = {
      {"vert", ShaderStage::Vertex, false},          {"frag", ShaderStage::Fragment, false},
      {"frag_fwd_light", ShaderStage::Fragment, false}, {"frag_fwd_ambient", ShaderStage::Fragment, false},
      {"comp", ShaderStage::Compute, false},         {"vert_gl", ShaderStage::Vertex, true},
      {"frag_gl", ShaderStage::Fragment, true},      {"frag_fwd_ambient_gl", ShaderStage::Fragment, true},
      {"frag_fwd_light_gl", ShaderStage::Fragment, true}, {"comp_gl", ShaderStage::Compute, true},
      {"Vert", ShaderStage::Other, false},           {"geom", ShaderStage::Other, false},
      {"", ShaderStage::Other, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShaderStageFromName(c.name), c.stage);
    EXPECT_EQ(IsTextShaderStage(c.name), c.text);
  }
}

TEST(ShaderContainer, WrittenContainersReadBack) {
  std::vector<ShaderStageSource> stages(3);
  stages[0] = {.name = "vert", .stage = ShaderStage::Vertex, .isText = false, .words = {0x07230203, 1, 2}, .text = {}};
  stages[1] = {.name = "vert_gl", .stage = ShaderStage::Vertex, .isText = true, .words = {}, .text = "void main(){}"};
  stages[2] = {.name = "custom", .stage = ShaderStage::Other, .isText = false, .words = {42}, .text = {}};
  const std::vector<char> bytes = WriteShaderFile(stages);
  ASSERT_FALSE(bytes.empty());
  const std::vector<ShaderStageSource> back = ReadShaderFile(bytes);
  ASSERT_EQ(back.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back[i].name, stages[i].name);
    EXPECT_EQ(back[i].stage, stages[i].stage);
    EXPECT_EQ(back[i].isText, stages[i].isText);
    EXPECT_EQ(back[i].words, stages[i].words);
    EXPECT_EQ(back[i].text, stages[i].text);
  }
  // An empty stage would put its length field at the end of the file, which
  // the reader refuses: the writer refuses it first.
  stages[2].words.clear();
  EXPECT_TRUE(WriteShaderFile(stages).empty());
  // A container of no stages would be its four count bytes alone, which the
  // reader refuses: the writer refuses it too.
  EXPECT_TRUE(WriteShaderFile({}).empty());
}

TEST(ShaderContainer, BoundsCases) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool ok;
  };
  std::vector<Case> cases;
  cases.push_back({"empty file", Bytes{}, false});
  cases.push_back({"four bytes", Bytes{}.U32(0), false});
  cases.push_back({"no entries, five bytes", Bytes{}.U32(0).Raw(1), true});
  cases.push_back({"exactly the offset table", Bytes{}.U32(1).U32(8), false});
  cases.push_back({"huge entry count", Bytes{}.U32(0xFFFFFFFF).Raw(16), false});
  cases.push_back({"name runs to the end", Bytes{}.U32(1).U32(8).Text("vert", false), false});
  cases.push_back({"offset past the end", Bytes{}.U32(1).U32(1000).Raw(8), false});
  cases.push_back({"length field ends at the end", Bytes{}.U32(1).U32(8).Text("x").U32(0), false});
  cases.push_back({"code past the end", Bytes{}.U32(1).U32(8).Text("x").U32(9).Raw(8), false});
  cases.push_back({"code ends at the end", Bytes{}.U32(1).U32(8).Text("x").U32(8).Raw(8), true});
  cases.push_back({"length near 2^32", Bytes{}.U32(1).U32(8).Text("x").U32(0xFFFFFFFC).Raw(8), false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TryReadShaderFile(c.bytes.View()).has_value(), c.ok);
    if (!c.ok) {
      test::LogCapture log;
      try {
        ReadShaderFile(c.bytes.data);
        ADD_FAILURE() << "no fatal error";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Shader file read error");
      }
    }
  }
}

TEST(ShaderContainer, EntriesAreReadFromTheirOwnOffsets) {
  // Entries in reverse file order, two of them sharing their bytes, and a
  // SPIR-V entry of six bytes that keeps its one whole word.
  Bytes b;
  b.U32(3).U32(29).U32(16).U32(16);  // header: 16 bytes
  b.Text("frag").U32(4).U32(0xABCD); // 16..28
  b.Text("odd").U32(6).Raw(6, 2);    // 29..42
  b.Raw(1);
  const auto entries = TryReadShaderFile(b.View());
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_EQ((*entries)[0].name, "odd");
  EXPECT_EQ((*entries)[0].stage, ShaderStage::Other);
  EXPECT_EQ((*entries)[0].words, std::vector<uint32_t>{0x02020202});
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ((*entries)[i].name, "frag");
    EXPECT_EQ((*entries)[i].words, std::vector<uint32_t>{0xABCD});
  }
}

TEST(ShaderContainer, ShaderNamesFromPackPaths) {
  EXPECT_EQ(ShaderNameFromPath("Shaders/.engine/sprite.shader"), ".engine/sprite");
  EXPECT_EQ(ShaderNameFromPath("Shaders/ui/button.shader"), "ui/button");
  EXPECT_EQ(ShaderNameFromPath("Shaders/a.b.shader"), "a.b");
  EXPECT_EQ(ShaderNameFromPath("Shaders\\ui\\button.shader"), "ui\\button");
  EXPECT_EQ(ShaderNameFromPath("Shaders/readme"), "readme");
  EXPECT_EQ(ShaderNameFromPath("x.shader"), "");
}

class ShaderTable : public ::testing::Test {
protected:
  void SetUp() override { ClearShaderModules([](VkShaderModule) {}); }
  void TearDown() override { ClearShaderModules([](VkShaderModule) {}); }

  // Fake modules: distinct non-null handles, destroyed ones recorded.
  uintptr_t next = 0x1000;
  std::vector<VkShaderModule> destroyed;
  CreateModuleFunction create = [this](const std::vector<uint32_t>&) {
    return reinterpret_cast<VkShaderModule>(next += 8);
  };
  DestroyModuleFunction destroy = [this](VkShaderModule m) { destroyed.push_back(m); };

  static std::vector<char> Container(const std::vector<std::pair<std::string, std::string>>& stages) {
    std::vector<ShaderStageSource> list;
    for (const auto& [name, fixture] : stages) {
      ShaderStageSource s{.name = name, .stage = ShaderStageFromName(name), .isText = IsTextShaderStage(name),
                          .words = {}, .text = {}};
      if (s.isText) s.text = "text of " + name;
      else s.words = Words(SpirvFixture(fixture));
      list.push_back(std::move(s));
    }
    return WriteShaderFile(list);
  }
  static std::string_view View(const std::vector<char>& v) { return {v.data(), v.size()}; }
};

TEST_F(ShaderTable, StoresSpirvStagesUnderTheirKeysAndSkipsText) {
  const auto bytes = Container(
      {{"vert", "push.vert.spv"}, {"vert_gl", ""}, {"frag", "far.frag.spv"}, {"frag_gl", ""}});
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(AddShaderContainer("Shaders/ui/button.shader", View(bytes), create, destroy), 2);
  EXPECT_EQ(loadedShaderModules.size(), 2u);
  ShaderModule* vert = FindShaderModule("ui/button\\vert");
  ShaderModule* frag = FindShaderModule("ui/button\\frag");
  ASSERT_NE(vert, nullptr);
  ASSERT_NE(frag, nullptr);
  EXPECT_EQ(vert->reflection.transform, 0);
  EXPECT_TRUE(vert->reflection.pushConstants.at(0).vertexStage);
  EXPECT_FALSE(frag->reflection.buffers.empty());
}

TEST_F(ShaderTable, BackslashesInPackPathsBecomeSlashes) {
  const auto bytes = Container({{"vert", "push.vert.spv"}});
  AddShaderContainer("Shaders\\.engine\\sprite.shader", View(bytes), create, destroy);
  EXPECT_NE(FindShaderModule(".engine/sprite\\vert"), nullptr);
}

TEST_F(ShaderTable, FirstContainerWinsPerStage) {
  const auto first = Container({{"vert", "push.vert.spv"}});
  const auto second = Container({{"vert", "push.vert.spv"}, {"frag", "far.frag.spv"}});
  EXPECT_EQ(AddShaderContainer("Shaders/a.shader", View(first), create, destroy), 1);
  const VkShaderModule kept = FindShaderModule("a\\vert")->module;
  EXPECT_EQ(AddShaderContainer("Shaders/a.shader", View(second), create, destroy), 1);
  EXPECT_EQ(FindShaderModule("a\\vert")->module, kept);
  EXPECT_NE(FindShaderModule("a\\frag"), nullptr);
  ASSERT_EQ(destroyed.size(), 1u); // the refused duplicate is not leaked
  EXPECT_NE(destroyed[0], kept);
}

TEST_F(ShaderTable, CorruptInputIsReportedAndSkipped) {
  test::BecomeMainThread();
  test::LogCapture log;
  const Bytes corrupt = Bytes{}.U32(1).U32(8);
  EXPECT_EQ(AddShaderContainer("Shaders/bad.shader", corrupt.View(), create, destroy), 0);
  EXPECT_TRUE(log.Contains("Shader file read error: 'Shaders/bad.shader'"));

  std::vector<ShaderStageSource> notSpirv(1);
  notSpirv[0] = {.name = "vert", .stage = ShaderStage::Vertex, .isText = false, .words = {1, 2, 3, 4, 5, 6}, .text = {}};
  const auto bytes = WriteShaderFile(notSpirv);
  EXPECT_EQ(AddShaderContainer("Shaders/garbage.shader", View(bytes), create, destroy), 0);
  EXPECT_TRUE(log.Contains("Invalid SPIR-V in shader stage 'vert' of 'Shaders/garbage.shader'"));
  EXPECT_TRUE(loadedShaderModules.empty());
}

// Damaged stages must not reach reflection, which trusts its input: an id
// bound below the ids in use crashed it, a huge one made it allocate
// gigabytes. The whole container is skipped, its sound stages included.
TEST_F(ShaderTable, DamagedSpirvSkipsTheWholeContainer) {
  test::BecomeMainThread();
  const std::vector<uint32_t> good = Words(SpirvFixture("push.vert.spv"));
  ASSERT_GT(good.size(), 20u);
  struct Case {
    const char* what;
    std::vector<uint32_t> words;
  };
  std::vector<Case> cases;
  auto damaged = [&](const char* what, auto&& change) {
    std::vector<uint32_t> words = good;
    change(words);
    cases.push_back({what, std::move(words)});
  };
  damaged("id bound below the ids used", [](std::vector<uint32_t>& w) { w[3] = 2; });
  damaged("id bound of 2^32 - 1", [](std::vector<uint32_t>& w) { w[3] = 0xFFFFFFFFu; });
  damaged("wrong magic number", [](std::vector<uint32_t>& w) { w[0] = 0x12345678u; });
  damaged("header only", [](std::vector<uint32_t>& w) { w.resize(5); });
  damaged("last instruction cut", [](std::vector<uint32_t>& w) { w.pop_back(); });
  damaged("instruction of word count 0", [](std::vector<uint32_t>& w) { w[5] = 0; });
  damaged("instruction running past the end", [](std::vector<uint32_t>& w) { w[w.size() - 1] = 0xFFFF0038u; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::LogCapture log;
    std::vector<ShaderStageSource> stages(2);
    stages[0] = {.name = "frag", .stage = ShaderStage::Fragment, .isText = false,
                 .words = Words(SpirvFixture("far.frag.spv")), .text = {}};
    stages[1] = {.name = "vert", .stage = ShaderStage::Vertex, .isText = false, .words = c.words, .text = {}};
    const auto bytes = WriteShaderFile(stages);
    EXPECT_EQ(AddShaderContainer("Shaders/damaged.shader", View(bytes), create, destroy), 0);
    EXPECT_TRUE(log.Contains("Invalid SPIR-V in shader stage 'vert' of 'Shaders/damaged.shader': "));
    EXPECT_TRUE(log.Contains("; the shader is not loaded"));
    EXPECT_TRUE(loadedShaderModules.empty());
  }
}

TEST_F(ShaderTable, FailedModuleCreationStillStoresTheReflection) {
  const auto bytes = Container({{"vert", "push.vert.spv"}});
  AddShaderContainer("Shaders/a.shader", View(bytes), [](const std::vector<uint32_t>&) { return VkShaderModule{}; },
                     destroy);
  ShaderModule* vert = FindShaderModule("a\\vert");
  ASSERT_NE(vert, nullptr);
  EXPECT_EQ(vert->module, VK_NULL_HANDLE);
  EXPECT_EQ(vert->reflection.transform, 0);
}

} // namespace
} // namespace zel
