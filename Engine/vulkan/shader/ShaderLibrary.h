// The table of loaded shader stages, keyed by shader name, one backslash and
// the stage name (".engine/sprite\vert"). Filled once at start-up, read-only
// afterwards; pipelines keep plain pointers to its records, which stay at the
// same address until the table is cleared at shutdown.
//
// The table logic needs no device: module creation is handed in, so tests and
// tools run it headless.
#pragma once

#include "Engine/vulkan/shader/ShaderReflection.h"

#include <vulkan/vulkan_core.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zel {

struct ShaderModule {
  VkShaderModule module = VK_NULL_HANDLE; // null when creation failed
  ShaderReflection reflection;
};

extern std::unordered_map<std::string, std::unique_ptr<ShaderModule>> loadedShaderModules;

std::string ShaderKey(const std::string& shaderName, const std::string& stageName);

// The loaded stage under that key, or null.
ShaderModule* FindShaderModule(const std::string& key);

using CreateModuleFunction = std::function<VkShaderModule(const std::vector<uint32_t>& words)>;
using DestroyModuleFunction = std::function<void(VkShaderModule)>;

// Parses one container read from the pack path `packPath` and stores each
// SPIR-V stage (text stages are skipped) under its key; a key already present
// keeps its first record and the new module is destroyed at once. A corrupt
// container, or one with a stage that fails SPIR-V validation or reflection,
// is logged and skipped whole, so start-up goes on and the pipelines that need
// it report their missing shader. Broken placement rules of the engine's
// reserved blocks stay fatal errors. Returns the number of stages stored.
int AddShaderContainer(const std::string& packPath, std::string_view bytes, const CreateModuleFunction& create,
                       const DestroyModuleFunction& destroy);

// Destroys every module and empties the table.
void ClearShaderModules(const DestroyModuleFunction& destroy);

} // namespace zel
