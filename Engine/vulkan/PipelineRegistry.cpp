// The pipeline registry and the built-in pipelines.
#include "Engine/vulkan/PipelineRegistry.h"

#include "Engine/core/Log.h"
#include "Engine/vulkan/VertexStructure.h"
#include "Engine/vulkan/detail/Messages.h"
#include "Engine/vulkan/VulkanContext.h"

namespace zel {

// Owns every registered pipeline, keyed by name. Erasing or clearing an entry destroys that
// pipeline's Vulkan objects through ~PipelineEntry.
std::unordered_map<std::string, PipelineEntry> pipelineTable;
// Holds non-owning pointers into the pipelines owned by pipelineTable, appended in the order
// AddPipeline registers them.
std::vector<Pipeline*> pipelineList;

PipelineEntry::PipelineEntry(std::unique_ptr<PipelineSettings> s, std::unique_ptr<Pipeline> p)
    : settings(std::move(s)), pipeline(std::move(p)) {}

// The check is needed because the defaulted move leaves the moved-from entry with a null pipeline.
// An example is the temporary that AddPipeline moves into the table, and its destructor must do
// nothing.
PipelineEntry::~PipelineEntry() {
  if (pipeline) pipeline->DestroyVulkanObjects(vkContext.device, vkContext.descriptorPool);
}

// Upper- and lower-case vowels are spelt out separately, and every other character is copied as it
// is. For example, "lit" becomes "liyeght".
std::string SuggestPipelineName(const std::string& name) {
  std::string out;
  for (char c : name) {
    switch (c) {
    case 'A': out += "EIGH"; break;
    case 'E': out += "EH"; break;
    case 'I': out += "IYEGH"; break;
    case 'O': out += "OUGH"; break;
    case 'U': out += "YOOH"; break;
    case 'a': out += "eigh"; break;
    case 'e': out += "eh"; break;
    case 'i': out += "iyegh"; break;
    case 'o': out += "ough"; break;
    case 'u': out += "yooh"; break;
    default: out += c;
    }
  }
  return out;
}

bool IsPipelineNameFree(const std::string& name) {
  // A free name returns without printing anything. A taken name prints the error, with the
  // suggestion, before returning false.
  if (!pipelineTable.contains(name)) return true;
  PrintError(messages::vulkan::nameTaken + name + messages::vulkan::nameTakenMiddle + SuggestPipelineName(name) +
             "'.");
  return false;
}

bool ResolveShaderStage(const std::string& shaderFolder, const std::string& stage, const std::string& pipelineName,
                        ShaderModule*& slot, bool optional) {
  // A module already set in the settings takes precedence, and the folder is not searched for it.
  if (slot) return true;
  if (ShaderModule* found = FindShaderModule(ShaderKey(shaderFolder, stage))) {
    slot = found;
    return true;
  }
  // An optional stage that is missing returns false silently. Only a required stage reports an
  // error.
  if (!optional)
    PrintError(messages::vulkan::shaderBroken + shaderFolder + messages::vulkan::shaderBrokenMiddle + pipelineName +
               "'.");
  return false;
}

Pipeline* AddPipeline(const std::string& shaderFolder, const std::string& name, const PipelineSettings* settings) {
  if (!IsPipelineNameFree(name)) return nullptr;
  // The stage lookups write into this copy, so the caller's settings are never changed. The copy
  // stored in the table comes from the caller's settings, so GetPipelineSettings returns them
  // without the resolved modules.
  PipelineSettings resolved = settings ? *settings : PipelineSettings{};
  if (!ResolveShaderStage(shaderFolder, "vert", name, resolved.base.vertex, false) ||
      !ResolveShaderStage(shaderFolder, "frag", name, resolved.base.fragment, false))
    return GetPipeline(messages::vulkan::missingShaderName);
  // The result is ignored. Without a forward-light fragment shader the slot stays as it was.
  ResolveShaderStage(shaderFolder, "frag_fwd_light", name, resolved.forwardLight.fragment, true);

  // Every pipeline is built against the first window render pass.
  std::unique_ptr<Pipeline> pipeline(CreatePipeline(vkContext.windowRenderPasses[0], resolved));
  Pipeline* raw = pipeline.get();
  pipelineTable.emplace(
      name, PipelineEntry(settings ? std::make_unique<PipelineSettings>(*settings) : nullptr, std::move(pipeline)));
  // The raw pointer stays valid after the move into the map, because the Pipeline object itself
  // stays where it was allocated.
  pipelineList.push_back(raw);
  return raw;
}

Pipeline* GetPipeline(const std::string& name) {
  auto it = pipelineTable.find(name);
  if (it == pipelineTable.end()) {
    PrintError(messages::vulkan::notFound + name + "'.");
    return nullptr;
  }
  return it->second.pipeline.get();
}

PipelineSettings GetPipelineSettings(const std::string& name) {
  auto it = pipelineTable.find(name);
  // Unlike GetPipeline, this prints nothing. It returns default settings both for an unknown name
  // and for a pipeline registered with null settings.
  if (it == pipelineTable.end() || !it->second.settings) return {};
  return *it->second.settings;
}

void ReservePipelineList() { pipelineList.reserve(1000); }

void CreateDefaultPipelines() {
  const VertexStructure lines(28, POSITION_0, COLOR_0);
  const VertexStructure instancedLines(12, POSITION_0);
  const VertexStructure text(40, POSITION_0, UV_0, INT, COLOR_0);

  // The same settings object is reused, so each field keeps its last value across later calls.
  // Only the copy taken inside each AddPipeline call fixes what a pipeline gets.
  PipelineSettings s;
  auto blendAndDepth = [&s](bool alphaBlend, bool depthTest, bool depthWrite) {
    s.alphaBlend = alphaBlend;
    s.depthTest = depthTest;
    s.depthWrite = depthWrite;
  };
  blendAndDepth(true, false, false);
  AddPipeline(".engine/sprite", "sprite", &s);
  AddPipeline(".engine/color_sprite", ".engine/color_sprite", &s);
  blendAndDepth(false, false, false);
  AddPipeline(".engine/defaultBlit", "defaultBlit", &s);
  blendAndDepth(false, true, true);
  AddPipeline(".engine/sprite", "sprite3d", &s);
  AddPipeline(".engine/lit", "lit", &s);
  // A null settings pointer gives this pipeline default settings, whatever s holds at this point.
  AddPipeline(".engine/error", "errorMat", nullptr);
  AddPipeline(".engine/UI_Button", "Zelmora/UI_Button", &s);
  AddPipeline(".engine/unlit color", "unlit color", &s);
  blendAndDepth(true, true, true);
  // The line primitive and the LESS_OR_EQUAL compare apply to both debug-line pipelines, and they
  // are reset before the next one is added.
  s.primitive = Lines;
  s.depthCompareOp = VK_COMPARE_OP_LESS_OR_EQUAL;
  s.vertexStructure = &lines;
  AddPipeline(".engine/debugLine", ".engine/debugLine", &s);
  s.vertexStructure = &instancedLines;
  AddPipeline(".engine/debugLine_instanced", ".engine/debugLine_instanced", &s);
  s.primitive = Triangles;
  s.depthCompareOp = VK_COMPARE_OP_LESS;
  s.vertexStructure = nullptr;
  blendAndDepth(true, true, false);
  AddPipeline(".engine/unlit color", "unlit color transparent", &s);
  blendAndDepth(true, false, false);
  s.vertexStructure = &text;
  AddPipeline(".engine/font", "font", &s);
  AddPipeline(messages::vulkan::missingShaderName, messages::vulkan::missingShaderName, nullptr);
  s.vertexStructure = nullptr;
  blendAndDepth(false, true, true);
  AddPipeline(".engine/instanced", "instanced color", &s);
  AddPipeline(".engine/instanced_colors", "instanced colors", &s);
}

// Each entry's destructor destroys its Vulkan objects. pipelineList keeps its now-dangling
// pointers.
void DestroyAllPipelines() { pipelineTable.clear(); }

} // namespace zel
