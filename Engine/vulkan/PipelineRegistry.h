// The pipeline registry: pipelines made from a shader folder and registered
// under a unique name, found by name everywhere else, and the thirteen
// built-in pipelines made at start-up. Main thread only.
//
// Limits: entries are only removed all at once, at shutdown; a registered
// settings copy keeps the caller's vertex-structure pointer, which is only
// valid during AddPipeline.
#pragma once

#include "Engine/vulkan/Pipeline.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zel {

// One registered pipeline; move-only. Its destructor destroys the pipeline's
// Vulkan objects (device and descriptor pool of the engine).
struct PipelineEntry {
  std::unique_ptr<PipelineSettings> settings; // as passed; null when none was
  std::unique_ptr<Pipeline> pipeline;

  PipelineEntry() = default;
  PipelineEntry(std::unique_ptr<PipelineSettings> s, std::unique_ptr<Pipeline> p);
  PipelineEntry(PipelineEntry&&) noexcept = default;
  PipelineEntry& operator=(PipelineEntry&&) noexcept = default;
  ~PipelineEntry();
};

extern std::unordered_map<std::string, PipelineEntry> pipelineTable;
// Pipelines in registration order; not emptied by DestroyAllPipelines and not
// to be walked afterwards.
extern std::vector<Pipeline*> pipelineList;

Pipeline* AddPipeline(const std::string& shaderFolder, const std::string& name, const PipelineSettings* settings);
Pipeline* GetPipeline(const std::string& name);
PipelineSettings GetPipelineSettings(const std::string& name);
bool IsPipelineNameFree(const std::string& name);
// The suggestion offered for a taken name: vowels spelt out ("sprite" -> "spriyeghteh").
std::string SuggestPipelineName(const std::string& name);
bool ResolveShaderStage(const std::string& shaderFolder, const std::string& stage, const std::string& pipelineName,
                        ShaderModule*& slot, bool optional);
void ReservePipelineList();
void CreateDefaultPipelines();
void DestroyAllPipelines();

} // namespace zel
