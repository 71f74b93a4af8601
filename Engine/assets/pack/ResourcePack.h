// The resource pack reader: listing a folder, listing every file below a
// folder, and finding one entry of the ".brelk" pack (format in
// detail/PackFormat.h). Each call opens its own stream on the pack
// (`Zel::resourcesPath`), reads the directory lists on its path and closes it
// again: there is no cache, and the functions may run on any thread.
//
// Every record, list and size is checked against the file and the end of the
// directory; a pack that breaks them (or cannot be opened) is reported with
// "Failed to read resources.brelk" and gives empty results.
// Known limit of the format: a name of 51 bytes (or 51 plus a multiple of 256)
// reads as the end of its list, so that entry and the rest of its list are not
// seen. The builder refuses such names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zel {

// One entry of a folder listing.
struct ResourceEntry {
  // The bare name, or with full paths the pack path ("ui/icons/a.png").
  std::string name;
  bool isFile = false;
  // A file's data block, or a folder's child list (0 when it has none).
  uint64_t offset = 0;
};

// The result of Resources::FindEntry.
struct ResourceLookup {
  static constexpr uint64_t notFound = ~uint64_t(0);
  // A file's data block (its size field; the data starts 4 bytes later); 0 for a folder.
  uint64_t offset = notFound;
  // A file's size; 0 for a folder.
  uint64_t size = notFound;
  bool isFolder = false;

  bool Found() const { return offset != notFound; }
};

namespace Resources {

// The records of a pack folder in directory order ("" is the root); empty when
// the folder is absent, empty, names a file, or the pack is unreadable. Pack
// paths use '/' ('\' counts as '/') and compare byte for byte.
std::vector<ResourceEntry> ListFolder(const std::filesystem::path& path, const bool& fullPaths);

// Appends every file below the folder, with full pack paths, depth first: a
// sub-folder's files come where its record stands. Appends nothing when the
// pack is unreadable.
void ListFilesRecursive(const std::filesystem::path& folder, std::vector<ResourceEntry>& out);

// Finds a file or folder by its pack path. Runs of separators count as one; a
// trailing separator or an empty path finds nothing.
ResourceLookup FindEntry(const std::filesystem::path& path);

// The components of a pack path: '\' counts as '/', every separator ends one
// component (so "a//b" and "/a" hold an empty one), a trailing one adds none.
std::vector<std::string> SplitPath(const std::filesystem::path& path);

} // namespace Resources
} // namespace zel
