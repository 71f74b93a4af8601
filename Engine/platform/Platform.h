// Operating-system seam of the engine: executable location, console, CPU
// features, stream limits, crash signals, external programs, case-insensitive
// file lookup, and the Vulkan drivers and layers kept loaded in address-sanitizer builds.
// Linux implementation; callers never test the platform themselves.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel::platform {

// Full path of the running executable (no length limit); empty when unknown.
std::filesystem::path ExecutablePath();

// Hides the console window where the platform has one; a no-op on Linux,
// where the terminal belongs to the user.
void DetachConsole();

// True when the processor runs AVX2 code. Tests may force the answer.
bool CpuSupportsAvx2();
void OverrideCpuSupportsAvx2(std::optional<bool> forced);

// Raises the process's limit of simultaneously open files towards `wanted`
// where the hard limit allows; returns the limit in force afterwards.
long RaiseOpenFileLimit(long wanted);

// Caps the C library's heap arenas at `count` (glibc's M_ARENA_MAX): threads
// started afterwards share the existing arenas instead of each taking one of
// its own, which keeps what they free for the others to reuse. Call before
// starting threads; a no-op where the C library has no such setting.
void LimitMallocArenas(int count);

// Operating-system id of the calling thread (never 0).
unsigned CurrentThreadId();

// Runs `argv[0]` (looked up in PATH) with the given arguments in `workingDir`
// (the current folder when empty), without a shell. Returns the exit code, or
// -1 when the program could not be started or ended on a signal.
// `output`, when not null, receives the program's standard output alone, so
// an answer read from it never holds a warning the program wrote on standard
// error. `errors`, when not null, receives its standard error; the same
// string for both takes both streams in the order the program wrote them.
// A stream not captured is ours.
int RunProgram(const std::vector<std::string>& argv,
               const std::filesystem::path& workingDir = {},
               std::string* output = nullptr,
               std::string* errors = nullptr);

// True when a program of that name is found in PATH.
bool ProgramExists(const std::string& name);

// Finds an existing file or folder whose path matches `path` ignoring ASCII
// case, as the game's file system does: the exact path first, then a scan of
// each folder for a component that differs only in case. Empty when nothing
// matches.
std::optional<std::filesystem::path> FindPathCaseInsensitive(const std::filesystem::path& path);

// Like FindPathCaseInsensitive, but gives back `path` unchanged when nothing
// matches, so that the caller's own "not found" message names what it asked for.
std::filesystem::path ResolveCaseInsensitive(const std::filesystem::path& path);

// Hardware-fault handling (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT). The
// handler runs on an alternate stack, lets one faulting thread in at a time,
// calls `writer` (which must restrict itself to raw writes) and ends the
// process with _exit(1), running no static destructors.
using CrashWriter = void (*)(int signal);
void InstallCrashHandlers(CrashWriter writer);

// Address-sanitizer builds alone (elsewhere KeepVulkanLibrariesLoaded does
// nothing and the rest is not built): loads the Vulkan drivers and layers the
// loader may use and keeps them mapped until the process ends. The loader
// unloads them with the last instance; the blocks a driver or layer never
// freed are then reported by the leak checker at exit with frames in no
// module, which no suppression by library name (tools/sanitize/lsan.supp) can
// match. Kept mapped, those frames carry the library's name. Call it before
// the first Vulkan call; later calls do nothing.
#if defined(__SANITIZE_ADDRESS__)
void KeepVulkanLibrariesLoaded();

// The manifests KeepVulkanLibrariesLoaded reads, as one ':'-separated list of
// files and folders: the drivers of VK_DRIVER_FILES, else of VK_ICD_FILENAMES,
// else of the system's "icd.d" folders; the system's implicit layers; the
// explicit layers of VK_LAYER_PATH, else of the system's folders.
std::string VulkanManifestList();

// The "library_path" of each manifest of `list` (':'-separated files, and
// folders whose ".json" files count in name order), resolved as the loader
// resolves it: a relative path with a '/' from the manifest's folder, a bare
// name left to the library search. Manifests that cannot be read or name no
// library are left out.
std::vector<std::string> VulkanManifestLibraries(std::string_view list);
#else
inline void KeepVulkanLibrariesLoaded() {}
#endif

} // namespace zel::platform
