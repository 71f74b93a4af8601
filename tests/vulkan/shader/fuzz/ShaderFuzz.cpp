// libFuzzer entry for the shader container reader and loader: any bytes must
// be stored or refused without a crash, a hang, an out-of-bounds access or a
// runaway allocation; a broken placement rule of the reserved blocks is the
// fatal error it is meant to be. A container that reads must write and read
// back to the same stages.
#include "Engine/vulkan/shader/ShaderContainer.h"
#include "Engine/vulkan/shader/ShaderLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "shader_fuzzer: %s\n", what);
  std::abort();
}

bool SameStages(const std::vector<zel::ShaderStageSource>& a, const std::vector<zel::ShaderStageSource>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].stage != b[i].stage || a[i].isText != b[i].isText || a[i].words != b[i].words ||
        a[i].text != b[i].text)
      return false;
  return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  uintptr_t next = 0x1000;
  size_t live = 0;
  const zel::CreateModuleFunction create = [&](const std::vector<uint32_t>&) {
    ++live;
    return reinterpret_cast<VkShaderModule>(next += 8);
  };
  const zel::DestroyModuleFunction destroy = [&](VkShaderModule) { --live; };
  try {
    zel::AddShaderContainer("Shaders/fuzz.shader", bytes, create, destroy);
  } catch (const std::runtime_error&) {
    // A reserved block in the wrong place: the fatal error of the loader.
  }
  zel::ClearShaderModules(destroy);
  if (live != 0) Fail("a module was created and never destroyed");

  const auto stages = zel::TryReadShaderFile(bytes);
  if (!stages) return 0;
  const std::vector<char> written = zel::WriteShaderFile(*stages);
  if (written.empty()) return 0; // no stages, or one without code: not writable
  const auto again = zel::TryReadShaderFile(std::string_view(written.data(), written.size()));
  if (!again || !SameStages(*stages, *again)) Fail("a container changed after writing and reading back");
  return 0;
}
