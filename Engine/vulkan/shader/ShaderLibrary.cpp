// Filling and clearing the loaded-stage table.
#include "Engine/vulkan/shader/ShaderLibrary.h"

#include "Engine/core/Log.h"
#include "Engine/vulkan/shader/Messages.h"
#include "Engine/vulkan/shader/ShaderContainer.h"

#include <spirv_cross.hpp>

#include <algorithm>
#include <stdexcept>
#include <utility>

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
    PrintError(std::string(messages::shader::readError) + ": '" + packPath + "'");
    return 0;
  }
  // Every SPIR-V stage is validated and reflected before anything is stored:
  // a container with one bad stage is skipped whole, so no pipeline gets a
  // vertex stage without the fragment stage it was written with.
  std::vector<std::pair<const ShaderStageSource*, std::unique_ptr<ShaderModule>>> records;
  for (const ShaderStageSource& stage : *stages) {
    if (stage.isText) continue;
    auto refuse = [&](const std::string& reason) {
      PrintError(std::string(messages::shader::badSpirv) + stage.name + "' of '" + packPath + "': " + reason +
                 messages::shader::containerSkipped);
    };
    if (std::optional<std::string> problem = FindSpirvProblem(stage.words)) {
      refuse(*problem);
      return 0;
    }
    auto record = std::make_unique<ShaderModule>();
    try {
      record->reflection = ReflectShader(stage.words, packPath, stage.stage == ShaderStage::Vertex);
    } catch (const spirv_cross::CompilerError& e) {
      refuse(e.what());
      return 0;
    } catch (const std::runtime_error&) {
      throw; // a broken placement rule: a fatal error, already reported
    } catch (const std::exception& e) {
      refuse(e.what());
      return 0;
    } catch (...) {
      refuse(messages::shader::spirvRejected);
      return 0;
    }
    records.emplace_back(&stage, std::move(record));
  }

  int stored = 0;
  for (auto& [stage, record] : records) {
    record->module = create(stage->words);
    const std::string key = ShaderKey(name, stage->name);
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
