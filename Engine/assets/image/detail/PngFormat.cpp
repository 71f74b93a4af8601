// The codec's one writer to standard output.
#include "Engine/assets/image/detail/PngFormat.h"

#include <cstdio>

namespace zel::png {

void WriteOut(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

} // namespace zel::png
