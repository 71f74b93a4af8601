// Filling and clearing the loaded-stage table.
#include "Engine/vulkan/shader/ShaderLibrary.h"

#include "Engine/core/Log.h"
#include "Engine/vulkan/shader/Messages.h"
#include "Engine/vulkan/shader/ShaderContainer.h"

#include <spirv_cross.hpp>

#include <algorithm>

namespace zel {

std::unordered_map<std::string, std::unique_ptr<ShaderModule>> loadedShaderModules;

std::string ShaderKey(const std::string& shaderName, const std::string& stageName) {
  return shaderName + '\\' + stageName;
}

ShaderModule* FindShaderModule(const std::string& key) {
  auto it = loadedShaderModules.find(key);
  return it == loadedShaderModules.end() ? nullptr : it->second.get();
}

int AddShaderContainer(const std::string& packPath, std::string_view bytes, const CreateModuleFunction& create,
                       const DestroyModuleFunction& destroy) {
  std::string name = ShaderNameFromPath(packPath);
  std::replace(name.begin(), name.end(), '\\', '/');

  auto stages = TryReadShaderFile(bytes);
  if (!stages) {
    PrintError(std::string(shader_messages::readError) + ": '" + packPath + "'");
    return 0;
  }
  int stored = 0;
  for (ShaderStageSource& stage : *stages) {
    if (stage.isText) continue;
    auto record = std::make_unique<ShaderModule>();
    try {
      record->reflection = ReflectShader(stage.words, packPath, stage.stage == ShaderStage::Vertex);
    } catch (const spirv_cross::CompilerError& e) {
      PrintError(std::string(shader_messages::badSpirv) + stage.name + "' of '" + packPath + "': " + e.what());
      continue;
    }
    record->module = create(stage.words);
    const std::string key = ShaderKey(name, stage.name);
    if (loadedShaderModules.contains(key)) {
      if (record->module != VK_NULL_HANDLE) destroy(record->module);
      continue;
    }
    loadedShaderModules.emplace(key, std::move(record));
    ++stored;
  }
  return stored;
}

void ClearShaderModules(const DestroyModuleFunction& destroy) {
  for (auto& [key, record] : loadedShaderModules)
    if (record && record->module != VK_NULL_HANDLE) destroy(record->module);
  loadedShaderModules.clear();
}

} // namespace zel
