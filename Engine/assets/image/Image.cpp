// zel::Image (the engine's image object) and the byte <-> float colour
// conversions; zel::PixelBuffer lives in PixelBuffer.cpp.
#include "Engine/assets/image/Image.h"

#include "Engine/assets/image/detail/Messages.h"
#include "Engine/core/Log.h"

#include <cmath>
#include <cstring>

namespace zel {

Image::Image(uint32_t w, uint32_t h, uint8_t ch, uint8_t stride, bool clear)
    : width(w), height(h), channels(ch), bytesPerChannel(stride), hasAlpha(ch == 4),
      size(uint64_t(w) * h * ch * stride) {
  data = clear ? new uint8_t[size]() : new uint8_t[size];
}

namespace {
const PixelBuffer& NotNull(const std::unique_ptr<PixelBuffer>& buffer) {
  if (!buffer) FatalError(messages::image::imageFromNullBuffer);
  return *buffer;
}
} // namespace

Image::Image(std::unique_ptr<PixelBuffer> buffer)
    : width(uint32_t(NotNull(buffer).width)), height(uint32_t(buffer->height)), channels(buffer->hasAlpha ? 4 : 3),
      bytesPerChannel(1), hasAlpha(buffer->hasAlpha), ownsData(buffer->ownsData), size(buffer->size),
      data(buffer->data) {
  buffer->ownsData = false;
}

Image::Image(const Image& other)
    : width(other.width), height(other.height), channels(other.channels), bytesPerChannel(other.bytesPerChannel),
      hasAlpha(other.hasAlpha), ownsData(true), size(other.size) {
  if (other.data) {
    data = new uint8_t[size];
    std::memcpy(data, other.data, size);
  }
}

Image::~Image() {
  if (data && ownsData) delete[] data;
}

bool Image::UsesAlpha() {
  PrintError(messages::image::usesAlphaDisabled);
  return true;
}

std::unique_ptr<Image> Image::As3Channel() {
  if (channels == 3) return std::make_unique<Image>(*this);
  if (channels == 4 && bytesPerChannel == 1) {
    auto result = std::make_unique<Image>(width, height, 3, 1, false);
    const uint8_t* src = data;
    uint8_t* dst = result->data;
    for (uint64_t i = 0, pixels = uint64_t(width) * height; i < pixels; ++i, src += 4, dst += 3) {
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
    }
    return result;
  }
  PrintError(channels == 4 ? messages::image::as3ChannelStride : messages::image::as3ChannelChannels);
  return std::make_unique<Image>(width, height, 3, 1, true);
}

namespace {
uint8_t LowByteOfTruncated(float component) {
  double v = std::trunc(double(component) * 255.0);
  // Converting a value outside int64's range is undefined; such colours are garbage anyway.
  if (!std::isfinite(v) || std::fabs(v) >= 9.2e18) return 0;
  return uint8_t(uint64_t(int64_t(v)) & 0xffu);
}
} // namespace

void BytesToColors(const uint8_t* bytes, Vector4* colours, const uint32_t& width, const uint32_t& height) {
  for (uint64_t i = 0, n = uint64_t(width) * height; i < n; ++i, bytes += 4) {
    colours[i] =
        Vector4(float(bytes[0] / 255.0), float(bytes[1] / 255.0), float(bytes[2] / 255.0), float(bytes[3] / 255.0));
  }
}

void ColorsToBytes(const Vector4* colours, uint8_t* bytes, const uint32_t& width, const uint32_t& height) {
  for (uint64_t i = 0, n = uint64_t(width) * height; i < n; ++i, bytes += 4) {
    bytes[0] = LowByteOfTruncated(colours[i].x);
    bytes[1] = LowByteOfTruncated(colours[i].y);
    bytes[2] = LowByteOfTruncated(colours[i].z);
    bytes[3] = LowByteOfTruncated(colours[i].w);
  }
}

} // namespace zel
