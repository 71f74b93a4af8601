// A pipeline: one vertex and one fragment stage (optionally a second fragment
// stage for the forward-light pass), the fixed-function options of its
// settings, and everything its stages' reflection implies: descriptor set
// layouts, the pipeline's own descriptor sets, the pipeline layout with its
// push-constant range, the uniform buffers and samplers that materials bind by
// name, and the positions of the engine's reserved bindings.
//
// Set numbers need not be contiguous: slots list the used sets in ascending
// order, the pipeline layout holds an empty layout for every unused set number
// below the highest, and BindDescriptorSets binds each slot at its own set
// number. Storage blocks are refused (the descriptor pool and the materials
// serve uniform buffers only). Lines and points fall back to filled polygons
// when the device lacks fillModeNonSolid.
#pragma once

#include "Engine/vulkan/shader/ShaderLibrary.h"
#include "Engine/vulkan/shader/ShaderReflection.h"

#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zel {

struct VertexStructure;
struct PipelineRecipe;

enum PrimitiveMode : uint8_t { Triangles = 0, Lines = 1, Points = 2 };

struct PipelineStages {
  ShaderModule* vertex = nullptr;
  ShaderModule* fragment = nullptr;
  ShaderModule* compute = nullptr;
};

struct PipelineSettings {
  PipelineStages base;
  PipelineStages forwardLight; // only vertex and fragment are read
  uint8_t primitive = Triangles;
  bool alphaBlend = false;
  bool customBlend = false; // takes precedence over alphaBlend
  uint32_t alphaBlendOp = VK_BLEND_OP_ADD;
  uint32_t colorBlendOp = VK_BLEND_OP_ADD;
  uint32_t dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
  uint32_t dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
  uint32_t srcAlphaBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
  uint32_t srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
  bool depthTest = true;
  bool depthWrite = true;
  bool colorWrite = true;
  uint32_t cullMode = VK_CULL_MODE_BACK_BIT;
  uint32_t depthCompareOp = VK_COMPARE_OP_LESS;
  // Read only while the pipeline is built.
  const VertexStructure* vertexStructure = nullptr;
};

// One descriptor set layout to create: its set number and bindings.
struct SetLayoutRecord {
  uint8_t set = 0;
  std::vector<VkDescriptorSetLayoutBinding> bindings;
};

// A run of slots with consecutive set numbers, bound with one call.
struct DescriptorBindRun {
  uint32_t firstSlot = 0;
  uint32_t count = 0;
  uint32_t firstSet = 0;
};

struct Pipeline {
  struct ReservedBinding {
    uint8_t setSlot = reflectionAbsent;
    uint16_t binding = 0;
  };
  struct UniformBuffer {
    uint32_t binding = 0;
    uint8_t set = 0;
    uint32_t size = 0;
    std::string name;
    bool uniform = true; // false for a storage block
  };
  struct Sampler {
    uint32_t binding = 0;
    uint8_t set = 0;
    std::string name;
  };
  enum ReservedIndex : uint8_t { Misc = 0, Camera, Transform, Lighting, Blit, BlitSampler };

  uint32_t depthCompareOp = VK_COMPARE_OP_ALWAYS;
  uint32_t cullMode = VK_CULL_MODE_BACK_BIT;
  bool depthWrite = false;
  bool blended = false;
  VkPipeline pipeline = VK_NULL_HANDLE;
  VkPipeline forwardLightPipeline = VK_NULL_HANDLE;
  VkPipelineLayout layout = VK_NULL_HANDLE;
  std::vector<UniformBuffer> uniformBuffers;
  std::vector<Sampler> samplers;
  uint16_t pushConstantSize = 0;
  std::vector<ShaderReflection::PushConstant> pushConstants;
  std::vector<VkDescriptorSet> descriptorSets;   // per slot
  std::vector<uint8_t> setNumbers;               // per slot, ascending
  std::vector<VkDescriptorSetLayout> setLayouts; // per slot
  uint8_t setCount = 0;
  std::vector<uint8_t> sharedSets; // slots of the sets whose first buffer is reserved
  uint8_t sharedSetCount = 0;
  std::array<ReservedBinding, 6> reserved{};
  ShaderModule* vertexModule = nullptr;
  ShaderModule* fragmentModule = nullptr;
  // Empty layout standing in for unused set numbers in the pipeline layout.
  VkDescriptorSetLayout gapSetLayout = VK_NULL_HANDLE;
  // Depth pre-pass variants: depth, depth lit, colour, colour lit.
  std::array<VkPipeline, 4> prepassPipelines{};
  std::shared_ptr<PipelineRecipe> recipe;

  ReservedBinding& MiscBinding() { return reserved[Misc]; }
  ReservedBinding& CameraBinding() { return reserved[Camera]; }
  ReservedBinding& TransformBinding() { return reserved[Transform]; }
  ReservedBinding& LightingBinding() { return reserved[Lighting]; }
  ReservedBinding& BlitBinding() { return reserved[Blit]; }
  ReservedBinding& BlitSamplerBinding() { return reserved[BlitSampler]; }

  bool Built() const { return pipeline != VK_NULL_HANDLE; }

  // The variants of a render pass whose first subpass is depth-only (the
  // depth pre-pass): subpass 0 without colour output, and subpass 1. Each is
  // made on first use against compatiblePass (all such passes of the engine
  // are compatible) from the state the pipeline was built with, with the
  // forward-light stages when asked and the pipeline has them; null while the
  // pipeline is unbuilt.
  enum class PrepassSubpass : uint8_t { Depth = 0, Colour = 1 };
  VkPipeline PrepassPipeline(PrepassSubpass subpass, bool forwardLight, VkRenderPass compatiblePass);
  // The slot of a set number, or -1.
  int SlotOfSet(uint32_t set) const;

  void Build(const VkRenderPass& renderPass, const PipelineSettings& settings);
  // One VkPipeline from the recipe; a failure is fatal.
  VkPipeline CreateVariant(VkRenderPass renderPass, uint32_t subpass, bool depthOnly, bool forwardLight);
  void AllocateDescriptorSets();
  VkPushConstantRange MakePushConstantRange(const ShaderModule* vertex, const ShaderModule* fragment);
  void DestroyVulkanObjects(VkDevice device, VkDescriptorPool pool);
  // Points the pipeline's ZEL_MISC binding (vertex stage's entry, else the
  // fragment stage's) at the engine's misc buffer; nothing when it has none.
  void WriteMiscDescriptor();

  // Binds sets[slot] for every slot at the slot's own set number (one call per
  // run of consecutive set numbers). The dynamic offsets go with the run that
  // holds the ZEL_CAMERA set, the only dynamic binding.
  void BindDescriptorSets(VkCommandBuffer commandBuffer, const VkDescriptorSet* sets, uint32_t dynamicOffsetCount,
                          const uint32_t* dynamicOffsets) const;
};

// Merges the two stages' reflection into set layouts (one per slot, in slot
// order) and fills the pipeline's set tables, uniform buffers, samplers and
// reserved table.
std::vector<SetLayoutRecord> BuildSetLayouts(const ShaderReflection& vertex, const ShaderReflection& fragment,
                                             Pipeline& pipeline);

// The vertex attributes of a structure (or the default position, normal, uv
// layout) at binding 0; writes the stride when asked. A `_null` attribute is
// reported and, like ids above 47, takes no bytes and gets no description.
std::vector<VkVertexInputAttributeDescription> MakeVertexInput(uint32_t* stride, const VertexStructure* structure);

// The polygon mode of a primitive mode; LINE and POINT need fillModeNonSolid.
VkPolygonMode PolygonModeFor(uint8_t primitive, bool fillModeNonSolid);

// Runs of consecutive set numbers over the slots.
std::vector<DescriptorBindRun> DescriptorBindRuns(const std::vector<uint8_t>& setNumbers);

// The pipeline layout's set layouts indexed by set number: each slot's layout
// at its set number and `gap` at every unused number below the highest.
std::vector<VkDescriptorSetLayout> LayoutsBySetNumber(const std::vector<uint8_t>& setNumbers,
                                                      const std::vector<VkDescriptorSetLayout>& slotLayouts,
                                                      VkDescriptorSetLayout gap);

// Allocates a pipeline and builds it; also returned when building stopped early.
Pipeline* CreatePipeline(const VkRenderPass& renderPass, const PipelineSettings& settings);

} // namespace zel
