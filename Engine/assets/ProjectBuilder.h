// The project tools: a menu on standard input and output for developers who
// build a game on the engine. It lists the CMake projects in the folders of
// the working folder (a folder with a "CMakeLists.txt" at its top), builds the
// chosen one with CMake into "Built" below the working folder, packs the
// project's "Resources" folder into "Built/resources.brelk" and copies the
// shared libraries (".so") of the project's "Include/DLL HELL/Release" folder
// beside it; or it packs any folder as "Built/<name>.brelk".
//
// Nothing in the engine calls the menu: it is developer tooling, linked into
// the executable and reached by no start-up step, frame stage or console
// command.
//
// CMake runs with an argument vector in the project's folder, never through a
// shell, so quotes, '&' or ';' in a folder name are just part of the name. Its
// build tree is "Built/.cmake/<project folder name>"; the products of the
// build land in "Built" itself. End of input ends every question, and with it
// the menu. Main thread only: the pack builder keeps its paths in globals.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace zel::ProjectBuilder {

// Runs argv[0] (looked up in PATH) with the arguments in the working folder,
// without a shell; returns its exit status, -1 when it could not be started
// or ended on a signal.
using ProgramRunner =
    std::function<int(const std::vector<std::string>& argv, const std::filesystem::path& workingFolder)>;

// Where the tools read answers and write their prompts, and how they run
// CMake. The defaults are the process's own standard streams and
// platform::RunProgram with CMake's output on standard output.
struct Console {
  std::istream* in = nullptr;  // null: std::cin
  std::ostream* out = nullptr; // null: std::cout
  ProgramRunner run;           // empty: platform::RunProgram
};

// The menu, once: lists the projects and "Pack a folder as .brelk", asks for a
// choice until one is valid, builds and packs the project or runs the folder
// prompt, then waits for one more line.
void ShowMenu();
void ShowMenu(const Console& console);

// Configures and builds the CMake project in `folder` (its project file is
// `solution`, the "CMakeLists.txt" the menu lists) into "Built" below the
// working folder. True when both CMake runs exited with status 0; otherwise an
// error box captioned "ZelEngine".
bool CompileScripts(const std::string& folder, const std::string& solution);
bool CompileScripts(const std::string& folder, const std::string& solution, const ProgramRunner& run);

// The two CMake command lines CompileScripts runs in `folder`, configure first.
std::vector<std::vector<std::string>> BuildCommands(const std::filesystem::path& folder,
                                                    const std::filesystem::path& builtFolder);

// Copies each ".so" file of `sourceFolder` (in name order) to
// destinationPrefix + its name. A file that cannot be read or written is
// reported at error level and ends the copying. A missing folder copies nothing.
void CopyDlls(const std::string& sourceFolder, const std::string& destinationPrefix);

// Asks for a folder (relative to the working folder) and a pack name and packs
// the folder into "Built/<name>.brelk".
void PackFolderPrompt();
void PackFolderPrompt(const Console& console);

// A pack name the user may type: not empty, none of \ / : * ? " < > | . and
// no NUL byte, and no blank at either end.
bool IsValidFileName(const std::string& name);

} // namespace zel::ProjectBuilder
