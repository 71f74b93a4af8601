// The fuzz build links the parser without the engine core: parse messages
// are dropped, and a fatal error is a bug the fuzzer must report.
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
