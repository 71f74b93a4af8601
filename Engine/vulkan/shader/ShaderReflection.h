// Reflection of one SPIR-V stage: its uniform and storage blocks, combined
// image samplers and push-constant members, with the engine's reserved blocks
// (ZEL_MISC, ZEL_CAMERA, ZEL_TRANSFORM, ZEL_LIGHTING, ZEL_BLIT) and the
// reserved sampler ZEL_BLIT_SAMPLER marked by name.
//
// Limits: separate samplers and textures are not reflected (use combined
// sampler2D); block sizes count only the members the stage reads.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zel {

inline constexpr uint8_t reflectionAbsent = 255;

inline constexpr std::array<const char*, 5> reservedBufferNames = {"ZEL_MISC", "ZEL_CAMERA", "ZEL_TRANSFORM",
                                                                   "ZEL_LIGHTING", "ZEL_BLIT"};
inline constexpr const char* blitSamplerName = "ZEL_BLIT_SAMPLER";

struct ShaderReflection {
  struct Buffer {
    std::string name;
    uint8_t set = 0;
    uint32_t binding = 0;
    uint16_t size = 0;
    bool dynamic = false;
    bool storage = false;
  };
  struct Sampler {
    uint8_t set = 0;
    uint32_t binding = 0;
    std::string name;
  };
  struct PushConstant {
    bool vertexStage = false;
    std::string name;
    uint16_t offset = 0;
    uint8_t size = 0;
  };

  std::vector<Buffer> buffers;
  std::vector<Buffer> reservedBuffers;
  std::vector<Sampler> samplers;
  std::vector<PushConstant> pushConstants;
  uint16_t pushConstantSize = 0;

  // Positions in reservedBuffers (samplers for blitSampler); 255 when absent.
  uint8_t misc = reflectionAbsent;
  uint8_t camera = reflectionAbsent;
  uint8_t transform = reflectionAbsent;
  uint8_t lighting = reflectionAbsent;
  uint8_t blit = reflectionAbsent;
  uint8_t blitSampler = reflectionAbsent;

  // The reserved block of that index (misc, camera, ...), or null.
  const Buffer* Reserved(uint8_t index) const {
    return index < reservedBuffers.size() ? &reservedBuffers[index] : nullptr;
  }
};

bool IsReservedBufferName(const std::string& name);

// Checks one stage with the SPIR-V validator (Vulkan 1.1 rules): header,
// id bounds, instruction stream and the module's semantics. SPIRV-Cross
// trusts its input, so only validated words reach ReflectShader. Nothing when
// the stage is valid, otherwise the validator's first error.
std::optional<std::string> FindSpirvProblem(const std::vector<uint32_t>& words);

// Reflects one stage. `path` (the container's pack path) prefixes the
// placement messages. Broken placement rules are fatal errors; malformed
// SPIR-V raises SPIRV-Cross's own exception (a std::runtime_error), or worse:
// check stages with FindSpirvProblem first.
ShaderReflection ReflectShader(const std::vector<uint32_t>& words, const std::string& path, bool vertexStage);

} // namespace zel
