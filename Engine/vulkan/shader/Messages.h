// Message texts of the shader container reader, the shader table and reflection.
#pragma once

namespace zel::messages::shader {

inline constexpr const char* readError = "Shader file read error";
inline constexpr const char* setRange = "Shader uniform set number must be between 0-127";
inline constexpr const char* bindingRange = "Shader uniform binding number must be between 0-127";
// Both follow the container's pack path.
inline constexpr const char* transformPlacement = ": ZEL_TRANSFORM buffer MUST have set = 0, binding = 0";
inline constexpr const char* blitPlacement = ": ZEL_BLIT buffer MUST have same set as ZEL_BLIT_SAMPLER";
// Followed by the stage name, "' of '", the pack path and the parser's reason.
// The container is then skipped whole.
inline constexpr const char* badSpirv = "Invalid SPIR-V in shader stage '";
inline constexpr const char* containerSkipped = "; the shader is not loaded";
// The validator refused a stage without saying why.
inline constexpr const char* spirvRejected = "rejected by the SPIR-V validator";
inline constexpr const char* moduleFailed = "Failed to create a shader module";

} // namespace zel::messages::shader
