// The sample's shaders as the build compiled them into the resource pack:
// "LightData" is declared exactly as the chunk's light buffer is laid out
// (16900 bytes, the last float at 16896), and the push constants the sample
// sets are there with the sizes it writes.
#include "Engine/vulkan/shader/ShaderContainer.h"
#include "Engine/vulkan/shader/ShaderReflection.h"
#include "samples/tiles/Chunk.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

// Stage name -> reflection of one compiled shader of the pack's cache.
std::map<std::string, zel::ShaderReflection> Reflect(const std::string& shader) {
  const std::string path = std::string(ZEL_SAMPLE_SHADER_CACHE) + "/" + shader + ".zelshader";
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "the build did not write " << path;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::map<std::string, zel::ShaderReflection> out;
  const auto parsed = zel::TryReadShaderFile(bytes);
  EXPECT_TRUE(parsed.has_value()) << path;
  if (!parsed) return out;
  for (const zel::ShaderStageSource& s : *parsed) {
    if (s.isText) continue;
    zel::test::LogCapture log;
    out[s.name] = zel::ReflectShader(s.words, "Shaders/" + shader + ".shader", s.stage == zel::ShaderStage::Vertex);
  }
  return out;
}

const zel::ShaderReflection::Buffer* FindBlock(const zel::ShaderReflection& r, const std::string& name) {
  for (const auto& b : r.buffers)
    if (b.name == name) return &b;
  return nullptr;
}

TEST(TileShaders, LightDataMatchesTheChunksLightBuffer) {
  for (const auto& [shader, stage] : {std::pair{"chunk", "vert"}, {"prop", "frag"}}) {
    SCOPED_TRACE(shader);
    const auto stages = Reflect(shader);
    ASSERT_TRUE(stages.contains(stage));
    const auto* block = FindBlock(stages.at(stage), "LightData");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->size, jex::lightGridBytes);
    EXPECT_FALSE(block->storage);
  }
}

TEST(TileShaders, PushConstantsHaveTheWrittenSizes) {
  struct Case {
    const char* shader;
    std::map<std::string, int> members;
  };
  const Case cases[] = {
      {"chunk", {{"playerDepth", 4}, {"cameraAngle", 4}}},
      {"tileHighlight",
       {{"color", 16}, {"texResX", 4}, {"texResY", 4}, {"frameWidth", 4}, {"frameHeight", 4}, {"frameX", 4}}},
      {"tileHighlight_fade", {{"color", 16}, {"cameraAngle", 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shader);
    std::map<std::string, int> found;
    for (const auto& [name, r] : Reflect(c.shader))
      for (const auto& p : r.pushConstants)
        found[p.name] = p.size;
    EXPECT_EQ(found, c.members);
  }
}

} // namespace
