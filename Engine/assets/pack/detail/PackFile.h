// Bounds-checked access to one open resource pack: the directory's records and
// lists and the file data blocks. Every read is checked against the file size
// and the end of the directory, so a damaged or hostile pack can neither make
// the reader allocate what the file does not hold nor walk outside the
// directory. Internal to the pack reader and loaders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zel::pack {

struct Record {
  std::string name;
  bool isFile = false;
  uint64_t offset = 0;
  uint64_t next = 0; // where the next record of the same list starts
};

enum class ReadStatus { Ok, EndOfList, Corrupt };

class PackFile {
public:
  // Opens the pack and reads directoryEnd. False when the file cannot be opened
  // or its directory cannot lie inside it.
  bool Open(const std::filesystem::path& path);

  // The record (or list marker) at `position`.
  ReadStatus ReadRecord(uint64_t position, Record& out);

  // All records of the list starting at `position`, up to its marker.
  ReadStatus ReadList(uint64_t position, std::vector<Record>& out);

  // Follows `components` from the root list to the start of that folder's
  // child list. EndOfList: the folder is missing, is a file, or has no children.
  ReadStatus FindFolderList(const std::vector<std::string>& components, uint64_t& listStart);

  // The size field of the data block at `offset`; Corrupt when the block does
  // not lie wholly after the directory and inside the file.
  ReadStatus ReadBlockSize(uint64_t offset, uint64_t& size);

  // Reads `count` bytes from `offset`; false on a short read.
  bool ReadAt(uint64_t offset, char* out, uint64_t count);

  // True when a folder's child list may start at `offset`.
  bool IsListOffset(uint64_t offset) const;

  // Hands the open stream to a loader that reads the data itself.
  std::ifstream TakeStream() { return std::move(stream); }

private:
  bool ReadExact(uint64_t position, char* out, uint64_t count);

  std::ifstream stream;
  uint64_t fileSize = 0;
  uint64_t directoryEnd = 0;
  uint64_t streamPosition = ~uint64_t(0); // where the next read starts, when known
};

} // namespace zel::pack
