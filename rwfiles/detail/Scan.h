// Byte scanning used by the geometry reader on multi-megabyte lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace nuv::detail {

// Number of bytes equal to `c` in [data, data + size), 16 bytes per step.
inline size_t CountByte(const char* data, size_t size, char c) {
  typedef unsigned char u16 __attribute__((vector_size(16)));
  const unsigned char b = static_cast<unsigned char>(c);
  const u16 needle = {b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b};
  size_t total = 0;
  size_t i = 0;
  while (size - i >= 16) {
    // Per-lane counters: a match compares as all ones, so subtracting it adds
    // one; 255 steps at most before a lane could wrap.
    u16 acc = {};
    size_t blocks = (size - i) / 16;
    if (blocks > 255) blocks = 255;
    for (size_t k = 0; k < blocks; ++k, i += 16) {
      u16 chunk;
      std::memcpy(&chunk, data + i, 16);
      acc -= reinterpret_cast<u16>(chunk == needle);
    }
    unsigned char lanes[16];
    std::memcpy(lanes, &acc, 16);
    for (unsigned char lane : lanes) total += lane;
  }
  for (; i < size; ++i) total += data[i] == c;
  return total;
}

} // namespace nuv::detail
