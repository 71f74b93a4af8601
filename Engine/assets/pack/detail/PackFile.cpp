#include "Engine/assets/pack/detail/PackFile.h"

#include "Engine/assets/pack/detail/PackFormat.h"

namespace zel::pack {

bool PackFile::Open(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  stream.open(path, std::ios::binary);
  if (!stream) return false;
  stream.seekg(0, std::ios::end);
  const std::streamoff end = stream.tellg();
  if (end < 0) return false;
  fileSize = uint64_t(end);
  unsigned char field[8];
  if (!ReadExact(directoryEndOffset, reinterpret_cast<char*>(field), sizeof field)) return false;
  directoryEnd = GetLE(field, 8);
  // The directory holds at least the root list's marker.
  return directoryEnd > directoryStart && directoryEnd <= fileSize;
}

bool PackFile::IsListOffset(uint64_t offset) const { return offset >= directoryStart && offset < directoryEnd; }

bool PackFile::ReadExact(uint64_t position, char* out, uint64_t count) {
  if (position > fileSize || count > fileSize - position) return false;
  if (position != streamPosition) {
    stream.clear();
    stream.seekg(std::streamoff(position));
  }
  stream.read(out, std::streamsize(count));
  if (!stream || uint64_t(stream.gcount()) != count) {
    streamPosition = ~uint64_t(0);
    return false;
  }
  streamPosition = position + count;
  return true;
}

bool PackFile::ReadAt(uint64_t offset, char* out, uint64_t count) { return ReadExact(offset, out, count); }

ReadStatus PackFile::ReadRecord(uint64_t position, Record& out) {
  if (position < directoryStart || position >= directoryEnd) return ReadStatus::Corrupt;
  // The first byte alone tells a list marker from a record's length field.
  unsigned char head[4];
  const uint64_t headBytes = directoryEnd - position < 4 ? directoryEnd - position : 4;
  if (!ReadExact(position, reinterpret_cast<char*>(head), headBytes)) return ReadStatus::Corrupt;
  if (head[0] == static_cast<unsigned char>(listMarker)) return ReadStatus::EndOfList;
  if (headBytes < 4) return ReadStatus::Corrupt;
  const uint64_t length = GetLE(head, 4);
  if (length < recordFixedBytes || length > maxRecordLength || length > directoryEnd - position - 4)
    return ReadStatus::Corrupt;

  char body[maxRecordLength];
  if (!ReadExact(position + 4, body, length)) return ReadStatus::Corrupt;
  const std::size_t nameLength = std::size_t(length - recordFixedBytes);
  out.name.assign(body, nameLength);
  out.isFile = body[nameLength] != 0;
  out.offset = GetLE(reinterpret_cast<const unsigned char*>(body) + nameLength + 1, 8);
  out.next = position + 4 + length;
  // A file's block lies after the directory; a folder's list inside it.
  const bool offsetFits = out.isFile ? out.offset >= directoryEnd && out.offset <= fileSize - 4
                                     : out.offset == 0 || IsListOffset(out.offset);
  return offsetFits ? ReadStatus::Ok : ReadStatus::Corrupt;
}

ReadStatus PackFile::ReadList(uint64_t position, std::vector<Record>& out) {
  Record record;
  for (;;) {
    switch (ReadRecord(position, record)) {
    case ReadStatus::EndOfList:
      return ReadStatus::Ok;
    case ReadStatus::Corrupt:
      return ReadStatus::Corrupt;
    case ReadStatus::Ok:
      break;
    }
    position = record.next;
    out.push_back(std::move(record));
  }
}

ReadStatus PackFile::FindFolderList(const std::vector<std::string>& components, uint64_t& listStart) {
  uint64_t position = directoryStart;
  Record record;
  for (const std::string& component : components) {
    // Records move forward through their list, so each search ends at the
    // list's marker or at the end of the directory.
    for (;;) {
      const ReadStatus status = ReadRecord(position, record);
      if (status != ReadStatus::Ok) return status;
      if (record.name == component) break;
      position = record.next;
    }
    if (record.isFile || record.offset == 0) return ReadStatus::EndOfList;
    if (!IsListOffset(record.offset)) return ReadStatus::Corrupt;
    position = record.offset;
  }
  listStart = position;
  return ReadStatus::Ok;
}

ReadStatus PackFile::ReadBlockSize(uint64_t offset, uint64_t& size) {
  unsigned char field[4];
  if (offset < directoryEnd || !ReadExact(offset, reinterpret_cast<char*>(field), 4)) return ReadStatus::Corrupt;
  size = GetLE(field, 4);
  if (size > fileSize - offset - 4) return ReadStatus::Corrupt;
  return ReadStatus::Ok;
}

} // namespace zel::pack
