// Loading the pack's compiled shader containers at start-up into the stage
// table (Engine/vulkan/shader/ShaderLibrary.h). The graphics shutdown
// destroys their modules (ShaderModules_Shutdown, Graphics.h). Main thread only.
#pragma once

#include "Engine/assets/pack/ResourcePack.h"
#include "Engine/vulkan/shader/ShaderLibrary.h"

#include <cstdint>
#include <vector>

namespace zel {

// Every ".shader" file below the pack folder "Shaders", in directory order.
void LoadAllShaders();
// One container; the entry's name is its full pack path.
void LoadShader(const ResourceEntry& entry);
// A module on the engine's device; null after "Failed to create a shader module".
VkShaderModule CreateShaderModule(const std::vector<uint32_t>& words);

} // namespace zel
