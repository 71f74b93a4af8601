// libFuzzer entry for the PNG decoder: any bytes must give a buffer or null,
// never a crash, a hang or an out-of-bounds access. A decoded image must also
// survive an encode and decode round trip unchanged.
#include "Engine/assets/image/PngDecoder.h"
#include "Engine/assets/image/PngEncoder.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto decoded = zel::DecodePng(std::span<const uint8_t>(data, size), "fuzz");
  if (!decoded) return 0;
  if (decoded->channels != 4 || decoded->size != uint32_t(decoded->width) * uint32_t(decoded->height) * 4) std::abort();
  std::vector<uint8_t> encoded = zel::EncodePng(decoded.get(), true);
  auto again = zel::DecodePng(std::span<const uint8_t>(encoded), "fuzz round trip");
  if (!again || again->size != decoded->size || std::memcmp(again->data, decoded->data, decoded->size) != 0)
    std::abort();
  return 0;
}
