// Pipeline creation on the device, descriptor set allocation, binding and
// destruction.
#include "Engine/vulkan/Pipeline.h"

#include "Engine/core/Log.h"
#include "Engine/vulkan/detail/Messages.h"
#include "Engine/vulkan/VulkanContext.h"

#include <memory>

namespace zel {

namespace {

// Asks the physical device for its features on every call; before a physical device is chosen it
// answers false, so only solid fill is offered.
bool DeviceFillsNonSolid() {
  if (vkContext.physicalDevice == VK_NULL_HANDLE) return false;
  VkPhysicalDeviceFeatures features{};
  vkGetPhysicalDeviceFeatures(vkContext.physicalDevice, &features);
  return features.fillModeNonSolid == VK_TRUE; // the device enables it whenever it is supported
}

// A null pointer and a module whose creation left a null handle both count as missing.
bool HasModule(const ShaderModule* m) { return m && m->module != VK_NULL_HANDLE; }

// Searches the ordinary buffers first, then the reserved ones, and returns the first storage block
// found or null; the pointer points into the reflection and lives only as long as the module.
const ShaderReflection::Buffer* FirstStorageBlock(const ShaderReflection& r) {
  for (const auto* list : {&r.buffers, &r.reservedBuffers})
    for (const auto& b : *list)
      if (b.storage) return &b;
  return nullptr;
}

// The stages and the state the pipeline keeps from its settings; false when
// the pipeline stays unbuilt (after the message): compute mixed with
// graphics stages, a stage whose module failed (nothing null may reach
// Vulkan; the registry still hands the pipeline out), or a storage block.
bool TakeStages(Pipeline& p, const PipelineSettings& settings) {
  // This check runs before anything is stored, so a refused compute mix leaves the pipeline
  // without stages.
  if (settings.base.compute && (settings.base.vertex || settings.base.fragment)) {
    PrintError(messages::vulkan::computeAmbiguous);
    return false;
  }
  p.vertexModule = settings.base.vertex;
  p.fragmentModule = settings.base.fragment;
  p.depthWrite = settings.depthWrite;
  // With the depth test off the kept compare op is ALWAYS, so every fragment passes wherever the
  // kept value is used.
  p.depthCompareOp = settings.depthTest ? settings.depthCompareOp : static_cast<uint32_t>(VK_COMPARE_OP_ALWAYS);
  p.cullMode = settings.cullMode;

  if (!HasModule(p.vertexModule) || !HasModule(p.fragmentModule)) {
    // Names the missing stage: a missing vertex module is reported first, so with both missing the
    // message says vertex.
    PrintError(std::string(messages::vulkan::stageMissing) + (HasModule(p.vertexModule) ? "fragment" : "vertex") + "'.");
    return false;
  }
  // Both stages are checked; a storage block in either one refuses the whole pipeline.
  for (const ShaderModule* stage : {p.vertexModule, p.fragmentModule})
    if (const ShaderReflection::Buffer* storage = FirstStorageBlock(stage->reflection)) {
      PrintError(messages::vulkan::storageRefused + storage->name + messages::vulkan::storageRefusedEnd);
      return false;
    }
  return true;
}

// These states are not baked into the pipeline, so the values of them written into the create
// infos below are ignored by Vulkan and must be set on the command buffer; the EXT entries need
// the extended dynamic state feature enabled on the device.
constexpr VkDynamicState dynamicStates[] = {
    VK_DYNAMIC_STATE_VIEWPORT,
    VK_DYNAMIC_STATE_SCISSOR,
    VK_DYNAMIC_STATE_FRONT_FACE_EXT,
    VK_DYNAMIC_STATE_CULL_MODE_EXT,
    VK_DYNAMIC_STATE_DEPTH_COMPARE_OP_EXT,
    VK_DYNAMIC_STATE_DEPTH_WRITE_ENABLE_EXT,
    VK_DYNAMIC_STATE_STENCIL_OP_EXT,
    VK_DYNAMIC_STATE_STENCIL_WRITE_MASK,
    VK_DYNAMIC_STATE_STENCIL_COMPARE_MASK,
    VK_DYNAMIC_STATE_STENCIL_REFERENCE,
    VK_DYNAMIC_STATE_STENCIL_TEST_ENABLE_EXT,
};

// The fixed-function state of a graphics pipeline. The create infos point
// into the record, so it is filled in place and never copied.
struct FixedFunctionState {
  VkPipelineDynamicStateCreateInfo dynamicState{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
  // Owned here because vertexInput points at its data; refilling it after vertexInput is set would
  // leave that pointer dangling.
  std::vector<VkVertexInputAttributeDescription> attributes;
  VkVertexInputBindingDescription vertexBinding{};
  VkPipelineVertexInputStateCreateInfo vertexInput{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
  VkPipelineInputAssemblyStateCreateInfo inputAssembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
  VkViewport viewport{};
  VkRect2D scissor{};
  VkPipelineViewportStateCreateInfo viewportState{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
  VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
  VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
  VkPipelineDepthStencilStateCreateInfo depthStencil{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
  // Pointed to by colorBlend; CreateVariant copies it rather than changing it in place.
  VkPipelineColorBlendAttachmentState blend{};
  VkPipelineColorBlendStateCreateInfo colorBlend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};

  FixedFunctionState() = default;
  // Copying is deleted because the create infos hold pointers into this record, and a copy would
  // still point into the source.
  FixedFunctionState(const FixedFunctionState&) = delete;
  FixedFunctionState& operator=(const FixedFunctionState&) = delete;
};

// Fills the state from the settings; marks the pipeline blended when it blends.
void FillFixedFunctionState(FixedFunctionState& state, Pipeline& p, const PipelineSettings& settings) {
  state.dynamicState.dynamicStateCount = static_cast<uint32_t>(std::size(dynamicStates));
  // The array is static, so the pointer stays valid for every later variant built from this state.
  state.dynamicState.pDynamicStates = dynamicStates;

  // 32 is the starting stride handed to MakeVertexInput, which may replace it through the pointer
  // before the binding uses it.
  uint32_t stride = 32;
  state.attributes = MakeVertexInput(&stride, settings.vertexStructure);
  // One binding, number 0, advancing per vertex with the stride just computed.
  state.vertexBinding = {0, stride, VK_VERTEX_INPUT_RATE_VERTEX};
  state.vertexInput.vertexBindingDescriptionCount = 1;
  state.vertexInput.pVertexBindingDescriptions = &state.vertexBinding;
  state.vertexInput.vertexAttributeDescriptionCount = static_cast<uint32_t>(state.attributes.size());
  state.vertexInput.pVertexAttributeDescriptions = state.attributes.data();

  // Any primitive other than Lines or Points gives a triangle list.
  state.inputAssembly.topology = settings.primitive == Lines    ? VK_PRIMITIVE_TOPOLOGY_LINE_LIST
                                 : settings.primitive == Points ? VK_PRIMITIVE_TOPOLOGY_POINT_LIST
                                                                : VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;

  // Both are dynamic; the main window's extent is only a starting value.
  VkExtent2D extent{1, 1};
  // A zero width, as with a minimised window, would give an invalid zero-sized viewport, so the 1
  // by 1 extent stays; a 1280 by 720 window gives a 1280 by 720 viewport and scissor.
  if (vkContext.mainWindow && vkContext.mainWindow->extent.width > 0) extent = vkContext.mainWindow->extent;
  state.viewport = {0.0f, 0.0f, static_cast<float>(extent.width), static_cast<float>(extent.height), 0.0f, 1.0f};
  state.scissor = {{0, 0}, extent};
  state.viewportState.viewportCount = 1;
  state.viewportState.pViewports = &state.viewport;
  state.viewportState.scissorCount = 1;
  state.viewportState.pScissors = &state.scissor;

  // PolygonModeFor gets whether the device can fill non-solid, so the chosen mode depends on the
  // device as well as the primitive.
  state.raster.polygonMode = PolygonModeFor(settings.primitive, DeviceFillsNonSolid());
  // Cull mode and front face are dynamic states, so these fixed values are ignored and the culling
  // comes from the command buffer.
  state.raster.cullMode = VK_CULL_MODE_NONE;
  state.raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
  state.raster.lineWidth = 1.0f;

  state.multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT; // every render pass of the engine is single-sampled
  state.multisample.sampleShadingEnable = VK_FALSE;

  // The compare op comes from the pipeline, where TakeStages has already turned it to ALWAYS when
  // the test is off.
  state.depthStencil.depthTestEnable = settings.depthTest;
  state.depthStencil.depthWriteEnable = settings.depthWrite;
  state.depthStencil.depthCompareOp = static_cast<VkCompareOp>(p.depthCompareOp);

  VkPipelineColorBlendAttachmentState& blend = state.blend;
  // With colour writes off the mask is 0: the attachment stays in the state but nothing is written
  // to it.
  blend.colorWriteMask = settings.colorWrite ? (VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                                                VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT)
                                             : 0;
  // Custom blending wins when both flags are set; with neither, blendEnable stays false from zero
  // initialisation and blended is left as it was.
  if (settings.customBlend) {
    blend.blendEnable = VK_TRUE;
    blend.srcColorBlendFactor = static_cast<VkBlendFactor>(settings.srcColorBlendFactor);
    blend.dstColorBlendFactor = static_cast<VkBlendFactor>(settings.dstColorBlendFactor);
    blend.colorBlendOp = static_cast<VkBlendOp>(settings.colorBlendOp);
    blend.srcAlphaBlendFactor = static_cast<VkBlendFactor>(settings.srcAlphaBlendFactor);
    blend.dstAlphaBlendFactor = static_cast<VkBlendFactor>(settings.dstAlphaBlendFactor);
    blend.alphaBlendOp = static_cast<VkBlendOp>(settings.alphaBlendOp);
    p.blended = true;
  } else if (settings.alphaBlend) {
    blend.blendEnable = VK_TRUE;
    // Straight alpha blending: with a source alpha of 0.25 the result is 0.25 times the source
    // plus 0.75 times the destination, for colour and alpha alike.
    blend.srcColorBlendFactor = blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
    blend.dstColorBlendFactor = blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    blend.colorBlendOp = blend.alphaBlendOp = VK_BLEND_OP_ADD;
    p.blended = true;
  }
  // One colour attachment is described, so the subpass a variant is built for must have exactly
  // one colour attachment.
  state.colorBlend.attachmentCount = 1;
  state.colorBlend.pAttachments = &state.blend;
}

// One descriptor set layout per slot from the stages' reflection, and the
// empty layout for unused set numbers when there are any; false when a layout
// failed (a null layout cannot go into a pipeline layout: the pipeline stays
// unbuilt).
bool CreateSetLayouts(Pipeline& p, VkDevice device) {
  // BuildSetLayouts receives the pipeline, and setLayouts is sized from p.setCount as it stands
  // after that call, one null handle per slot.
  const std::vector<SetLayoutRecord> records = BuildSetLayouts(p.vertexModule->reflection, p.fragmentModule->reflection, p);
  p.setLayouts.assign(p.setCount, VK_NULL_HANDLE);
  bool layoutsMade = true;
  // Every slot is attempted even after a failure; a failed slot keeps a null handle, and the
  // layouts that were made stay in setLayouts for DestroyVulkanObjects, which skips nulls.
  for (size_t slot = 0; slot < records.size(); ++slot) {
    VkDescriptorSetLayoutCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    info.bindingCount = static_cast<uint32_t>(records[slot].bindings.size());
    info.pBindings = records[slot].bindings.data();
    if (vkCreateDescriptorSetLayout(device, &info, nullptr, &p.setLayouts[slot]) != VK_SUCCESS) {
      PrintError(messages::vulkan::setLayoutFailed);
      p.setLayouts[slot] = VK_NULL_HANDLE;
      layoutsMade = false;
    }
  }
  if (!layoutsMade) return false;
  // With set numbers ascending, a highest number plus one that differs from the slot count means
  // there are holes: set numbers 0 and 2 give two slots, 2 + 1 = 3 is not 2, so an empty layout is
  // made to stand in for set 1; set numbers 0 and 1 need none.
  if (!p.setNumbers.empty() && p.setNumbers.back() + 1u != p.setCount) {
    VkDescriptorSetLayoutCreateInfo empty{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    if (vkCreateDescriptorSetLayout(device, &empty, nullptr, &p.gapSetLayout) != VK_SUCCESS) {
      PrintError(messages::vulkan::setLayoutFailed);
      return false;
    }
  }
  return true;
}

// The pipeline layout over the set layouts by set number and the push-constant range.
void CreatePipelineLayout(Pipeline& p, VkDevice device) {
  const VkPushConstantRange pushRange = p.MakePushConstantRange(p.vertexModule, p.fragmentModule);
  // The layouts placed by set number, with gapSetLayout passed in for the numbers no slot uses.
  const std::vector<VkDescriptorSetLayout> layoutsBySet = LayoutsBySetNumber(p.setNumbers, p.setLayouts, p.gapSetLayout);
  VkPipelineLayoutCreateInfo layoutInfo{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
  layoutInfo.setLayoutCount = static_cast<uint32_t>(layoutsBySet.size());
  layoutInfo.pSetLayouts = layoutsBySet.data();
  // With no push constants the count is 0 and Vulkan ignores the range pointer.
  layoutInfo.pushConstantRangeCount = p.pushConstantSize > 0 ? 1 : 0;
  layoutInfo.pPushConstantRanges = &pushRange;
  // A layout failure ends the program; the handle is cleared first so nothing holds a failed
  // value.
  if (vkCreatePipelineLayout(device, &layoutInfo, nullptr, &p.layout) != VK_SUCCESS) {
    p.layout = VK_NULL_HANDLE;
    FatalError(messages::vulkan::layoutFailed);
  }
}

void CreateGraphicsPipeline(Pipeline& p, VkDevice device, const VkGraphicsPipelineCreateInfo& info, VkPipeline& out) {
  if (vkCreateGraphicsPipelines(device, VK_NULL_HANDLE, 1, &info, nullptr, &out) != VK_SUCCESS) {
    out = VK_NULL_HANDLE;
    // The pipeline layout is destroyed and cleared before the fatal error, so a failed pipeline
    // keeps no layout.
    vkDestroyPipelineLayout(device, p.layout, nullptr);
    p.layout = VK_NULL_HANDLE;
    FatalError(messages::vulkan::pipelineFailed);
  }
}

} // namespace

// The state and stages a pipeline was built from, kept so that its depth
// pre-pass variants can be made later with the same state.
struct PipelineRecipe {
  // Held by shared pointer in the pipeline because the state cannot be copied and its internal
  // pointers must not move.
  FixedFunctionState state;
  // Raw module handles, not the ShaderModule objects: each handle must still be valid whenever a
  // later variant is created from the recipe.
  VkShaderModule vertex = VK_NULL_HANDLE;
  VkShaderModule fragment = VK_NULL_HANDLE;
  VkShaderModule lightVertex = VK_NULL_HANDLE;
  VkShaderModule lightFragment = VK_NULL_HANDLE;
};

// The order matters: TakeStages sets the depth compare op that the fixed-function state reads,
// descriptor sets need the set layouts, and the recipe must be stored before CreateVariant reads
// it; an early return leaves the pipeline handle null.
void Pipeline::Build(const VkRenderPass& renderPass, const PipelineSettings& settings) {
  if (!TakeStages(*this, settings)) return;
  const VkDevice device = vkContext.device;
  auto made = std::make_shared<PipelineRecipe>();
  FillFixedFunctionState(made->state, *this, settings);
  if (!CreateSetLayouts(*this, device)) return;
  AllocateDescriptorSets();
  CreatePipelineLayout(*this, device);

  made->vertex = vertexModule->module;
  made->fragment = fragmentModule->module;
  // CreateVariant dereferences recipe, so it must be set before the first variant is built.
  recipe = made;
  pipeline = CreateVariant(renderPass, 0, false, false);

  // The forward-light variant is built only when a forward-light fragment module is given; its
  // vertex stage falls back to the base vertex module.
  if (settings.forwardLight.fragment) {
    const ShaderModule* lightVertex = settings.forwardLight.vertex ? settings.forwardLight.vertex : settings.base.vertex;
    // A missing vertex stage ends the program, while a missing forward-light fragment only prints
    // an error and keeps the base pipeline already built.
    if (!HasModule(lightVertex)) FatalError(messages::vulkan::noVertexShader);
    if (!HasModule(settings.forwardLight.fragment)) {
      PrintError(std::string(messages::vulkan::stageMissing) + "frag_fwd_light'.");
      return;
    }
    made->lightVertex = lightVertex->module;
    made->lightFragment = settings.forwardLight.fragment->module;
    // Built for subpass 0 with full colour writes, like the base pipeline.
    forwardLightPipeline = CreateVariant(renderPass, 0, false, true);
  }
}

// Builds one pipeline from the stored recipe; the blend state is copied into locals so the recipe
// stays unchanged for the next variant, and the local copies only need to live through the create
// call.
VkPipeline Pipeline::CreateVariant(VkRenderPass renderPass, uint32_t subpass, bool depthOnly, bool forwardLight) {
  const PipelineRecipe& r = *recipe;
  const FixedFunctionState& state = r.state;
  // The depth-only subpass's colour slot is unused: nothing is written to it.
  VkPipelineColorBlendAttachmentState blend = state.blend;
  if (depthOnly) blend.colorWriteMask = 0;
  VkPipelineColorBlendStateCreateInfo colorBlend = state.colorBlend;
  colorBlend.pAttachments = &blend;

  VkPipelineShaderStageCreateInfo stages[2]{};
  for (auto& s : stages) {
    s.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    // Both stages use the entry point named main.
    s.pName = "main";
  }
  stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
  // The forward-light flag switches both stages together to the light modules.
  stages[0].module = forwardLight ? r.lightVertex : r.vertex;
  stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
  stages[1].module = forwardLight ? r.lightFragment : r.fragment;

  VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
  info.stageCount = 2;
  info.pStages = stages;
  info.pVertexInputState = &state.vertexInput;
  info.pInputAssemblyState = &state.inputAssembly;
  info.pViewportState = &state.viewportState;
  info.pRasterizationState = &state.raster;
  info.pMultisampleState = &state.multisample;
  info.pDepthStencilState = &state.depthStencil;
  info.pColorBlendState = &colorBlend;
  info.pDynamicState = &state.dynamicState;
  info.layout = layout;
  info.renderPass = renderPass;
  info.subpass = subpass;
  // -1 means no base pipeline to derive from.
  info.basePipelineIndex = -1;
  VkPipeline out = VK_NULL_HANDLE;
  // A failed creation ends the program inside CreateGraphicsPipeline, so a returned handle is
  // never a silent failure.
  CreateGraphicsPipeline(*this, vkContext.device, info, out);
  return out;
}

VkPipeline Pipeline::PrepassPipeline(PrepassSubpass subpass, bool forwardLight, VkRenderPass compatiblePass) {
  // Without a recipe, as after DestroyVulkanObjects, no variant can be made and null is returned.
  if (!Built() || recipe == nullptr) return VK_NULL_HANDLE;
  const bool light = forwardLight && forwardLightPipeline != VK_NULL_HANDLE;
  const bool depthOnly = subpass == PrepassSubpass::Depth;
  // Four cached variants: the depth subpass uses index 0 or 1, the other subpass 2 or 3, plus 1
  // for the light modules; asking for Depth with light when no forward-light pipeline exists falls
  // back to index 0.
  VkPipeline& variant = prepassPipelines[(depthOnly ? 0 : 2) + (light ? 1 : 0)];
  // Made once on first request, for subpass 0 (depth only) or subpass 1 of the given pass; later
  // calls return the cached handle whatever pass they pass, which Vulkan allows for any compatible
  // render pass.
  if (variant == VK_NULL_HANDLE) variant = CreateVariant(compatiblePass, depthOnly ? 0 : 1, depthOnly, light);
  return variant;
}

void Pipeline::AllocateDescriptorSets() {
  // One set per slot, allocated from the slot's layout; Vulkan needs a count above zero, hence the
  // early return when there are no slots.
  descriptorSets.assign(setCount, VK_NULL_HANDLE);
  if (setCount == 0) return;
  VkDescriptorSetAllocateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
  info.descriptorPool = vkContext.descriptorPool;
  info.descriptorSetCount = setCount;
  info.pSetLayouts = setLayouts.data();
  if (vkAllocateDescriptorSets(vkContext.device, &info, descriptorSets.data()) != VK_SUCCESS) {
    PrintError(messages::vulkan::setsFailed);
    // On failure every slot is reset to null; the pipeline itself is still built.
    descriptorSets.assign(setCount, VK_NULL_HANDLE);
  }
}

void Pipeline::BindDescriptorSets(VkCommandBuffer commandBuffer, const VkDescriptorSet* sets,
                                  uint32_t dynamicOffsetCount, const uint32_t* dynamicOffsets) const {
  const uint8_t cameraSlot = reserved[Camera].setSlot;
  // Each call binds run.count consecutive set numbers starting at run.firstSet, taking the sets
  // from slot run.firstSlot of the array indexed by slot.
  for (const DescriptorBindRun& run : DescriptorBindRuns(setNumbers)) {
    // Only the run holding the camera's slot gets the dynamic offsets: a camera in slot 2 with a
    // run covering slots 1 and 2 gets them, every other run gets none.
    const bool holdsCamera = cameraSlot >= run.firstSlot && cameraSlot < run.firstSlot + run.count;
    vkCmdBindDescriptorSets(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, run.firstSet, run.count,
                            sets + run.firstSlot, holdsCamera ? dynamicOffsetCount : 0,
                            holdsCamera ? dynamicOffsets : nullptr);
  }
}

void Pipeline::DestroyVulkanObjects(VkDevice device, VkDescriptorPool pool) {
  for (size_t slot = 0; slot < setLayouts.size(); ++slot) {
    // Sets are freed one by one, which Vulkan allows only when the pool was created with the free
    // descriptor set flag; the pool must be the one the sets came from.
    if (slot < descriptorSets.size() && descriptorSets[slot] != VK_NULL_HANDLE)
      vkFreeDescriptorSets(device, pool, 1, &descriptorSets[slot]);
    if (setLayouts[slot] != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(device, setLayouts[slot], nullptr);
  }
  if (gapSetLayout != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(device, gapSetLayout, nullptr);
  if (layout != VK_NULL_HANDLE) vkDestroyPipelineLayout(device, layout, nullptr);
  if (pipeline != VK_NULL_HANDLE) vkDestroyPipeline(device, pipeline, nullptr);
  if (forwardLightPipeline != VK_NULL_HANDLE) vkDestroyPipeline(device, forwardLightPipeline, nullptr);
  for (VkPipeline& variant : prepassPipelines) {
    if (variant != VK_NULL_HANDLE) vkDestroyPipeline(device, variant, nullptr);
    variant = VK_NULL_HANDLE;
  }
  // Dropping the recipe makes later PrepassPipeline calls return null; every handle and count is
  // cleared so a second call destroys nothing twice.
  recipe.reset();
  gapSetLayout = VK_NULL_HANDLE;
  layout = VK_NULL_HANDLE;
  pipeline = forwardLightPipeline = VK_NULL_HANDLE;
  descriptorSets.clear();
  setNumbers.clear();
  setLayouts.clear();
  sharedSets.clear();
  setCount = sharedSetCount = 0;
}

Pipeline* CreatePipeline(const VkRenderPass& renderPass, const PipelineSettings& settings) {
  // Ownership passes to the caller through the raw pointer; the pipeline is returned even when
  // Build stopped early, with its handles left null.
  auto pipeline = std::make_unique<Pipeline>();
  pipeline->Build(renderPass, settings);
  return pipeline.release();
}

} // namespace zel
