// The fuzz build links the model reader without the engine core: error lines
// are dropped (refusals are expected), and a fatal error is a bug the fuzzer
// must report, so it aborts.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zel {
void PrintError(const std::string&) {}
[[noreturn]] void FatalError(const std::string& message) {
  std::fprintf(stderr, "FatalError: %s\n", message.c_str());
  std::abort();
}
} // namespace zel
