// Pipelines on lavapipe with the validation layer on: every built-in pipeline
// builds from the containers the build compiled, the registry's edge cases,
// a pipeline with gapped set numbers binds its sets, and storage blocks are
// refused. The test brings up its own device (no window needed).
#include "Engine/vulkan/Memory.h"
#include "Engine/vulkan/PipelineFrameData.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "Engine/vulkan/PipelineShaders.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/shader/ShaderLibrary.h"
#include "tests/support/LogCapture.h"
#include "tests/support/VulkanTestDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zel {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint32_t> Fixture(const std::string& name) {
  const std::string bytes = ReadFile(fs::path(ZEL_SHADER_FIXTURES) / (name + ".spv"));
  std::vector<uint32_t> words(bytes.size() / 4);
  std::memcpy(words.data(), bytes.data(), words.size() * 4);
  return words;
}

class PipelineGpu : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_NO_FATAL_FAILURE(test::CreateVulkanTestDevice());
    const VkDescriptorPoolSize sizes[] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1000},
                                          {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 1000},
                                          {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1000}};
    VkDescriptorPoolCreateInfo pool{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    pool.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
    pool.maxSets = 1000;
    pool.poolSizeCount = 3;
    pool.pPoolSizes = sizes;
    ASSERT_EQ(vkCreateDescriptorPool(vkContext.device, &pool, nullptr, &vkContext.descriptorPool), VK_SUCCESS);

    VkAttachmentDescription attachments[2]{};
    attachments[0].format = VK_FORMAT_B8G8R8A8_SRGB;
    attachments[0].samples = VK_SAMPLE_COUNT_1_BIT;
    attachments[0].loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    attachments[0].finalLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    attachments[1].format = VK_FORMAT_D32_SFLOAT_S8_UINT;
    attachments[1].samples = VK_SAMPLE_COUNT_1_BIT;
    attachments[1].loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    attachments[1].stencilLoadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    attachments[1].finalLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    const VkAttachmentReference colour{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    const VkAttachmentReference depth{1, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colour;
    subpass.pDepthStencilAttachment = &depth;
    VkRenderPassCreateInfo pass{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
    pass.attachmentCount = 2;
    pass.pAttachments = attachments;
    pass.subpassCount = 1;
    pass.pSubpasses = &subpass;
    ASSERT_EQ(vkCreateRenderPass(vkContext.device, &pass, nullptr, &vkContext.windowRenderPasses[0]), VK_SUCCESS);

    // The containers the build compiled, under the pack paths they get.
    const fs::path cache = ZEL_BUILTIN_SHADER_CACHE;
    for (const auto& file : fs::recursive_directory_iterator(cache)) {
      if (file.path().extension() != ".zelshader") continue;
      const std::string bytes = ReadFile(file.path());
      fs::path packPath = fs::path("Shaders") / fs::relative(file.path(), cache);
      packPath.replace_extension(".shader");
      AddShaderContainer(packPath.generic_string(), bytes, CreateShaderModule,
                         [](VkShaderModule m) { vkDestroyShaderModule(vkContext.device, m, nullptr); });
    }
    ReservePipelineList();
    CreateDefaultPipelines();
  }

  static void TearDownTestSuite() {
    DestroyAllPipelines();
    ClearShaderModules([](VkShaderModule m) { vkDestroyShaderModule(vkContext.device, m, nullptr); });
    // Queued set frees go back to the pool before it is destroyed.
    test::RunGpuFlush();
    vkDeviceWaitIdle(vkContext.device);
    vkDestroyRenderPass(vkContext.device, vkContext.windowRenderPasses[0], nullptr);
    vkDestroyDescriptorPool(vkContext.device, vkContext.descriptorPool, nullptr);
    test::DestroyVulkanTestDevice(); // clears vkContext
  }

  void SetUp() override { test::BecomeMainThread(); }
  // Messages of the suite's set-up (the built-ins) land in the first test.
  void TearDown() override {
    for (const std::string& m : test::ValidationMessages()) ADD_FAILURE() << "validation: " << m;
    test::ValidationMessages().clear();
  }

  // A stage of our own, stored in the table under a test key.
  static ShaderModule* Stage(const std::string& key, const std::string& fixture, bool vertex) {
    if (ShaderModule* m = FindShaderModule(key)) return m;
    auto record = std::make_unique<ShaderModule>();
    const std::vector<uint32_t> words = Fixture(fixture);
    record->reflection = ReflectShader(words, key, vertex);
    record->module = CreateShaderModule(words);
    ShaderModule* raw = record.get();
    loadedShaderModules.emplace(key, std::move(record));
    return raw;
  }
};

TEST_F(PipelineGpu, EveryBuiltinPipelineBuilds) {
  const char* names[] = {"sprite",         ".engine/color_sprite", "defaultBlit",
                         "sprite3d",       "lit",                  "errorMat",
                         "Zelmora/UI_Button", "unlit color",       ".engine/debugLine",
                         ".engine/debugLine_instanced", "unlit color transparent", "font",
                         ".engine/missing shader", "instanced color", "instanced colors"};
  ASSERT_GE(pipelineList.size(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE(names[i]);
    Pipeline* p = GetPipeline(names[i]);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(pipelineList[i], p); // registration order
    EXPECT_TRUE(p->Built());
    EXPECT_NE(p->TransformBinding().setSlot, reflectionAbsent);
    EXPECT_NE(p->CameraBinding().setSlot, reflectionAbsent);
    EXPECT_LE(p->pushConstantSize, vkContext.deviceProperties.limits.maxPushConstantsSize);
  }
  EXPECT_TRUE(GetPipeline("sprite")->blended);
  EXPECT_FALSE(GetPipeline("sprite3d")->blended);
  EXPECT_EQ(GetPipeline("defaultBlit")->depthCompareOp, static_cast<uint32_t>(VK_COMPARE_OP_ALWAYS));
  EXPECT_EQ(GetPipeline(".engine/debugLine")->depthCompareOp, static_cast<uint32_t>(VK_COMPARE_OP_LESS_OR_EQUAL));
  EXPECT_NE(GetPipeline("defaultBlit")->BlitSamplerBinding().setSlot, reflectionAbsent);
  EXPECT_NE(GetPipeline("lit")->LightingBinding().setSlot, reflectionAbsent);
  EXPECT_NE(GetPipeline(".engine/missing shader")->MiscBinding().setSlot, reflectionAbsent);
  EXPECT_EQ(GetPipeline("Zelmora/UI_Button")->uniformBuffers.at(0).name, "ButtonUBO");
  EXPECT_EQ(GetPipeline(".engine/debugLine_instanced")->uniformBuffers.at(0).name, "instance_colors");
  EXPECT_EQ(GetPipeline("font")->samplers.at(0).name, "mainTex");
  EXPECT_EQ(GetPipelineSettings("font").alphaBlend, true);
  EXPECT_EQ(GetPipelineSettings("errorMat").alphaBlend, false); // registered without settings
}

TEST_F(PipelineGpu, RegistryEdgeCases) {
  test::LogCapture log;
  EXPECT_EQ(AddPipeline(".engine/sprite", "sprite", nullptr), nullptr);
  EXPECT_TRUE(log.Contains("Failed to add Pipeline, there is already a pipeline named 'sprite', please come up with "
                           "a unique name.. like 'spriyeghteh'."));
  EXPECT_EQ(SuggestPipelineName("Unlit"), "YOOHnliyeght");
  EXPECT_EQ(SuggestPipelineName("xyz"), "xyz");

  log.Clear();
  Pipeline* missing = AddPipeline("no/such folder", "nowhere", nullptr);
  EXPECT_EQ(missing, GetPipeline(".engine/missing shader"));
  EXPECT_TRUE(log.Contains("shader 'no/such folder' is missing or broken! failed to create pipeline 'nowhere'."));
  log.Clear();
  EXPECT_EQ(GetPipeline("nowhere"), nullptr);
  EXPECT_TRUE(log.Contains("No pipeline found by the name 'nowhere'."));
  EXPECT_EQ(GetPipeline("Sprite"), nullptr);
  log.Clear();
  EXPECT_EQ(GetPipeline(""), nullptr);
  EXPECT_TRUE(log.Contains("No pipeline found by the name ''."));

  // A stage given in the settings is taken even when the folder lacks it.
  PipelineSettings s;
  s.base.vertex = FindShaderModule(".engine/sprite\\vert");
  Pipeline* custom = AddPipeline("test/frag only", "fragOnlyFolder", &s);
  EXPECT_EQ(custom, GetPipeline(".engine/missing shader")); // the folder has no "frag" either
  s.base.fragment = FindShaderModule(".engine/sprite\\frag");
  custom = AddPipeline("test/nothing", "givenStages", &s);
  ASSERT_NE(custom, nullptr);
  EXPECT_TRUE(custom->Built());
  EXPECT_EQ(custom->forwardLightPipeline, VK_NULL_HANDLE);
}

TEST_F(PipelineGpu, GappedSetsBuildAndBindAtTheirOwnNumbers) {
  PipelineSettings s;
  s.base.vertex = Stage("test/gap\\vert", "push.vert", true);
  s.base.fragment = Stage("test/gap\\frag", "gap.frag", false);
  Pipeline* p = AddPipeline("test/gap", "gapped", &s);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->Built());
  EXPECT_EQ(p->setNumbers, (std::vector<uint8_t>{0, 2}));
  EXPECT_NE(p->gapSetLayout, VK_NULL_HANDLE);
  ASSERT_EQ(p->descriptorSets.size(), 2u);

  VkCommandPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
  VkCommandPool pool = VK_NULL_HANDLE;
  ASSERT_EQ(vkCreateCommandPool(vkContext.device, &poolInfo, nullptr, &pool), VK_SUCCESS);
  VkCommandBufferAllocateInfo alloc{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
  alloc.commandPool = pool;
  alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  alloc.commandBufferCount = 1;
  VkCommandBuffer cmd = VK_NULL_HANDLE;
  ASSERT_EQ(vkAllocateCommandBuffers(vkContext.device, &alloc, &cmd), VK_SUCCESS);
  VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
  vkBeginCommandBuffer(cmd, &begin);
  vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, p->pipeline);
  p->BindDescriptorSets(cmd, p->descriptorSets.data(), 0, nullptr);
  vkEndCommandBuffer(cmd);
  vkDestroyCommandPool(vkContext.device, pool, nullptr);
}

TEST_F(PipelineGpu, MiscBufferBindsIntoEveryPipelineThatReadsIt) {
  CreateMiscUniformBuffer();
  UpdateMiscBuffer();
  EXPECT_EQ(frameData.misc.unused, 0.0f);
  FlushPendingBufferOps();
  ASSERT_NE(frameData.miscBuffer.GetRecord()->buffer, VK_NULL_HANDLE);
  BindMiscBufferToPipelines(); // twice, as every frame does: rewriting is harmless
  BindMiscBufferToPipelines();
  MiscBuffer_Shutdown();
  FlushPendingBufferOps();
}

TEST_F(PipelineGpu, StorageBlocksAreRefused) {
  test::LogCapture log;
  PipelineSettings s;
  s.base.vertex = Stage("test/storage\\vert", "push.vert", true);
  s.base.fragment = Stage("test/storage\\frag", "reserved.frag", false);
  Pipeline* p = AddPipeline("test/storage", "storage", &s);
  ASSERT_NE(p, nullptr); // registered, but unbuilt
  EXPECT_FALSE(p->Built());
  EXPECT_TRUE(log.Contains("storage block 'Particles' is not supported"));
}

} // namespace
} // namespace zel
