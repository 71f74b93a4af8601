// Reflection of small GLSL fixtures compiled at build time.
#include "Engine/vulkan/shader/ShaderReflection.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zel {
namespace {

std::vector<uint32_t> Fixture(const std::string& name) {
  std::ifstream in(std::string(ZEL_SHADER_FIXTURES) + "/" + name + ".spv", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint32_t> words(bytes.size() / 4);
  std::memcpy(words.data(), bytes.data(), words.size() * 4);
  return words;
}

constexpr uint32_t decorationBinding = 33, decorationSet = 34;

// Rewrites every decoration of that kind: to `value`, or to no-ops (as a
// compiler that leaves it out would) when value is negative.
std::vector<uint32_t> WithDecoration(std::vector<uint32_t> words, uint32_t decoration, int64_t value) {
  constexpr uint32_t opDecorate = 71;
  for (size_t i = 5; i < words.size();) {
    const uint32_t count = words[i] >> 16;
    if (count == 0) break;
    if ((words[i] & 0xFFFF) == opDecorate && count >= 4 && words[i + 2] == decoration) {
      if (value >= 0) words[i + 3] = static_cast<uint32_t>(value);
      else
        for (uint32_t k = 0; k < count; ++k) words[i + k] = (1u << 16); // OpNop
    }
    i += count;
  }
  return words;
}

const ShaderReflection::Buffer* Named(const std::vector<ShaderReflection::Buffer>& list, const std::string& name) {
  for (const auto& b : list)
    if (b.name == name) return &b;
  return nullptr;
}

TEST(ShaderReflection, ListsBlocksSamplersAndUsedPushConstants) {
  const ShaderReflection r = ReflectShader(Fixture("reserved.frag"), "Shaders/reserved.shader", false);

  ASSERT_EQ(r.buffers.size(), 3u);
  EXPECT_EQ(r.buffers[0].name, "Particles"); // storage blocks come first
  EXPECT_TRUE(r.buffers[0].storage);
  EXPECT_EQ(r.buffers[0].set, 2);
  EXPECT_EQ(r.buffers[0].binding, 3u);

  const auto* pair = Named(r.buffers, "PairBlock");
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->size, 4); // only one of its two floats is read
  EXPECT_FALSE(pair->storage);
  const auto* lookAlike = Named(r.buffers, "zel_misc"); // case differs: an ordinary block
  ASSERT_NE(lookAlike, nullptr);
  EXPECT_FALSE(lookAlike->dynamic);

  ASSERT_EQ(r.reservedBuffers.size(), 2u);
  ASSERT_NE(r.camera, reflectionAbsent);
  ASSERT_NE(r.misc, reflectionAbsent);
  EXPECT_EQ(r.reservedBuffers[r.camera].name, "ZEL_CAMERA");
  EXPECT_TRUE(r.reservedBuffers[r.camera].dynamic);
  EXPECT_EQ(r.reservedBuffers[r.camera].size, 16); // only the colour is read
  EXPECT_EQ(r.reservedBuffers[r.misc].name, "ZEL_MISC");
  EXPECT_FALSE(r.reservedBuffers[r.misc].dynamic);
  EXPECT_EQ(r.transform, reflectionAbsent);
  EXPECT_EQ(r.lighting, reflectionAbsent);
  EXPECT_EQ(r.blit, reflectionAbsent);
  EXPECT_EQ(r.blitSampler, reflectionAbsent);

  ASSERT_EQ(r.samplers.size(), 1u);
  EXPECT_EQ(r.samplers[0].name, "mainTex");
  EXPECT_EQ(r.samplers[0].set, 2);
  EXPECT_EQ(r.samplers[0].binding, 0u);

  ASSERT_EQ(r.pushConstants.size(), 1u);
  EXPECT_EQ(r.pushConstants[0].name, "strength");
  EXPECT_EQ(r.pushConstants[0].offset, 20);
  EXPECT_EQ(r.pushConstants[0].size, 4);
  EXPECT_FALSE(r.pushConstants[0].vertexStage);
  EXPECT_EQ(r.pushConstantSize, 24);
}

TEST(ShaderReflection, VertexPushConstantsAndTransform) {
  const ShaderReflection r = ReflectShader(Fixture("push.vert"), "Shaders/push.shader", true);
  EXPECT_EQ(r.transform, 0);
  EXPECT_EQ(r.reservedBuffers.at(0).size, 64);
  ASSERT_EQ(r.pushConstants.size(), 2u);
  for (const auto& p : r.pushConstants) EXPECT_TRUE(p.vertexStage);
  EXPECT_EQ(r.pushConstantSize, 28); // scale ends at 24 + 4; the unread tint is not listed
}

TEST(ShaderReflection, LimitsAndMissingDecorations) {
  const ShaderReflection far = ReflectShader(WithDecoration(Fixture("far.frag"), decorationSet, 127), "x", false);
  ASSERT_EQ(far.buffers.size(), 1u);
  EXPECT_EQ(far.buffers[0].set, 127);
  EXPECT_EQ(far.buffers[0].binding, 127u);

  const auto bareWords = WithDecoration(WithDecoration(Fixture("far.frag"), decorationSet, -1), decorationBinding, -1);
  const ShaderReflection bare = ReflectShader(bareWords, "x", false);
  ASSERT_EQ(bare.buffers.size(), 1u);
  EXPECT_EQ(bare.buffers[0].set, 0);
  EXPECT_EQ(bare.buffers[0].binding, 0u);

  const ShaderReflection blitOnly = ReflectShader(Fixture("blit_nosampler.frag"), "x", false);
  EXPECT_EQ(blitOnly.blit, 0);
}

TEST(ShaderReflection, BrokenPlacementRulesAreFatal) {
  struct Case {
    std::vector<uint32_t> words;
    const char* message;
  };
  const Case cases[] = {
      {WithDecoration(Fixture("far.frag"), decorationSet, 128), "Shader uniform set number must be between 0-127"},
      {Fixture("binding128.frag"), "Shader uniform binding number must be between 0-127"},
      {Fixture("transform_misplaced.vert"), "Shaders/t.shader: ZEL_TRANSFORM buffer MUST have set = 0, binding = 0"},
      {Fixture("blit_split.frag"), "Shaders/t.shader: ZEL_BLIT buffer MUST have same set as ZEL_BLIT_SAMPLER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    test::LogCapture log;
    try {
      ReflectShader(c.words, "Shaders/t.shader", false);
      ADD_FAILURE() << "no fatal error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(ShaderReflection, MalformedSpirvThrows) {
  EXPECT_THROW(ReflectShader({1, 2, 3, 4, 5, 6}, "x", false), std::runtime_error);
  EXPECT_THROW(ReflectShader({}, "x", false), std::runtime_error);
}

TEST(ShaderReflection, ReservedNamesMatchExactly) {
  for (const char* name : reservedBufferNames) EXPECT_TRUE(IsReservedBufferName(name));
  EXPECT_FALSE(IsReservedBufferName("zel_misc"));
  EXPECT_FALSE(IsReservedBufferName("ZEL_BLIT_SAMPLER"));
  EXPECT_FALSE(IsReservedBufferName(""));
}

} // namespace
} // namespace zel
