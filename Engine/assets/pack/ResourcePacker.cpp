#include "Engine/assets/pack/ResourcePacker.h"

#include "Engine/assets/image/PngDecoder.h"
#include "Engine/assets/image/PngEncoder.h"
#include "Engine/assets/model/ModelData.h"
#include "Engine/assets/model/FbxImport.h"
#include "Engine/assets/pack/Messages.h"
#include "Engine/assets/pack/detail/PackFormat.h"
#include "Engine/core/ByteWriter.h"
#include "Engine/core/Log.h"
#include "Engine/core/Zel.h"
#include "Engine/platform/Numbers.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace zel::ResourcePacker {

namespace fs = std::filesystem;
namespace msg = messages::pack;

std::array<Converter, converterSlots> converters = [] {
  std::array<Converter, converterSlots> table;
  table[0] = {"fbx", ConvertFbx};
  table[1] = {"shader", ConvertShader};
  return table;
}();

std::string packFolder;
std::string shaderCacheFolder;

namespace {

constexpr const char* shaderCacheName = "VK shader cache";
constexpr const char* shadersFolderName = "Shaders";
constexpr const char* containerExtension = ".zelshader";

std::string ExtensionOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

void ReportUnreadable(const std::string& path) { PrintError(msg::couldNotReadPrefix + path + msg::couldNotReadSuffix); }

// The container ConvertShader copies for a ".shader" source: its path below
// packFolder's "Shaders" folder without the extension, in the cache. Empty
// when the source does not lie below that folder.
std::string ContainerPathFor(const std::string& sourcePath) {
  const std::string prefix = packFolder + "/" + shadersFolderName + "/";
  if (sourcePath.size() <= prefix.size() || sourcePath.compare(0, prefix.size(), prefix) != 0) return {};
  std::size_t end = sourcePath.rfind('.');
  const std::size_t slash = sourcePath.rfind('/');
  if (end == std::string::npos || end < slash) end = sourcePath.size(); // "shader" without a dot
  return shaderCacheFolder + "/" + sourcePath.substr(prefix.size(), end - prefix.size()) + containerExtension;
}

// Every ".shader" source needs its compiled container in the cache; the build
// makes them, and a missing one can only be compiled in editor mode.
void CheckShaderContainers(const fs::path& project) {
  std::error_code ec;
  if (!fs::exists(project, ec)) return;
  const fs::path cache = shaderCacheFolder;
  const fs::path shaders = fs::path(packFolder) / shadersFolderName;
  if (!fs::exists(cache, ec)) {
    if (!fs::exists(shaders, ec)) return;
    fs::create_directories(cache, ec);
  }
  bool missing = false;
  for (fs::recursive_directory_iterator it(shaders, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string source = it->path().string();
    if (!it->is_regular_file(ec) || ExtensionOf(it->path().filename().string()) != "shader") continue;
    const std::string container = ContainerPathFor(source);
    if (fs::is_regular_file(container, ec)) continue;
    PrintError(msg::missingShaderPrefix + container + msg::missingShaderMiddle + source + msg::missingShaderSuffix);
    missing = true;
  }
  if (missing) ShaderCompiler::CompileShaders(project);
}

// A name the reader could not read back is refused rather than packed.
bool CheckName(const Node& node) {
  const char* problem = nullptr;
  if (node.name.find('\\') != std::string::npos)
    problem = msg::nameHasBackslash;
  else if (node.name.size() > pack::maxNameLength)
    problem = msg::nameTooLong;
  else if (((node.name.size() + pack::recordFixedBytes) & 0xFF) == static_cast<unsigned char>(pack::listMarker))
    problem = msg::nameReadsAsMarker;
  if (!problem) return true;
  PrintError(msg::cannotPackPrefix + node.path + problem);
  return false;
}

// Breadth-first walk; `nodes` receives every node, the root first. The pack
// being written is left out when it lies inside the folder: it is truncated
// before the data is copied, so it would go into itself half written.
bool Walk(Node& root, const fs::path& outputPath, std::vector<Node*>& nodes) {
  nodes.push_back(&root);
  std::vector<Node*> queue{&root};
  for (std::size_t i = 0; i < queue.size(); ++i) {
    Node& folder = *queue[i];
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder.path, ec), end; !ec && it != end; it.increment(ec))
      entries.push_back(*it);
    if (ec) {
      ReportUnreadable(folder.path);
      return false;
    }
    // The operating system's listing order differs between machines; sorted
    // names keep the pack reproducible.
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
      return a.path().filename().native() < b.path().filename().native();
    });
    for (const fs::directory_entry& entry : entries) {
      std::error_code same;
      if (fs::equivalent(entry.path(), outputPath, same)) continue;
      auto node = std::make_unique<Node>();
      node->name = entry.path().filename().string();
      node->path = folder.path + "/" + node->name;
      if (entry.is_symlink(ec)) {
        if (entry.is_directory(ec))
          PrintWarning(msg::folderLinkSkippedPrefix + node->path + msg::folderLinkSkippedSuffix);
        else
          node->isFile = entry.is_regular_file(ec);
      } else {
        node->isFolder = entry.is_directory(ec);
        node->isFile = entry.is_regular_file(ec);
      }
      if (!CheckName(*node)) return false;
      if (node->isFile) node->extension = ExtensionOf(node->name);
      if (node->isFolder) queue.push_back(node.get());
      nodes.push_back(node.get());
      folder.children.push_back(std::move(node));
    }
  }
  return true;
}

void AppendLE(std::vector<unsigned char>& out, uint64_t value, int bytes) {
  unsigned char field[8];
  pack::PutLE(field, value, bytes);
  out.insert(out.end(), field, field + bytes);
}

// The directory: the root's list, then the list of every folder with children
// in the order of the folders' records; each folder record points at its list.
// `files` receives the file nodes in directory order.
std::vector<unsigned char> BuildDirectory(const std::vector<Node*>& nodes, std::vector<Node*>& files) {
  std::vector<unsigned char> dir(pack::headerText.begin(), pack::headerText.end());
  dir.push_back('X');
  dir.push_back('<');
  AppendLE(dir, 0, 8); // directoryEnd, filled in below
  for (Node* folder : nodes) {
    if (folder != nodes.front()) {
      if (!folder->isFolder || folder->children.empty()) continue; // keeps offset 0
      pack::PutLE(&dir[folder->recordIndex + 1], dir.size(), 8);
    }
    for (const auto& child : folder->children) {
      AppendLE(dir, child->name.size() + pack::recordFixedBytes, 4);
      dir.insert(dir.end(), child->name.begin(), child->name.end());
      child->recordIndex = dir.size();
      dir.push_back(child->isFile ? 1 : 0);
      AppendLE(dir, 0, 8);
      if (child->isFile) files.push_back(child.get());
    }
    dir.push_back(pack::listMarker);
  }
  pack::PutLE(&dir[pack::directoryEndOffset], dir.size(), 8);
  return dir;
}

bool WriteSize(std::ofstream& out, uint64_t size) {
  unsigned char field[4];
  pack::PutLE(field, size, 4);
  return bool(out.write(reinterpret_cast<const char*>(field), 4));
}

bool CopyRaw(std::ofstream& out, const Node& file) {
  std::ifstream in(file.path, std::ios::binary);
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  in.seekg(0);
  if (!in || length < 0) {
    ReportUnreadable(file.path);
    return false;
  }
  if (uint64_t(length) > pack::maxBlockSize) {
    PrintError(msg::cannotPackPrefix + file.path + msg::fileTooLarge);
    return false;
  }
  if (!WriteSize(out, uint64_t(length))) return false;
  std::vector<char> buffer(64 * 1024);
  for (uint64_t copied = 0; copied < uint64_t(length);) {
    const std::size_t piece = std::size_t(std::min<uint64_t>(buffer.size(), uint64_t(length) - copied));
    if (!in.read(buffer.data(), std::streamsize(piece))) {
      ReportUnreadable(file.path);
      return false;
    }
    if (!out.write(buffer.data(), std::streamsize(piece))) return false;
    copied += piece;
  }
  return true;
}

bool Convert(std::ofstream& out, const Node& file, const Converter& converter, uint64_t blockStart) {
  const uint64_t dataStart = blockStart + 4;
  out.seekp(std::streamoff(dataStart));
  BinaryWriter writer(out);
  if (!converter.convert(file.path, writer) || !out) return false;
  // The block ends where the file ends: nothing has been written behind it yet.
  out.seekp(0, std::ios::end);
  const uint64_t blockEnd = std::max<uint64_t>(uint64_t(out.tellp()), dataStart);
  if (blockEnd - dataStart > pack::maxBlockSize) {
    PrintError(msg::cannotPackPrefix + file.path + msg::fileTooLarge);
    return false;
  }
  out.seekp(std::streamoff(blockStart));
  if (!WriteSize(out, blockEnd - dataStart)) return false;
  return bool(out.seekp(std::streamoff(blockEnd)));
}

bool WriteData(std::ofstream& out, std::vector<unsigned char>& dir, const std::vector<Node*>& files) {
  const int32_t count = int32_t(files.size());
  const int32_t step = std::max(count / 50, 1);
  out.seekp(std::streamoff(dir.size()));
  for (int32_t i = 0; i < count; ++i) {
    if (i % step == 0) PrintProgress(count, i);
    const Node& file = *files[std::size_t(i)];
    const std::streamoff blockStart = out.tellp();
    if (blockStart < 0) return false;
    pack::PutLE(&dir[file.recordIndex + 1], uint64_t(blockStart), 8);
    const int32_t k = FindConverter(file.extension);
    const bool ok = k < 0 ? CopyRaw(out, file) : Convert(out, file, converters[std::size_t(k)], uint64_t(blockStart));
    if (!ok) return false;
  }
  out.seekp(0);
  return bool(out.write(reinterpret_cast<const char*>(dir.data()), std::streamsize(dir.size())));
}

} // namespace

int32_t FindConverter(const std::string& extension) {
  for (std::size_t i = 0; i < converters.size(); ++i)
    if (converters[i].convert && converters[i].extension == extension) return int32_t(i);
  return -1;
}

bool ConvertShader(const std::string& sourcePath, BinaryWriter& writer) {
  const std::string container = ContainerPathFor(sourcePath);
  if (container.empty()) {
    PrintError(msg::cannotPackPrefix + sourcePath + msg::shaderOutsideShaders);
    return false;
  }
  std::ifstream in(container, std::ios::binary);
  if (!in) {
    PrintError(msg::missingShaderPrefix + container + msg::missingShaderMiddle + sourcePath + msg::missingShaderSuffix);
    return false;
  }
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    ReportUnreadable(container);
    return false;
  }
  writer.Write(bytes.data(), bytes.size());
  return true;
}

bool ConvertFbx(const std::string& sourcePath, BinaryWriter& writer) {
  std::ifstream in(sourcePath, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.is_open() || in.bad()) {
    ReportUnreadable(sourcePath);
    return false;
  }
  ModelData model;
  if (!detail::ImportFbx(bytes.data(), bytes.size(), true, sourcePath, model)) return false;
  WriteModelData(writer, model, modelSeekNone);
  return true;
}

bool ConvertGenericImage(const std::string& sourcePath, BinaryWriter& writer) {
  const std::unique_ptr<PixelBuffer> pixels = LoadPngFile(sourcePath);
  if (!pixels) return false;
  pixels->FlipVertically();
  const std::vector<uint8_t> png = EncodePng(pixels.get(), pixels->sourceHadAlpha);
  if (png.empty()) return false;
  writer.Write(png.data(), png.size());
  return true;
}

std::string FormatProgress(int32_t total, int32_t done) {
  const float fraction = float(done) / float(total);
  const float filled = 50.0f * fraction;
  const float percent = 100.0f * fraction;
  std::string line = "[";
  for (int i = 0; i < 50; ++i)
    line += float(i) < filled ? '#' : ' ';
  line += "] ";
  // Whole percent, and one decimal only when it is not 0 (cut, not rounded).
  const std::string fixed = platform::FormatFixed(percent, 6);
  const std::size_t point = fixed.find('.');
  line += fixed.substr(0, point);
  if (point != std::string::npos && point + 1 < fixed.size() && fixed[point + 1] != '0') line += fixed.substr(point, 2);
  return line + "%\n";
}

void PrintProgress(int32_t total, int32_t done) {
  const std::string line = FormatProgress(total, done);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

bool Pack(const fs::path& outputPath, const fs::path& resourcesFolder) {
  PrintWarning(msg::z3dReminder);
  std::string folder = resourcesFolder.string();
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
    folder.pop_back();
  packFolder = folder;
  // A bare folder name has no parent in its text: its parent is the working folder.
  fs::path project = fs::path(folder).parent_path();
  if (project.empty()) project = ".";
  shaderCacheFolder = project.string() + "/" + shaderCacheName;
  // The pack path is left alone: pointing it at a folder would make every
  // later pack read of the process fail.
  Zel::dataFolder = project;
  CheckShaderContainers(project);

  Node root;
  root.isFolder = true;
  root.path = folder;
  root.name = "Resources";
  std::vector<Node*> nodes;
  std::vector<Node*> files;
  if (!Walk(root, outputPath, nodes)) return false;
  std::vector<unsigned char> dir = BuildDirectory(nodes, files);
  Print(msg::packingPrefix + std::to_string(files.size()) + msg::packingSuffix);

  std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
  if (!out) {
    PrintError(msg::writeFailed);
    return false;
  }
  bool ok = WriteData(out, dir, files);
  if (!ok && out.fail()) PrintError(msg::writeFailed);
  out.close();
  if (ok && out.fail()) {
    PrintError(msg::writeFailed);
    ok = false;
  }
  if (!ok) {
    // Only a file this call truncated is removed, never a device or other special file.
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(outputPath, ec))) fs::remove(outputPath, ec);
    return false;
  }
  PrintProgress(1, 1);
  PrintSuccess(msg::packedSuccessfully);
  return true;
}

} // namespace zel::ResourcePacker

namespace zel::ShaderCompiler {
void CompileShaders(const std::filesystem::path&) { FatalError(messages::pack::compileOutsideEditor); }
} // namespace zel::ShaderCompiler
