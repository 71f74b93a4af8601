// CPU pixel containers: zel::PixelBuffer (8-bit RGB or RGBA grid, what the PNG
// codec reads and writes), zel::Image (the engine's image object, a pixel block
// with channel count and stride) and zel::Color32.
//
// Both containers are plain records with public fields. They free their bytes
// only while ownsData is set; handing the bytes on is done by copying the
// pointer and clearing ownsData on the giver. Blocks are allocated with
// new uint8_t[] and freed with delete[]: whoever takes a block over frees it the
// same way. Also byte <-> float colour conversions. Pixel (x, y) counts y from the LAST row in memory (PNG rows are
// stored in file order, so y = 0 is the picture's bottom row).
// Not thread-bound: asynchronous loads build them on worker threads.
#pragma once

#include "Engine/core/Vector.h"

#include <cstdint>
#include <memory>

namespace zel {

struct Color32 {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;

  Color32() = default;
  Color32(const uint8_t& red, const uint8_t& green, const uint8_t& blue, const uint8_t& alpha)
      : r(red), g(green), b(blue), a(alpha) {}
};

class PixelBuffer {
public:
  int32_t width = 0;
  int32_t height = 0;
  uint32_t size = 0; // width * height * channels
  uint8_t* data = nullptr;
  bool ownsData = true;
  uint8_t channels = 3;
  bool hasAlpha = false;
  // The PNG file had an alpha channel (colour type bit 2); the pack builder
  // uses it to choose RGB or RGBA when it re-encodes.
  bool sourceHadAlpha = false;

  // Adopts `bytes` (new uint8_t[], at least width * height * channels long)
  // when given, else allocates that many bytes, not cleared. Negative sizes or
  // a byte count past 32 bits are a fatal error.
  PixelBuffer(int32_t width, int32_t height, bool hasAlpha, uint8_t* bytes = nullptr);
  ~PixelBuffer();
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;

  // Byte offset of (x, y), y counted from the last row; outside the grid: fatal error.
  uint32_t PixelOffset(int32_t x, int32_t y) const;
  // Writes r, g, b (and a when hasAlpha) at (x, y).
  void SetPixel(int32_t x, int32_t y, const Color32& colour);
  // Swaps row i with row height - 1 - i.
  void FlipVertically();
};

class Image {
public:
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t channels = 4;
  uint8_t bytesPerChannel = 1;
  bool hasAlpha = true;
  bool ownsData = true;
  uint64_t size = 0;
  uint8_t* data = nullptr;

  // width * height * channels * bytesPerChannel bytes, zeroed when clear is set.
  Image(uint32_t width, uint32_t height, uint8_t channels, uint8_t bytesPerChannel, bool clear);
  // Takes the buffer's bytes over (no copy) and destroys the buffer; null is a fatal error.
  explicit Image(std::unique_ptr<PixelBuffer> buffer);
  // Deep copy.
  Image(const Image& other);
  Image& operator=(const Image&) = delete;
  ~Image();

  // Always true (logs that the scan is disabled).
  bool UsesAlpha();
  // A new RGB image owned by the caller: a copy when already RGB, the alpha
  // dropped from 1-byte RGBA, all zeros (with an error line) otherwise.
  std::unique_ptr<Image> As3Channel();
};

// width * height RGBA pixels of bytes to colours of 0..1 (each byte / 255).
void BytesToColors(const uint8_t* bytes, Vector4* colours, const uint32_t& width, const uint32_t& height);
// The reverse: each component * 255, truncated toward zero, low 8 bits kept
// (1.0 gives 255, 0.999 gives 254). Non-finite or huge values give 0.
void ColorsToBytes(const Vector4* colours, uint8_t* bytes, const uint32_t& width, const uint32_t& height);

} // namespace zel
