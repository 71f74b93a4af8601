// Shader loading from the resource pack.
#include "Engine/vulkan/PipelineShaders.h"

#include "Engine/assets/pack/Resources.h"
#include "Engine/core/Log.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/shader/Messages.h"

#include <string_view>

namespace zel {

namespace {

// Destroys the module of a stage the table refused (a duplicate key).
void DestroyModule(VkShaderModule module) { vkDestroyShaderModule(vkContext.device, module, nullptr); }

} // namespace

VkShaderModule CreateShaderModule(const std::vector<uint32_t>& words) {
  VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
  // Vulkan takes the code size in bytes, so 256 words become 1024 bytes.
  info.codeSize = words.size() * 4;
  info.pCode = words.data();
  VkShaderModule module = VK_NULL_HANDLE;
  // An empty word list is refused before Vulkan is called and is reported like a creation failure.
  if (words.empty() || vkCreateShaderModule(vkContext.device, &info, nullptr, &module) != VK_SUCCESS) {
    PrintError(messages::shader::moduleFailed);
    return VK_NULL_HANDLE;
  }
  return module;
}

void LoadShader(const ResourceEntry& entry) {
  const std::vector<char> bytes = Resources::Load_ShaderBytes(entry.name);
  if (bytes.empty()) return; // the loader has reported it
  // The container is parsed elsewhere. These two callbacks let it create a module for each stage
  // and destroy any stage the table refuses.
  AddShaderContainer(entry.name, std::string_view(bytes.data(), bytes.size()), CreateShaderModule, DestroyModule);
}

void LoadAllShaders() {
  std::vector<ResourceEntry> files;
  Resources::ListFilesRecursive("Shaders", files);
  for (const ResourceEntry& file : files) {
    const size_t dot = file.name.rfind('.');
    // The extension runs from the last dot of the whole path, so "a.b.shader" gives ".shader". A
    // name with no dot is compared whole and never matches.
    const std::string extension = dot == std::string::npos ? file.name : file.name.substr(dot);
    if (extension == ".shader") LoadShader(file);
  }
}

} // namespace zel
