#include "Engine/assets/pack/Resources.h"

#include "Engine/assets/pack/Messages.h"
#include "Engine/assets/pack/detail/Lookup.h"
#include "Engine/core/Log.h"
#include "Engine/core/Zel.h"

#include <algorithm>

namespace zel::Resources {

namespace {

namespace msg = messages::pack;

// Drops every CR that is directly followed by LF; a CR anywhere else stays.
std::string StripCarriageReturns(const char* data, std::size_t size) {
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
    text.push_back(data[i]);
  }
  return text;
}

bool ReadEntry(const std::filesystem::path& path, std::vector<char>& bytes, bool refuseShaders) {
  OpenedEntry entry;
  if (!OpenEntry(path, entry, refuseShaders)) return false;
  bytes.resize(entry.size);
  if (!entry.stream.read(bytes.data(), std::streamsize(bytes.size()))) {
    PrintError(msg::failedToRead);
    bytes.clear();
    return false;
  }
  return true;
}

} // namespace

bool OpenEntry(const std::filesystem::path& path, OpenedEntry& entry, bool refuseShaders) {
  entry.normalisedPath = detail::NormalisedText(path);
  pack::PackFile file;
  const bool opened = file.Open(Zel::resourcesPath);
  bool unreadable = false;
  const ResourceLookup lookup = detail::FindEntryIn(file, opened, entry.normalisedPath, unreadable);
  if (unreadable) PrintError(msg::failedToRead);
  // A folder has no data: reading at its offset 0 would return the header.
  if (!lookup.Found() || lookup.isFolder) {
    Debug::ShowErrorReport(msg::notFoundPrefix + entry.normalisedPath + msg::notFoundSuffix, msg::errorCaption);
    return false;
  }
  if (refuseShaders && !IsSafeToRead(path)) return false;
  entry.dataOffset = lookup.offset + 4;
  entry.size = uint32_t(lookup.size);
  entry.stream = file.TakeStream();
  entry.stream.clear();
  if (!entry.stream.seekg(std::streamoff(entry.dataOffset))) {
    PrintError(msg::failedToRead);
    return false;
  }
  return true;
}

std::vector<char> Load_Bytes(const std::filesystem::path& path) {
  std::vector<char> bytes;
  ReadEntry(path, bytes, true);
  return bytes;
}

std::vector<char> Load_ShaderBytes(const std::filesystem::path& path) {
  std::vector<char> bytes;
  ReadEntry(path, bytes, false);
  return bytes;
}

std::string Load_Text(const std::filesystem::path& path) {
  std::vector<char> bytes;
  if (!ReadEntry(path, bytes, true)) return {};
  return StripCarriageReturns(bytes.data(), bytes.size());
}

bool Exists(const std::filesystem::path& path) {
  std::string text = detail::NormalisedText(path);
  if (!text.empty() && text.back() == '/') text.pop_back();
  if (text.empty()) return false;
  return FindEntry(text).Found();
}

bool IsSafeToRead(const std::filesystem::path& path) {
  const std::vector<std::string> components = SplitPath(path);
  if (!components.empty() && components.front() == "Shaders") {
    Debug::ShowErrorReport(msg::shadersUnsafe, msg::errorCaption);
    return false;
  }
  return true;
}

bool LocateFile(const std::filesystem::path& path, std::filesystem::path& normalisedPath, uint32_t& size,
                uint64_t& offset) {
  OpenedEntry entry;
  if (!OpenEntry(path, entry, false)) return false;
  normalisedPath = entry.normalisedPath;
  size = entry.size;
  offset = entry.dataOffset;
  return true;
}

std::string LoadDisk_Text(const std::filesystem::path& path) {
  std::error_code ec;
  std::ifstream in;
  if (!std::filesystem::is_directory(path, ec)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    PrintError(msg::couldNotOpenPrefix + path.string() + msg::couldNotOpenSuffix);
    return {};
  }
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  in.seekg(0);
  in.clear();
  if (length <= 0) return {};
  std::string data(std::size_t(length), '\0');
  if (!in.read(data.data(), length)) {
    PrintError(msg::couldNotOpenPrefix + path.string() + msg::couldNotOpenSuffix);
    return {};
  }
  return StripCarriageReturns(data.data(), data.size());
}

} // namespace zel::Resources
