// libFuzzer entry for the PNG decoder: any bytes must give a buffer or null,
// never a crash, a hang or an out-of-bounds access. A file that both the
// decoder and libpng (ignoring CRCs, as the decoder does) take must give the
// same pixels, and a decoded image must survive an encode and decode round
// trip unchanged.
#include "Engine/assets/image/PngDecoder.h"
#include "Engine/assets/image/PngEncoder.h"
#include "tests/assets/png/PngTestFiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "png_fuzzer: %s\n", what);
  std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto decoded = zel::DecodePng(std::span<const uint8_t>(data, size), "fuzz");
  if (!decoded) return 0;
  if (decoded->channels != 4 || decoded->size != uint32_t(decoded->width) * uint32_t(decoded->height) * 4)
    Fail("decoded buffer has the wrong shape");

  zel::test::Picture reference = zel::test::LibpngDecodeToEngineRgba(std::vector<uint8_t>(data, data + size), false);
  if (!reference.samples.empty() && (reference.samples.size() != decoded->size ||
                                     std::memcmp(reference.samples.data(), decoded->data, decoded->size) != 0))
    Fail("pixels differ from libpng's");

  std::vector<uint8_t> encoded = zel::EncodePng(decoded.get(), true);
  auto again = zel::DecodePng(std::span<const uint8_t>(encoded), "fuzz round trip");
  if (!again || again->size != decoded->size || std::memcmp(again->data, decoded->data, decoded->size) != 0)
    Fail("encode and decode round trip changed the image");
  return 0;
}
