// The compiled shader container: a count, a table of absolute entry offsets,
// and per entry a zero-terminated stage name, a byte length and the stage code
// (SPIR-V words, or shader text for the "_gl" stage names). All integers are
// little-endian uint32; there is no magic, version or padding.
//
// Limits: the reader trusts nothing in the file (every offset and length is
// checked against its size); a SPIR-V entry whose length is not a multiple of
// four keeps only its whole words.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

enum class ShaderStage : uint8_t { Other = 0, Vertex = 1, Fragment = 2, Compute = 3 };

// One entry of a container, in entry order.
struct ShaderStageSource {
  std::string name;
  ShaderStage stage = ShaderStage::Other;
  bool isText = false;
  std::vector<uint32_t> words; // SPIR-V entries
  std::string text;            // "_gl" entries
};

ShaderStage ShaderStageFromName(const std::string& name);
bool IsTextShaderStage(const std::string& name);

// Parses one container. Any bounds violation is a fatal error ("Shader file
// read error"); TryReadShaderFile reports it as an empty result instead.
std::vector<ShaderStageSource> ReadShaderFile(const std::vector<char>& bytes);
std::optional<std::vector<ShaderStageSource>> TryReadShaderFile(std::string_view bytes);

// Writes a container holding the stages in order, entries back to back after
// the offset table. Empty when there are no stages or a stage has no code: the
// reader needs bytes after the offset table and after every length field, so
// such a container would not read back.
std::vector<char> WriteShaderFile(const std::vector<ShaderStageSource>& stages);

// The shader name of a container's pack path ("Shaders/.engine/sprite.shader"
// gives ".engine/sprite"), before backslashes become '/'.
std::string ShaderNameFromPath(const std::filesystem::path& path);

} // namespace zel
