// libFuzzer entry for the layout parser: any text must give an element list
// or an empty one, never a crash, a hang or an out-of-bounds access. A list
// that comes back must be well formed: positions in order, every parent
// before its child.
#include "Engine/ui/UI.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto list = zel::UI::Parse(text);
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].index != static_cast<int>(i) || list[i].parent < -1 || list[i].parent >= list[i].index) {
      std::fprintf(stderr, "layout_fuzzer: element %zu is out of order\n", i);
      std::abort();
    }
  }
  return 0;
}
