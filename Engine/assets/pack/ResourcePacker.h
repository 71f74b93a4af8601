// The pack builder: turns a project's resources folder into a ".brelk" pack
// (format in detail/PackFormat.h). It walks the folder breadth-first (entries
// of one folder sorted by name, so a pack is the same on every machine;
// directory links are not followed), builds the directory in memory, writes
// every file's data block behind it (unchanged, or through the converter of its
// extension) and writes the directory last.
//
// Compiled shaders: a ".shader" source below the folder's "Shaders" folder is
// packed as its compiled container, read unchanged from the shader cache
// ("VK shader cache" beside the packed folder) under the same relative name
// with ".zelshader". The containers are made by the build (glslc); a source
// without one calls ShaderCompiler::CompileShaders, which cannot compile here
// and ends with its fatal error.
//
// Any name the reader could not read back, unreadable source or failed write
// ends the pack with an error: the partial file is deleted and no success line
// is printed. The builder paths are globals, so two packs must not run at once.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zel {
class BinaryWriter;
}

namespace zel::ResourcePacker {

// One folder or file met by the walk.
struct Node {
  bool isFolder = false;
  bool isFile = false;         // a regular file; neither flag for any other kind of entry
  std::string path;            // the walk's full path (for the root, the packed folder)
  std::string name;            // the bare name ("Resources" for the root, which is never written)
  std::string extension;       // files: the text after the last '.', or the whole name without one
  std::size_t recordIndex = 0; // where the record's isFile byte sits in the directory
  std::vector<std::unique_ptr<Node>> children;
};

// Writes the converted entry for the source file; false after logging why.
using ConvertFunction = std::function<bool(const std::string& sourcePath, BinaryWriter& writer)>;

struct Converter {
  std::string extension;
  ConvertFunction convert;
};

// Slot 0 "fbx" (the model converter, ConvertFbx),
// slot 1 "shader"; the other slots are empty and match nothing.
inline constexpr std::size_t converterSlots = 80;
extern std::array<Converter, converterSlots> converters;

// Set by Pack, read by ConvertShader: the packed folder (no trailing
// separator) and the folder of compiled shader containers.
extern std::string packFolder;
extern std::string shaderCacheFolder;

// Packs `resourcesFolder` into `outputPath`; false when no pack was written.
bool Pack(const std::filesystem::path& outputPath, const std::filesystem::path& resourcesFolder);

// The first slot whose extension equals `extension` byte for byte and which
// has a converter, or -1.
int32_t FindConverter(const std::string& extension);

// Converts an FBX source into engine model data (ModelData.h); false when
// the source is not a readable FBX file.
bool ConvertFbx(const std::string& sourcePath, BinaryWriter& writer);

// Copies the compiled container of a ".shader" source below packFolder's
// "Shaders" folder unchanged into the writer.
bool ConvertShader(const std::string& sourcePath, BinaryWriter& writer);

// Re-encodes a PNG source upside down (rows flipped), with alpha when the
// source had it. In no slot of the table; false when the source cannot be
// decoded or encoded (the codec prints why).
bool ConvertGenericImage(const std::string& sourcePath, BinaryWriter& writer);

// One progress line, "[" + 50 cells + "] " + percent + "%\n", and printing it
// to standard output (not through the log).
std::string FormatProgress(int32_t total, int32_t done);
void PrintProgress(int32_t total, int32_t done);

} // namespace zel::ResourcePacker

namespace zel::ShaderCompiler {
// Shader sources are compiled by the build, never by the running engine: this
// always ends with the fatal error "ShaderCompiler::CompileShaders() should not
// be run outside of editor mode!".
[[noreturn]] void CompileShaders(const std::filesystem::path& projectFolder);
} // namespace zel::ShaderCompiler
