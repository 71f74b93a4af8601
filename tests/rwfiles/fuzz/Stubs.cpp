// The fuzz build links the file library without the engine core and the
// platform layer: log lines are dropped (refusals are expected), paths are
// taken as given (the fuzzers name their files exactly), and a fatal error is
// a bug the fuzzer must report, so it aborts.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zel {
void PrintSuccess(const std::string&) {}
void PrintWarning(const std::string&) {}
void PrintError(const std::string&) {}
[[noreturn]] void FatalError(const std::string& message) {
  std::fprintf(stderr, "FatalError: %s\n", message.c_str());
  std::abort();
}
namespace platform {
std::filesystem::path ResolveCaseInsensitive(const std::filesystem::path& path) { return path; }
} // namespace platform
} // namespace zel
