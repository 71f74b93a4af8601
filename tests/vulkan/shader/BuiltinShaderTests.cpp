// The build check of the built-in shaders: every container the build compiled
// from resources/Shaders parses, reflects without a fatal error, has "vert" and
// "frag", keeps its push constants within 128 bytes, follows the engine's
// placement rules and exposes every name the engine sets on it.
#include "Engine/vulkan/shader/ShaderContainer.h"
#include "Engine/vulkan/shader/ShaderReflection.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <spirv_cross.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace zel {
namespace {

struct Expectation {
  const char* shader;
  std::vector<std::string> samplers;
  std::vector<std::string> pushConstants;
  std::vector<std::string> buffers;
  std::vector<const char*> reserved;                                  // beyond ZEL_TRANSFORM and ZEL_CAMERA
  std::vector<std::pair<uint32_t, spirv_cross::SPIRType::BaseType>> inputs; // vertex inputs by location
  std::vector<uint32_t> inputSizes;                                   // vector sizes of those inputs
};

void PrintTo(const Expectation& e, std::ostream* out) { *out << e.shader; }

using Base = spirv_cross::SPIRType::BaseType;
const std::vector<std::pair<uint32_t, Base>> defaultInputs = {{0, Base::Float}, {1, Base::Float}, {2, Base::Float}};

// What the engine sets on each built-in pipeline's shader folder.
const std::vector<Expectation>& Expectations() {
  static const std::vector<Expectation> list = {
      {".engine/sprite", {"mainTex"}, {}, {}, {}, {}, {}},
      {".engine/color_sprite", {}, {"color"}, {}, {}, {}, {}},
      {".engine/defaultBlit", {"ZEL_BLIT_SAMPLER"}, {}, {}, {"ZEL_BLIT"}, {}, {}},
      {".engine/lit", {"mainTex"}, {}, {}, {"ZEL_LIGHTING"}, {}, {}},
      {".engine/error", {}, {}, {}, {}, {}, {}},
      {".engine/UI_Button", {}, {"color", "edgeThickness", "hover", "posOffset"}, {"ButtonUBO"}, {}, {}, {}},
      {".engine/unlit color", {}, {"color"}, {}, {}, {}, {}},
      {".engine/debugLine", {}, {}, {}, {}, {{0, Base::Float}, {1, Base::Float}}, {3, 4}},
      {".engine/debugLine_instanced", {}, {}, {"instance_colors"}, {}, {{0, Base::Float}}, {3}},
      {".engine/font", {"mainTex"}, {}, {}, {},
       {{0, Base::Float}, {1, Base::Float}, {2, Base::Int}, {3, Base::Float}}, {3, 2, 1, 4}},
      {".engine/missing shader", {}, {}, {}, {"ZEL_MISC"}, {}, {}},
      {".engine/pixel outline", {"mainTex"}, {"color", "texDimensions", "thickness"}, {}, {}, {}, {}},
  };
  return list;
}

// Declared sizes of the blocks whose CPU layout is fixed elsewhere.
const std::map<std::string, size_t> declaredSizes = {
    {"ZEL_TRANSFORM", 64}, {"ZEL_CAMERA", 144}, {"ZEL_MISC", 16},
    {"ZEL_LIGHTING", 4112}, {"ZEL_BLIT", 24}, {"ButtonUBO", 144},
};

struct Stage {
  std::vector<uint32_t> words;
  ShaderReflection reflection;
};

class BuiltinShader : public ::testing::TestWithParam<Expectation> {
protected:
  void SetUp() override {
    const std::string path = std::string(ZEL_BUILTIN_SHADER_CACHE) + "/" + GetParam().shader + ".zelshader";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "the build did not write " << path;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto parsed = TryReadShaderFile(bytes);
    ASSERT_TRUE(parsed.has_value()) << path << " does not parse";
    const std::string packPath = std::string("Shaders/") + GetParam().shader + ".shader";
    for (const ShaderStageSource& s : *parsed) {
      if (s.isText) continue;
      test::LogCapture log; // a fatal error would land here and fail the test through its exception
      stages[s.name] = {s.words, ReflectShader(s.words, packPath, s.stage == ShaderStage::Vertex)};
    }
    ASSERT_TRUE(stages.contains("vert")) << path;
    ASSERT_TRUE(stages.contains("frag")) << path;
  }

  std::map<std::string, Stage> stages;
  const Stage& Vert() { return stages.at("vert"); }
  const Stage& Frag() { return stages.at("frag"); }
};

TEST_P(BuiltinShader, ParsesReflectsAndKeepsPushConstantsWithinTheLimit) {
  // The pipeline's range is the sum of the two stages' extents (lavapipe allows 128 bytes).
  EXPECT_LE(Vert().reflection.pushConstantSize + Frag().reflection.pushConstantSize, 128);
}

TEST_P(BuiltinShader, ExposesEveryNameTheEngineSets) {
  const Expectation& e = GetParam();
  std::set<std::string> samplers, pushConstants, buffers, reserved;
  for (const Stage* s : {&Vert(), &Frag()}) {
    for (const auto& x : s->reflection.samplers) samplers.insert(x.name);
    for (const auto& x : s->reflection.pushConstants) pushConstants.insert(x.name);
    for (const auto& x : s->reflection.buffers) buffers.insert(x.name);
    for (const auto& x : s->reflection.reservedBuffers) reserved.insert(x.name);
  }
  for (const auto& name : e.samplers) EXPECT_TRUE(samplers.contains(name)) << "sampler " << name;
  for (const auto& name : e.pushConstants) EXPECT_TRUE(pushConstants.contains(name)) << "push constant " << name;
  for (const auto& name : e.buffers) EXPECT_TRUE(buffers.contains(name)) << "uniform block " << name;
  for (const char* name : e.reserved) EXPECT_TRUE(reserved.contains(name)) << name;
  // Every renderer binds a transform and a camera.
  EXPECT_NE(Vert().reflection.transform, reflectionAbsent);
  EXPECT_NE(Vert().reflection.camera, reflectionAbsent);
}

TEST_P(BuiltinShader, FollowsThePlacementRules) {
  // Collect which blocks and samplers each set holds over both stages.
  std::map<uint32_t, std::set<std::string>> sets;
  std::map<uint32_t, bool> onlyReserved;
  for (const Stage* s : {&Vert(), &Frag()}) {
    for (const auto& b : s->reflection.buffers) {
      sets[b.set].insert(b.name);
      onlyReserved[b.set] = false;
    }
    for (const auto& b : s->reflection.reservedBuffers) {
      sets[b.set].insert(b.name);
      onlyReserved.try_emplace(b.set, true);
    }
    for (const auto& x : s->reflection.samplers) {
      sets[x.set].insert(x.name);
      if (x.name != blitSamplerName) onlyReserved[x.set] = false;
    }
  }
  for (const Stage* s : {&Vert(), &Frag()}) {
    for (const auto& b : s->reflection.reservedBuffers) {
      SCOPED_TRACE(b.name);
      if (b.name == "ZEL_TRANSFORM") {
        EXPECT_EQ(sets[0], std::set<std::string>{"ZEL_TRANSFORM"});
      }
      if (b.name == "ZEL_CAMERA") {
        EXPECT_NE(b.set, 0);
      }
      if (b.name == "ZEL_MISC") {
        EXPECT_TRUE(onlyReserved[b.set]);
      }
      if (b.name == "ZEL_LIGHTING") {
        EXPECT_EQ(sets[b.set], std::set<std::string>{"ZEL_LIGHTING"});
      }
      if (b.name == "ZEL_BLIT") {
        EXPECT_EQ(b.binding, 0u);
        const auto& samplers = s->reflection.samplers;
        ASSERT_NE(s->reflection.blitSampler, reflectionAbsent);
        EXPECT_EQ(samplers[s->reflection.blitSampler].set, b.set);
        EXPECT_EQ(samplers[s->reflection.blitSampler].binding, 1u);
      }
    }
  }
}

TEST_P(BuiltinShader, BlocksMatchTheirCpuLayoutsAndVertexInputs) {
  for (const auto& [name, stage] : stages) {
    SCOPED_TRACE(name);
    spirv_cross::Compiler compiler(stage.words);
    const auto resources = compiler.get_shader_resources();
    for (const auto& ubo : resources.uniform_buffers) {
      const std::string block = compiler.get_name(ubo.base_type_id);
      const auto expected = declaredSizes.find(block);
      if (expected == declaredSizes.end()) continue;
      if (block == "ZEL_TRANSFORM" && std::string(GetParam().shader) == ".engine/debugLine_instanced") continue;
      EXPECT_EQ(compiler.get_declared_struct_size(compiler.get_type(ubo.base_type_id)), expected->second) << block;
    }
    if (name != "vert") continue;
    const Expectation& e = GetParam();
    const auto& wanted = e.inputs.empty() ? defaultInputs : e.inputs;
    const std::vector<uint32_t> sizes = e.inputs.empty() ? std::vector<uint32_t>{3, 3, 2} : e.inputSizes;
    for (size_t i = 0; i < wanted.size(); ++i) {
      const auto found = std::find_if(resources.stage_inputs.begin(), resources.stage_inputs.end(), [&](const auto& r) {
        return compiler.get_decoration(r.id, spv::DecorationLocation) == wanted[i].first;
      });
      if (found == resources.stage_inputs.end()) {
        // The default layout's normal may go unread; the other inputs must be declared.
        EXPECT_TRUE(e.inputs.empty() && wanted[i].first == 1) << "no input at location " << wanted[i].first;
        continue;
      }
      const auto& type = compiler.get_type(found->type_id);
      EXPECT_EQ(type.basetype, wanted[i].second) << "location " << wanted[i].first;
      EXPECT_EQ(type.vecsize, sizes[i]) << "location " << wanted[i].first;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engine, BuiltinShader, ::testing::ValuesIn(Expectations()),
                         [](const ::testing::TestParamInfo<Expectation>& p) {
                           std::string name = p.param.shader;
                           std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });

} // namespace
} // namespace zel
