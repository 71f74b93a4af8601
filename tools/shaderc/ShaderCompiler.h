// Build-time shader compilation: splits a ".shader" source into its stage
// sections, compiles each SPIR-V stage with glslc (no shell), checks the
// result with the engine's own reader and reflection, and writes the
// container. Text stages ("_gl" names) are stored as written. A source may
// be held to an interface file: the names and sizes that the code setting its
// material relies on, checked against the reflection at build time.
//
// Source format: a line "#stage <name>" opens the section of that stage and
// runs to the next such line; before the first one only blank lines and "//"
// comments may stand. Each stage is compiled from a copy of the whole file in
// which every other line is blanked, so glslc's line numbers are the source's.
#pragma once

#include "Engine/vulkan/shader/ShaderContainer.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zel::shaderc {

struct StageSection {
  std::string name;
  std::string text; // the whole source with every line outside the section blanked
};

// The sections of a source in order, or an error text.
struct SplitResult {
  std::vector<StageSection> sections;
  std::string error;
};
SplitResult SplitStages(const std::string& source);

struct CompileRequest {
  std::filesystem::path glslc = "glslc";
  std::filesystem::path source;
  std::filesystem::path output;
  std::filesystem::path workFolder;
  std::vector<std::filesystem::path> includeFolders;
  std::filesystem::path depfile; // none when empty
  std::filesystem::path interfaceFile; // none when empty; see CheckInterface
};

// Compiles and writes the container; false after printing why to standard error.
bool CompileShader(const CompileRequest& request);

// Checks compiled stages against an interface text, one requirement a line
// (blank lines and lines starting with '#' are skipped):
//   sampler <name>          a combined image sampler some stage reads
//   block <name> <bytes>    a uniform block of that declared size (std140)
//   push <name> <bytes>     a push-constant member of that size some stage reads
// Push constants must also stay within 128 bytes in all. Empty when every
// requirement holds; otherwise one line per broken requirement.
std::string CheckInterface(const std::string& requirements, const std::vector<zel::ShaderStageSource>& stages);

// Escapes a path for a make-style dependency file (blanks, '#' and '$'; a path ending in a backslash is not supported).
std::string EscapeDepfilePath(const std::string& path);

// The prerequisites of a make-style dependency rule as glslc writes it.
std::vector<std::string> ParseDepfilePrerequisites(const std::string& text);

} // namespace zel::shaderc
