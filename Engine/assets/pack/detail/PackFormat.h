// Layout constants of the ".brelk" resource pack, shared by the reader and
// the builder. All integers in the file are little-endian.
#pragma once

#include <cstdint>
#include <string_view>

namespace zel::pack {

// 20 bytes of text, then 'X' and '<'; readers never check them.
inline constexpr std::string_view headerText = "BRELK, hello Tuvrik!";
inline constexpr std::size_t headerSize = 22;
// uint64 directoryEnd sits right after the header.
inline constexpr uint64_t directoryEndOffset = 22;
// The root folder's record list starts after directoryEnd.
inline constexpr uint64_t directoryStart = 30;

// A record: uint32 length (bytes after the field), name, uint8 isFile, uint64 offset.
inline constexpr uint32_t recordFixedBytes = 9; // isFile byte + offset
inline constexpr uint32_t maxRecordLength = 1000;
inline constexpr std::size_t maxNameLength = maxRecordLength - recordFixedBytes;
// Closes every record list. A reader tells it from a record by the first byte alone.
inline constexpr char listMarker = '<';

// A data block: uint32 size, then the bytes.
inline constexpr uint64_t maxBlockSize = 0xFFFFFFFFull;

inline void PutLE(unsigned char* out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline uint64_t GetLE(const unsigned char* in, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i)
    value |= uint64_t(in[i]) << (8 * i);
  return value;
}

} // namespace zel::pack
