// Byte scanning used by the geometry reader on multi-megabyte lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace nuv::detail {

// Number of bytes equal to `c` in [data, data + size), 16 bytes per step.
inline size_t CountByte(const char* data, size_t size, char c) {
  typedef signed char v16 __attribute__((vector_size(16)));
  size_t total = 0;
  size_t i = 0;
  const v16 needle = {c, c, c, c, c, c, c, c, c, c, c, c, c, c, c, c};
  while (size - i >= 16) {
    // Per-lane counters (each compare gives -1 on a match) may take 255 steps
    // before they could wrap.
    v16 acc = {};
    size_t blocks = (size - i) / 16;
    if (blocks > 255) blocks = 255;
    for (size_t b = 0; b < blocks; ++b, i += 16) {
      v16 chunk;
      std::memcpy(&chunk, data + i, 16);
      acc += (chunk == needle);
    }
    unsigned char lanes[16];
    std::memcpy(lanes, &acc, 16);
    for (unsigned char lane : lanes) total += static_cast<unsigned char>(-static_cast<signed char>(lane));
  }
  for (; i < size; ++i) total += data[i] == c;
  return total;
}

} // namespace nuv::detail
