// The fuzz build links the shader loader without the engine core: error
// lines are dropped (refusals are expected); a fatal error throws as the
// engine's does, so that the loader's own handling runs.
#include <stdexcept>
#include <string>

namespace zel {
void PrintError(const std::string&) {}
[[noreturn]] void FatalError(const std::string& message) { throw std::runtime_error(message); }
} // namespace zel
