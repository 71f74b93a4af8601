#include "Engine/assets/pack/ResourcePack.h"

#include "Engine/assets/pack/Messages.h"
#include "Engine/assets/pack/detail/Lookup.h"
#include "Engine/core/Log.h"
#include "Engine/core/Zel.h"

#include <algorithm>
#include <unordered_set>

namespace zel::Resources {

namespace {

// The prefix of full paths in a listing of `components`: each followed by '/'.
std::string FolderPrefix(const std::vector<std::string>& components) {
  std::string prefix;
  for (const std::string& c : components)
    prefix += c + '/';
  return prefix;
}

void ReportUnreadable() { PrintError(messages::pack::failedToRead); }

// Lists the folder of `components` in an open pack. False when the pack is
// damaged (nothing is appended then).
bool ListIn(pack::PackFile& file, const std::vector<std::string>& components, bool fullPaths,
            std::vector<ResourceEntry>& out) {
  uint64_t listStart = 0;
  switch (file.FindFolderList(components, listStart)) {
  case pack::ReadStatus::Corrupt:
    return false;
  case pack::ReadStatus::EndOfList:
    return true;
  case pack::ReadStatus::Ok:
    break;
  }
  std::vector<pack::Record> records;
  if (file.ReadList(listStart, records) != pack::ReadStatus::Ok) return false;
  const std::string prefix = fullPaths ? FolderPrefix(components) : std::string();
  out.reserve(out.size() + records.size());
  for (pack::Record& r : records)
    out.push_back({prefix + r.name, r.isFile, r.offset});
  return true;
}

} // namespace

std::vector<std::string> SplitPath(const std::filesystem::path& path) {
  const std::string text = detail::NormalisedText(path);
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t slash = text.find('/', start);
    if (slash == std::string::npos) {
      components.push_back(text.substr(start));
      break;
    }
    components.push_back(text.substr(start, slash - start));
    start = slash + 1;
  }
  return components;
}

std::vector<ResourceEntry> ListFolder(const std::filesystem::path& path, const bool& fullPaths) {
  std::vector<ResourceEntry> entries;
  pack::PackFile file;
  if (!file.Open(Zel::resourcesPath) || !ListIn(file, SplitPath(path), fullPaths, entries)) {
    ReportUnreadable();
    return {};
  }
  return entries;
}

void ListFilesRecursive(const std::filesystem::path& folder, std::vector<ResourceEntry>& out) {
  const std::size_t keep = out.size();
  const std::vector<std::string> components = SplitPath(folder);
  pack::PackFile file;
  uint64_t listStart = 0;
  pack::ReadStatus status = pack::ReadStatus::Corrupt;
  if (file.Open(Zel::resourcesPath)) status = file.FindFolderList(components, listStart);
  if (status == pack::ReadStatus::EndOfList) return;

  // Depth first with an explicit stack. The builder gives every folder a list
  // of its own, so a list met twice (a folder pointing at its own, an
  // ancestor's or another folder's list) means a damaged pack: without this
  // test such a pack would recurse forever or blow up exponentially.
  struct Frame {
    uint64_t position;
    std::string prefix;
  };
  std::vector<Frame> stack;
  std::unordered_set<uint64_t> visitedLists;
  if (status == pack::ReadStatus::Ok) {
    stack.push_back({listStart, FolderPrefix(components)});
    visitedLists.insert(listStart);
  }
  pack::Record record;
  while (!stack.empty() && status == pack::ReadStatus::Ok) {
    status = file.ReadRecord(stack.back().position, record);
    if (status == pack::ReadStatus::EndOfList) {
      stack.pop_back();
      status = pack::ReadStatus::Ok;
      continue;
    }
    if (status != pack::ReadStatus::Ok) break;
    stack.back().position = record.next;
    std::string fullName = stack.back().prefix + record.name;
    if (record.isFile) {
      out.push_back({std::move(fullName), true, record.offset});
    } else if (record.offset != 0) {
      if (!file.IsListOffset(record.offset) || !visitedLists.insert(record.offset).second) {
        status = pack::ReadStatus::Corrupt;
        break;
      }
      stack.push_back({record.offset, std::move(fullName) + '/'});
    }
  }
  if (status != pack::ReadStatus::Ok) {
    out.resize(keep);
    ReportUnreadable();
  }
}

namespace detail {

std::string NormalisedText(const std::filesystem::path& path) {
  std::string text = path.string();
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// FindEntry on an already open pack; the loaders read the data through the
// same stream.
ResourceLookup FindEntryIn(pack::PackFile& file, bool opened, const std::string& text, bool& unreadable) {
  unreadable = false;
  const std::vector<std::string> pieces = SplitPath(text);
  if (pieces.empty()) return {};
  std::string folderPart;
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
    folderPart += (i ? "/" : "") + pieces[i];

  std::vector<ResourceEntry> entries;
  if (!opened || !ListIn(file, SplitPath(folderPart), true, entries)) {
    unreadable = true;
    return {};
  }
  // Compared as file-system paths: runs of separators count as one, and a
  // trailing separator makes the paths differ.
  const std::filesystem::path wanted(text);
  for (const ResourceEntry& e : entries) {
    if (std::filesystem::path(e.name) != wanted) continue;
    if (!e.isFile) return {0, 0, true};
    uint64_t size = 0;
    if (file.ReadBlockSize(e.offset, size) != pack::ReadStatus::Ok) {
      unreadable = true;
      return {};
    }
    return {e.offset, size, false};
  }
  return {};
}

} // namespace detail

ResourceLookup FindEntry(const std::filesystem::path& path) {
  pack::PackFile file;
  const bool opened = file.Open(Zel::resourcesPath);
  bool unreadable = false;
  const ResourceLookup lookup = detail::FindEntryIn(file, opened, detail::NormalisedText(path), unreadable);
  if (unreadable) ReportUnreadable();
  return lookup;
}

} // namespace zel::Resources
