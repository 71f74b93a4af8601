// Byte-level constants and helpers shared by the PNG decoder and encoder.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace zel::png {

inline constexpr std::array<uint8_t, 8> signature = {137, 80, 78, 71, 13, 10, 26, 10};
inline constexpr uint8_t bitDepth8 = 8;
inline constexpr uint8_t colourGrey = 0;
inline constexpr uint8_t colourRgb = 2;
inline constexpr uint8_t colourPalette = 3;
inline constexpr uint8_t colourGreyAlpha = 4;
inline constexpr uint8_t colourRgba = 6;
inline constexpr uint8_t colourAlphaBit = 4;
inline constexpr uint32_t ihdrLength = 13;
// Length, type and CRC around every chunk's data.
inline constexpr uint32_t chunkOverhead = 12;
// PNG chunk lengths are limited to 2^31 - 1.
inline constexpr uint32_t maxChunkLength = 0x7fffffffu;

inline uint32_t ReadBe32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void WriteBe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

inline bool IsChunkType(const uint8_t* p, const char (&type)[5]) { return std::memcmp(p, type, 4) == 0; }

// Writes text to standard output at once and flushes it: the codec also runs
// on worker threads, and one write keeps a line whole.
void WriteOut(const std::string& text);

} // namespace zel::png
