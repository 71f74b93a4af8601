// zel::PixelBuffer. Kept apart from zel::Image so that the PNG codec needs no
// more of the engine than the fatal-error routine (the decoder's fuzz build
// links this file and the codec alone).
#include "Engine/assets/image/Image.h"

#include "Engine/assets/image/detail/Messages.h"
#include "Engine/core/Log.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zel {

PixelBuffer::PixelBuffer(int32_t w, int32_t h, bool alpha, uint8_t* bytes)
    : width(w), height(h), data(bytes), channels(alpha ? 4 : 3), hasAlpha(alpha) {
  // The byte count is a 32-bit field: a size that wraps would leave SetPixel
  // and every reader writing past a short block.
  uint64_t bytesNeeded = uint64_t(uint32_t(std::max(w, 0))) * uint32_t(std::max(h, 0)) * channels;
  if (w < 0 || h < 0 || bytesNeeded > UINT32_MAX) {
    delete[] bytes;
    data = nullptr;
    FatalError(messages::image::pixelBufferTooLarge);
  }
  size = uint32_t(bytesNeeded);
  if (!data) data = new uint8_t[size];
}

PixelBuffer::~PixelBuffer() {
  if (data && ownsData) delete[] data;
}

uint32_t PixelBuffer::PixelOffset(int32_t x, int32_t y) const {
  if (x < 0 || x >= width || y < 0 || y >= height) FatalError(messages::image::pixelOutOfRange);
  uint32_t c = hasAlpha ? 4 : 3;
  return (uint32_t(height - y - 1) * uint32_t(width) + uint32_t(x)) * c;
}

void PixelBuffer::SetPixel(int32_t x, int32_t y, const Color32& colour) {
  uint8_t* p = data + PixelOffset(x, y);
  p[0] = colour.r;
  p[1] = colour.g;
  p[2] = colour.b;
  if (hasAlpha) p[3] = colour.a;
}

void PixelBuffer::FlipVertically() {
  // Rows are width * channels bytes; a fixed 4 would run past a 3-channel block.
  size_t row = size_t(width) * channels;
  std::vector<uint8_t> temp(row);
  for (int32_t i = 0; i < height / 2; ++i) {
    uint8_t* top = data + size_t(i) * row;
    uint8_t* bottom = data + size_t(height - 1 - i) * row;
    std::memcpy(temp.data(), top, row);
    std::memcpy(top, bottom, row);
    std::memcpy(bottom, temp.data(), row);
  }
}

} // namespace zel
