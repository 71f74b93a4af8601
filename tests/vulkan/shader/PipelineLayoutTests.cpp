// The device-free half of pipeline creation: merged set layouts, shared sets,
// reserved bindings, gapped set numbers, vertex input, push-constant ranges
// and polygon modes.
#include "Engine/vulkan/VertexStructure.h"
#include "Engine/vulkan/Pipeline.h"
#include "Engine/vulkan/PipelineFrameData.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

using Buffer = ShaderReflection::Buffer;

Buffer Block(const std::string& name, uint8_t set, uint32_t binding, uint16_t size = 16) {
  return {.name = name, .set = set, .binding = binding, .size = size, .dynamic = name == "ZEL_CAMERA", .storage = false};
}

// Adds a reserved block and records its index the way reflection does.
void AddReserved(ShaderReflection& r, const std::string& name, uint8_t set, uint32_t binding) {
  const uint8_t index = static_cast<uint8_t>(r.reservedBuffers.size());
  if (name == "ZEL_MISC") r.misc = index;
  if (name == "ZEL_CAMERA") r.camera = index;
  if (name == "ZEL_TRANSFORM") r.transform = index;
  if (name == "ZEL_LIGHTING") r.lighting = index;
  if (name == "ZEL_BLIT") r.blit = index;
  r.reservedBuffers.push_back(Block(name, set, binding));
}

TEST(PipelineLayout, SharedBindingKeepsTheVertexBlockAndGainsTheFragmentStage) {
  ShaderReflection v, f;
  v.buffers.push_back(Block("VertexData", 0, 0, 32));
  f.buffers.push_back(Block("FragmentData", 0, 0, 8));
  Pipeline p;
  const auto records = BuildSetLayouts(v, f, p);
  ASSERT_EQ(records.size(), 1u);
  ASSERT_EQ(records[0].bindings.size(), 1u);
  EXPECT_EQ(records[0].bindings[0].stageFlags, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT);
  ASSERT_EQ(p.uniformBuffers.size(), 1u);
  EXPECT_EQ(p.uniformBuffers[0].name, "VertexData");
  EXPECT_EQ(p.uniformBuffers[0].size, 32u);
}

TEST(PipelineLayout, GappedSetNumbersKeepTheirNumbersInTheLayoutAndWhenBound) {
  ShaderReflection v, f;
  AddReserved(v, "ZEL_TRANSFORM", 0, 0);
  f.samplers.push_back({.set = 2, .binding = 0, .name = "mainTex"});
  Pipeline p;
  const auto records = BuildSetLayouts(v, f, p);
  EXPECT_EQ(p.setCount, 2);
  EXPECT_EQ(p.setNumbers, (std::vector<uint8_t>{0, 2}));
  EXPECT_EQ(p.SlotOfSet(2), 1);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].set, 2);

  // Vulkan maps pipeline-layout entry i to set i: the unused set 1 gets the
  // empty layout, and binding happens per run of consecutive set numbers.
  const auto a = reinterpret_cast<VkDescriptorSetLayout>(0x10);
  const auto b = reinterpret_cast<VkDescriptorSetLayout>(0x20);
  const auto gap = reinterpret_cast<VkDescriptorSetLayout>(0x30);
  EXPECT_EQ(LayoutsBySetNumber(p.setNumbers, {a, b}, gap), (std::vector<VkDescriptorSetLayout>{a, gap, b}));
  const auto runs = DescriptorBindRuns(p.setNumbers);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].firstSlot, 0u);
  EXPECT_EQ(runs[0].firstSet, 0u);
  EXPECT_EQ(runs[1].firstSlot, 1u);
  EXPECT_EQ(runs[1].firstSet, 2u);
  EXPECT_EQ(runs[1].count, 1u);

  const auto contiguous = DescriptorBindRuns({0, 1, 2, 5, 6});
  ASSERT_EQ(contiguous.size(), 2u);
  EXPECT_EQ(contiguous[0].count, 3u);
  EXPECT_EQ(contiguous[1].firstSlot, 3u);
  EXPECT_EQ(contiguous[1].firstSet, 5u);
  EXPECT_EQ(contiguous[1].count, 2u);
  EXPECT_EQ(LayoutsBySetNumber({0, 1}, {a, b}, gap), (std::vector<VkDescriptorSetLayout>{a, b}));
  EXPECT_TRUE(LayoutsBySetNumber({}, {}, gap).empty());
}

TEST(PipelineLayout, SharedSetsAndReservedBindings) {
  ShaderReflection v, f;
  AddReserved(v, "ZEL_TRANSFORM", 0, 0);
  AddReserved(v, "ZEL_CAMERA", 1, 0);
  v.buffers.push_back(Block("UserFirst", 3, 0));
  AddReserved(f, "ZEL_MISC", 3, 1);    // joins a set whose first binding is a user block
  AddReserved(f, "ZEL_LIGHTING", 4, 0);
  AddReserved(f, "ZEL_CAMERA", 1, 0); // the vertex stage's entry wins
  Pipeline p;
  const auto records = BuildSetLayouts(v, f, p);
  EXPECT_EQ(p.setNumbers, (std::vector<uint8_t>{0, 1, 3, 4}));
  EXPECT_EQ(p.sharedSets, (std::vector<uint8_t>{0, 1, 3})); // not set 3 (slot 2)
  EXPECT_EQ(p.sharedSetCount, 3);
  EXPECT_EQ(p.TransformBinding().setSlot, 0);
  EXPECT_EQ(p.CameraBinding().setSlot, 1);
  EXPECT_EQ(p.MiscBinding().setSlot, 2);
  EXPECT_EQ(p.MiscBinding().binding, 1);
  EXPECT_EQ(p.LightingBinding().setSlot, 3);
  EXPECT_EQ(p.BlitBinding().setSlot, reflectionAbsent);
  EXPECT_EQ(p.BlitSamplerBinding().setSlot, reflectionAbsent);
  ASSERT_EQ(records[1].bindings.size(), 1u);
  EXPECT_EQ(records[1].bindings[0].descriptorType, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC);
  EXPECT_EQ(records[1].bindings[0].stageFlags, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT);
  ASSERT_EQ(p.uniformBuffers.size(), 1u); // reserved blocks are not listed for materials
  EXPECT_EQ(p.uniformBuffers[0].name, "UserFirst");
}

TEST(PipelineLayout, StorageBlocksAreDeclaredAsStorageAndSamplersFollowBuffers) {
  ShaderReflection v, f;
  Buffer storage = Block("Particles", 1, 2);
  storage.storage = true;
  f.buffers.push_back(storage);
  f.samplers.push_back({.set = 1, .binding = 0, .name = "mainTex"});
  f.samplers.push_back({.set = 1, .binding = 1, .name = "shared"});
  v.samplers.push_back({.set = 1, .binding = 1, .name = "shared"});
  v.samplers.push_back({.set = 1, .binding = 3, .name = "heightMap"});
  Pipeline p;
  const auto records = BuildSetLayouts(v, f, p);
  ASSERT_EQ(records.size(), 1u);
  const auto& bindings = records[0].bindings;
  ASSERT_EQ(bindings.size(), 4u);
  EXPECT_EQ(bindings[0].descriptorType, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER);
  EXPECT_EQ(bindings[1].binding, 0u);
  EXPECT_EQ(bindings[2].stageFlags, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT);
  EXPECT_EQ(bindings[3].stageFlags, VK_SHADER_STAGE_VERTEX_BIT);
  ASSERT_EQ(p.samplers.size(), 3u);
  EXPECT_EQ(p.samplers[0].name, "mainTex"); // fragment samplers first
  EXPECT_EQ(p.samplers[2].name, "heightMap");
  EXPECT_FALSE(p.uniformBuffers.at(0).uniform);
}

TEST(PipelineLayout, BlitSamplerBindingComesFromTheSamplers) {
  ShaderReflection v, f;
  AddReserved(f, "ZEL_BLIT", 2, 0);
  f.samplers.push_back({.set = 2, .binding = 1, .name = "ZEL_BLIT_SAMPLER"});
  f.blitSampler = 0;
  Pipeline p;
  BuildSetLayouts(v, f, p);
  EXPECT_EQ(p.BlitBinding().setSlot, 0);
  EXPECT_EQ(p.BlitSamplerBinding().setSlot, 0);
  EXPECT_EQ(p.BlitSamplerBinding().binding, 1);
}

TEST(PipelineLayout, PushConstantRangeIsTheSumOfBothStagesExtents) {
  ShaderModule v, f;
  v.reflection.pushConstants.push_back({.vertexStage = true, .name = "offset", .offset = 8, .size = 8});
  f.reflection.pushConstants.push_back({.vertexStage = false, .name = "color", .offset = 16, .size = 16});
  Pipeline p;
  const VkPushConstantRange range = p.MakePushConstantRange(&v, &f);
  EXPECT_EQ(p.pushConstantSize, 48);
  EXPECT_EQ(range.size, 48u);
  EXPECT_EQ(range.offset, 0u);
  EXPECT_EQ(range.stageFlags, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT);
  ASSERT_EQ(p.pushConstants.size(), 2u);
  EXPECT_EQ(p.pushConstants[0].name, "offset"); // vertex members first

  ShaderModule none;
  p.MakePushConstantRange(&none, &none);
  EXPECT_EQ(p.pushConstantSize, 0);
  EXPECT_TRUE(p.pushConstants.empty());
}

TEST(PipelineLayout, VertexInput) {
  uint32_t stride = 0;
  auto attributes = MakeVertexInput(&stride, nullptr);
  EXPECT_EQ(stride, 32u);
  ASSERT_EQ(attributes.size(), 3u);
  EXPECT_EQ(attributes[2].format, VK_FORMAT_R32G32_SFLOAT);
  EXPECT_EQ(attributes[2].offset, 24u);

  const VertexStructure lines(28, POSITION_0, COLOR_0);
  attributes = MakeVertexInput(&stride, &lines);
  EXPECT_EQ(stride, 28u);
  ASSERT_EQ(attributes.size(), 2u);
  EXPECT_EQ(attributes[1].location, 1u);
  EXPECT_EQ(attributes[1].offset, 12u);
  EXPECT_EQ(attributes[1].format, VK_FORMAT_R32G32B32A32_SFLOAT);

  const VertexStructure text(40, POSITION_0, UV_0, INT, COLOR_0);
  attributes = MakeVertexInput(&stride, &text);
  EXPECT_EQ(stride, 40u);
  const VkFormat formats[] = {VK_FORMAT_R32G32B32_SFLOAT, VK_FORMAT_R32G32_SFLOAT, VK_FORMAT_R32_SINT,
                              VK_FORMAT_R32G32B32A32_SFLOAT};
  const uint32_t offsets[] = {0, 12, 20, 24};
  ASSERT_EQ(attributes.size(), 4u);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(attributes[i].location, i);
    EXPECT_EQ(attributes[i].format, formats[i]);
    EXPECT_EQ(attributes[i].offset, offsets[i]);
  }

  // A _null attribute is reported, takes no bytes and gets no description;
  // the attributes after it keep their positions as locations.
  test::BecomeMainThread();
  test::LogCapture log;
  const VertexStructure odd(16, _null, DOUBLE, UINT);
  attributes = MakeVertexInput(&stride, &odd);
  EXPECT_TRUE(log.Contains("Custom Vertex Structure had a vertex attribute '_null'."));
  EXPECT_EQ(stride, 12u);
  ASSERT_EQ(attributes.size(), 2u);
  EXPECT_EQ(attributes[0].location, 1u);
  EXPECT_EQ(attributes[0].format, VK_FORMAT_R64_SFLOAT);
  EXPECT_EQ(attributes[1].offset, 8u);
}

TEST(PipelineLayout, LinesAndPointsNeedFillModeNonSolid) {
  EXPECT_EQ(PolygonModeFor(Triangles, true), VK_POLYGON_MODE_FILL);
  EXPECT_EQ(PolygonModeFor(Lines, true), VK_POLYGON_MODE_LINE);
  EXPECT_EQ(PolygonModeFor(Points, true), VK_POLYGON_MODE_POINT);
  for (uint8_t mode : {Triangles, Lines, Points}) EXPECT_EQ(PolygonModeFor(mode, false), VK_POLYGON_MODE_FILL);
}

TEST(PipelineLayout, SettingsDefaults) {
  const PipelineSettings s;
  EXPECT_EQ(s.primitive, Triangles);
  EXPECT_FALSE(s.alphaBlend);
  EXPECT_EQ(s.dstColorBlendFactor, 7u);
  EXPECT_EQ(s.srcAlphaBlendFactor, 6u);
  EXPECT_TRUE(s.depthTest && s.depthWrite && s.colorWrite);
  EXPECT_EQ(s.cullMode, 2u);
  EXPECT_EQ(s.depthCompareOp, 1u);
  const Pipeline p;
  EXPECT_EQ(p.depthCompareOp, 7u);
  for (const auto& r : p.reserved) EXPECT_EQ(r.setSlot, reflectionAbsent);
}

TEST(FrameData, CameraBufferHoldsEveryBlockWithoutOverlap) {
  struct Case {
    uint32_t alignment, stride;
  };
  for (const Case c : {Case{16, 144}, Case{64, 192}, Case{256, 256}, Case{1, 144}}) {
    SCOPED_TRACE(c.alignment);
    const CameraBufferLayout layout = CameraBufferLayoutFor(c.alignment);
    EXPECT_EQ(layout.stride, c.stride);
    EXPECT_EQ(layout.stride % c.alignment, 0u);
    // 16 cameras use slots 0..31; the blit block starts at size - stride.
    EXPECT_GE(layout.size - layout.stride, 32 * layout.stride);
    EXPECT_EQ(layout.size % layout.stride, 0u);
  }
}

} // namespace
} // namespace zel
