// The fuzz build links the codec without the engine core. A fatal error there
// is a bug the fuzzer must report, so it aborts.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zel {
[[noreturn]] void FatalError(const std::string& message) {
  std::fprintf(stderr, "FatalError: %s\n", message.c_str());
  std::abort();
}
} // namespace zel
