#include "Engine/assets/image/Image.h"

#include "Engine/assets/image/Messages.h"
#include "Engine/core/Log.h"

#include <cstring>

namespace zel {

Image::Image(uint32_t w, uint32_t h, uint8_t ch, uint8_t stride, bool clear)
    : width(w), height(h), channels(ch), bytesPerChannel(stride), hasAlpha(ch == 4),
      size(uint64_t(w) * h * ch * stride) {
  data = clear ? new uint8_t[size]() : new uint8_t[size];
}

Image::Image(std::unique_ptr<PixelBuffer> buffer)
    : width(uint32_t(buffer->width)), height(uint32_t(buffer->height)), channels(buffer->hasAlpha ? 4 : 3),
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
  PrintError(messages::usesAlphaDisabled);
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
  PrintError(channels == 4 ? messages::as3ChannelStride : messages::as3ChannelChannels);
  return std::make_unique<Image>(width, height, 3, 1, true);
}

} // namespace zel
